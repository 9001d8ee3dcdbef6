#pragma once
// State streams. An object's owner writes a small record of plain values
// (`StreamWriter`); receivers read them back in the same order (`StreamReader`).
// Records carry no type tags: writer and reader agree on the layout, as the
// game's stream contracts fix it. All records of one client tick travel in one
// unreliable packet:
//   up   (client to server): 0x01, then per record: object id, length (varints), bytes
//   down (server to client): 0x02, then groups: server time in ms (u32 LE),
//        record count (varint), records as above
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "net/Value.h"

namespace net {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kStreamUp = 0x01;
inline constexpr std::uint8_t kStreamDown = 0x02;

class StreamWriter {
 public:
  void Write(bool v) { bytes_.push_back(v ? 1 : 0); }
  void Write(std::uint8_t v) { bytes_.push_back(v); }
  void Write(std::int8_t v) { Raw(&v, 1); }
  void Write(std::int16_t v) { Raw(&v, 2); }
  void Write(std::int32_t v) { Raw(&v, 4); }
  void Write(float v) { Raw(&v, 4); }
  void Write(double v) { Raw(&v, 8); }
  void Write(Vec2 v) { Raw(&v, 8); }
  void Write(Vec3 v) { Raw(&v, 12); }
  void WriteBytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  const Bytes& Data() const { return bytes_; }
  Bytes& Data() { return bytes_; }
  void Clear() { bytes_.clear(); }

 private:
  void Raw(const void* p, std::size_t n) {
    auto b = static_cast<const std::uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  Bytes bytes_;
};

// Reads fail softly: past the end a read returns false and leaves the target.
class StreamReader {
 public:
  explicit StreamReader(std::span<const std::uint8_t> data) : data_(data) {}
  bool Read(bool& v) {
    if (pos_ + 1 > data_.size()) return false;
    v = data_[pos_++] != 0;
    return true;
  }
  bool Read(std::uint8_t& v) { return Raw(&v, 1); }
  bool Read(std::int8_t& v) { return Raw(&v, 1); }
  bool Read(std::int16_t& v) { return Raw(&v, 2); }
  bool Read(std::int32_t& v) { return Raw(&v, 4); }
  bool Read(float& v) { return Raw(&v, 4); }
  bool Read(double& v) { return Raw(&v, 8); }
  bool Read(Vec2& v) { return Raw(&v, 8); }
  bool Read(Vec3& v) { return Raw(&v, 12); }
  std::size_t Remaining() const { return data_.size() - pos_; }
  std::span<const std::uint8_t> All() const { return data_; }

 private:
  bool Raw(void* p, std::size_t n) {
    if (pos_ + n > data_.size()) return false;
    std::memcpy(p, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

struct StreamRecordView {
  std::uint32_t objectId = 0;
  std::span<const std::uint8_t> data;
};

void PutVarint(Bytes& out, std::uint32_t v);
// Reads a varint at `pos`; nullopt when truncated or longer than 5 bytes.
std::optional<std::uint32_t> GetVarint(std::span<const std::uint8_t> in, std::size_t& pos);

// Parses an upstream frame; false if malformed or any record exceeds `maxRecord`
// bytes or there are more than `maxRecords` records.
bool ParseStreamUp(std::span<const std::uint8_t> frame, std::size_t maxRecord, std::size_t maxRecords,
                   std::vector<StreamRecordView>& out);

struct StreamGroupView {
  double serverTime = 0;
  std::vector<StreamRecordView> records;
};
bool ParseStreamDown(std::span<const std::uint8_t> frame, std::vector<StreamGroupView>& out);

}  // namespace net
