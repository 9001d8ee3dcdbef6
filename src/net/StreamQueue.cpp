#include "net/StreamQueue.h"

namespace net {

bool StreamQueue::Add(std::uint32_t objectId, std::int32_t sender, std::uint32_t ms, std::span<const std::uint8_t> data,
                      double at) {
  const auto size = static_cast<std::uint32_t>(data.size());
  auto [it, added] = index_.try_emplace(objectId, static_cast<std::uint32_t>(entries_.size()));
  if (added) {
    entries_.push_back({objectId, sender, ms, static_cast<std::uint32_t>(bytes_.size()), size, ++seq_, at});
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    liveBytes_ += size;
    return false;
  }
  Entry& e = entries_[it->second];
  liveBytes_ += size;
  liveBytes_ -= e.size;
  // A record no longer than the one it replaces takes its place in the buffer.
  if (size > e.size) {
    e.offset = static_cast<std::uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  } else {
    std::copy(data.begin(), data.end(), bytes_.begin() + e.offset);
  }
  e.size = size;
  e.sender = sender;
  e.ms = ms;
  e.seq = ++seq_;
  e.at = at;
  // Receivers sent at different moments may leave the queue never empty:
  // the space of replaced records is given back now and then.
  if (bytes_.size() > 4 * liveBytes_ + 4096) Compact();
  return true;
}

void StreamQueue::Compact() {
  Bytes packed;
  packed.reserve(liveBytes_);
  for (Entry& e : entries_) {
    const auto from = bytes_.begin() + e.offset;
    e.offset = static_cast<std::uint32_t>(packed.size());
    packed.insert(packed.end(), from, from + e.size);
  }
  bytes_.swap(packed);
}

void StreamQueue::Clear() {
  entries_.clear();
  bytes_.clear();
  index_.clear();
  liveBytes_ = 0;
}

void StreamQueue::EndGroup(Bytes& frame, std::size_t countAt, std::size_t count) {
  if (count < 0x80) {
    frame[countAt] = static_cast<std::uint8_t>(count);
    return;
  }
  Bytes varint;
  PutVarint(varint, static_cast<std::uint32_t>(count));
  frame[countAt] = varint[0];
  // From 128 on the count needs more than the one reserved byte, so the rest goes in behind it and
  // shifts the records.
  frame.insert(frame.begin() + static_cast<std::ptrdiff_t>(countAt) + 1, varint.begin() + 1, varint.end());
}

}  // namespace net
