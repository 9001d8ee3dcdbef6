#include "platform/core/Utf8.h"

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool InRange(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

}  // namespace

Utf8Sequence ReadUtf8(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return {lead, 1, true};
  // Bytes after the lead and the range of the first of them (the later ones are 80..BF).
  std::size_t extra = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) extra = 1;
  else if (lead == 0xE0) extra = 2, lo = 0xA0;
  else if (InRange(lead, 0xE1, 0xEC) || InRange(lead, 0xEE, 0xEF)) extra = 2;
  else if (lead == 0xED) extra = 2, hi = 0x9F;  // no surrogates
  else if (lead == 0xF0) extra = 3, lo = 0x90;
  else if (InRange(lead, 0xF1, 0xF3)) extra = 3;
  else if (lead == 0xF4) extra = 3, hi = 0x8F;  // nothing past U+10FFFF
  else return {0xFFFD, 1, false};               // a continuation byte, C0, C1 or F5..FF
  std::uint32_t cp = lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    if (i + k >= s.size()) return {0xFFFD, k, false};
    const auto c = static_cast<unsigned char>(s[i + k]);
    if (!InRange(c, k == 1 ? lo : 0x80, k == 1 ? hi : 0xBF)) return {0xFFFD, k, false};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, extra + 1, true};
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Sequence seq = ReadUtf8(s, i);
    if (!seq.valid) return false;
    i += seq.length;
  }
  return true;
}

std::string ToValidUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Sequence seq = ReadUtf8(s, i);
    if (seq.valid) out.append(s.substr(i, seq.length));
    else out.append(kReplacement);
    i += seq.length;
  }
  return out;
}

}  // namespace platform
