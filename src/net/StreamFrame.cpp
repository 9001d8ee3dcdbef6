/*
 * Encodes varints and decodes the frames of the state streams. Both frame parsers check the
 * leading kind byte, then read until the frame is used up, so leftover bytes that form no whole
 * record make them fail. The records are views into the frame, which must outlive them. After a
 * failure `out` may still hold what was parsed before it.
 */
#include "net/StreamFrame.h"

namespace net {

void PutVarint(Bytes& out, std::uint32_t v) {
  while (v >= 0x80) {
    // The low seven bits go first and the top bit says more follow: 300 becomes 0xAC 0x02.
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

std::optional<std::uint32_t> GetVarint(std::span<const std::uint8_t> in, std::size_t& pos) {
  std::uint32_t v = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (pos >= in.size()) return std::nullopt;
    const std::uint8_t b = in[pos++];
    // The fifth byte has room for bits 28 to 31 only; a set high nibble means overflow or a sixth
    // byte.
    if (shift == 28 && (b & 0xF0) != 0) return std::nullopt;
    v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return v;
  }
  return std::nullopt;
}

namespace {
bool ParseRecord(std::span<const std::uint8_t> in, std::size_t& pos, std::size_t maxRecord, StreamRecordView& r) {
  auto id = GetVarint(in, pos);
  auto len = id ? GetVarint(in, pos) : std::nullopt;
  // GetVarint never moves `pos` past the end, so the subtraction cannot wrap.
  if (!len || *len > maxRecord || *len > in.size() - pos) return false;
  r.objectId = *id;
  r.data = in.subspan(pos, *len);
  pos += *len;
  return true;
}
}  // namespace

bool ParseStreamUp(std::span<const std::uint8_t> frame, std::size_t maxRecord, std::size_t maxRecords,
                   std::vector<StreamRecordView>& out) {
  out.clear();
  if (frame.empty() || frame[0] != kStreamUp) return false;
  std::size_t pos = 1;
  while (pos < frame.size()) {
    if (out.size() >= maxRecords) return false;
    StreamRecordView r;
    if (!ParseRecord(frame, pos, maxRecord, r)) return false;
    out.push_back(r);
  }
  return true;
}

bool ParseStreamDown(std::span<const std::uint8_t> frame, std::vector<StreamGroupView>& out) {
  out.clear();
  if (frame.empty() || frame[0] != kStreamDown) return false;
  std::size_t pos = 1;
  while (pos < frame.size()) {
    if (frame.size() - pos < 4) return false;
    std::uint32_t ms;
    std::memcpy(&ms, frame.data() + pos, 4);
    pos += 4;
    auto count = GetVarint(frame, pos);
    // A record takes at least two bytes, so a count above the frame size can't be met.
    if (!count || *count > frame.size()) return false;
    StreamGroupView g;
    g.serverTime = ms / 1000.0;
    for (std::uint32_t i = 0; i < *count; ++i) {
      StreamRecordView r;
      if (!ParseRecord(frame, pos, frame.size(), r)) return false;
      g.records.push_back(r);
    }
    out.push_back(std::move(g));
  }
  return true;
}

}  // namespace net
