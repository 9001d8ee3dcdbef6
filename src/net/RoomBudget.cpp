#include "net/RoomBudget.h"

namespace net {

long long PropsGrowth(const Properties& target, const Properties& changes) {
  long long delta = 0;
  for (const auto& [k, v] : changes) {
    const auto it = target.find(k);
    const bool removes = std::holds_alternative<std::monostate>(v);
    // An overwrite takes the old pair out and puts the new one in, so the key's bytes cancel.
    if (it != target.end()) delta -= static_cast<long long>(WireSize(std::string(k)) + WireSize(it->second));
    if (!removes) delta += static_cast<long long>(WireSize(std::string(k)) + WireSize(v));
  }
  return delta;
}

RoomContent::~RoomContent() { ledger_.total_ -= bytes_; }

bool RoomContent::Grow(std::size_t bytes, std::string* why) {
  if (bytes_ + bytes > ledger_.roomLimit_) {
    if (why) *why = "room content budget of " + std::to_string(ledger_.roomLimit_) + " bytes reached";
    return false;
  }
  while (ledger_.total_ + bytes > ledger_.serverLimit_ && ledger_.reclaim && ledger_.reclaim(this)) {
  }
  if (ledger_.total_ + bytes > ledger_.serverLimit_) {
    if (why) *why = "server memory budget reached";
    return false;
  }
  bytes_ += bytes;
  ledger_.total_ += bytes;
  return true;
}

void RoomContent::Shrink(std::size_t bytes) {
  // The clamp keeps both unsigned counters from wrapping.
  bytes = std::min(bytes, bytes_);
  bytes_ -= bytes;
  ledger_.total_ -= bytes;
}

bool RoomContent::Change(long long delta, std::string* why) {
  if (delta >= 0) return Grow(static_cast<std::size_t>(delta), why);
  Shrink(static_cast<std::size_t>(-delta));
  return true;
}

}  // namespace net
