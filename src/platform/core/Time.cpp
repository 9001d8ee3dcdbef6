/*
 * Supplies elapsed real seconds and calendar dates, from the machine or from a clock moved by
 * hand. The system clock measures elapsed time on a steady source and reads the date separately,
 * so changing the machine's date does not disturb elapsed time. The virtual clock has no time zone
 * and uses the UTC conversion.
 */
#include "platform/core/Time.h"

#include <chrono>

namespace platform {
namespace {
std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SystemClock::SystemClock() : startNs_(MonotonicNs()) {}

double SystemClock::RealSeconds() const { return static_cast<double>(MonotonicNs() - startNs_) * 1e-9; }

LocalDateTime SystemClock::LocalNow() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  LocalDateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.unixSeconds = static_cast<std::int64_t>(now);
  return d;
}

LocalDateTime VirtualClock::LocalNow() const { return DateFromUnix(startUnix_ + static_cast<std::int64_t>(now_)); }

LocalDateTime DateFromUnix(std::int64_t unixSeconds) {
  // Civil-from-days (Howard Hinnant's algorithm).
  std::int64_t days = unixSeconds / 86400;
  std::int64_t rem = unixSeconds % 86400;
  // Division rounds toward zero, so moments before 1970 borrow a day: -1 becomes day -1 with 86399
  // seconds, 1969-12-31 23:59:59.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  // Counts days from 0000-03-01 instead; with March first, the leap day falls at the end of a
  // year.
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(days - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  LocalDateTime out;
  // January and February close the March-based year, so they belong to the next calendar year.
  out.year = static_cast<int>(y + (m <= 2));
  out.month = static_cast<int>(m);
  out.day = static_cast<int>(d);
  out.hour = static_cast<int>(rem / 3600);
  out.minute = static_cast<int>(rem % 3600 / 60);
  out.second = static_cast<int>(rem % 60);
  out.unixSeconds = unixSeconds;
  return out;
}

}  // namespace platform
