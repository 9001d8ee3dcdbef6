#pragma once
// The stream records of one room waiting to be relayed. Only the newest
// record of an object waits: a newer one replaces it, so a receiver of a
// server that falls behind sees a lower update rate, never stale state. The
// records go out as downstream frames (StreamFrame.h), one set per receiver
// without the records that receiver sent.
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "net/StreamFrame.h"

namespace net {

class StreamQueue {
 public:
  // Queues the record of `objectId`, sent by participant `sender` and taken
  // at server time `ms`; true when it replaced an older one still waiting.
  bool Add(std::uint32_t objectId, std::int32_t sender, std::uint32_t ms, std::span<const std::uint8_t> data);
  bool Empty() const { return entries_.empty(); }
  std::size_t Size() const { return entries_.size(); }

  // Builds the frames for participant `receiver` (no record it sent), each at
  // most `mtu` bytes unless one record alone is larger, and hands each to
  // `send(const Bytes&, records)`. Returns the records written.
  template <class Send>
  std::size_t FramesFor(std::int32_t receiver, std::size_t mtu, Bytes& frame, Send&& send) const {
    std::size_t total = 0, inFrame = 0;
    frame.assign(1, kStreamDown);
    std::size_t groupCount = 0, countAt = 0;
    std::uint32_t groupMs = 0;
    for (const Entry& e : entries_) {
      if (e.sender == receiver) continue;
      const std::size_t need = 4 + 1 + RecordSize(e);
      if (inFrame > 0 && frame.size() + need > mtu) {
        EndGroup(frame, countAt, groupCount);
        send(static_cast<const Bytes&>(frame), inFrame);
        frame.assign(1, kStreamDown);
        inFrame = groupCount = 0;
      }
      if (groupCount == 0 || e.ms != groupMs) {
        if (groupCount > 0) EndGroup(frame, countAt, groupCount);
        groupMs = e.ms;
        const std::size_t at = frame.size();
        frame.resize(at + 4);
        std::memcpy(frame.data() + at, &groupMs, 4);
        countAt = frame.size();
        frame.push_back(0);  // the record count, fixed up at the group's end
        groupCount = 0;
      }
      PutVarint(frame, e.objectId);
      PutVarint(frame, e.size);
      frame.insert(frame.end(), bytes_.begin() + e.offset, bytes_.begin() + e.offset + e.size);
      ++groupCount;
      ++inFrame;
      ++total;
    }
    if (inFrame > 0) {
      EndGroup(frame, countAt, groupCount);
      send(static_cast<const Bytes&>(frame), inFrame);
    }
    return total;
  }

  void Clear();

 private:
  struct Entry {
    std::uint32_t objectId;
    std::int32_t sender;
    std::uint32_t ms, offset, size;
  };
  static std::size_t RecordSize(const Entry& e) { return 5 + 2 + e.size; }
  // Writes the group's record count (one byte, or a varint spliced in).
  static void EndGroup(Bytes& frame, std::size_t countAt, std::size_t count);

  std::vector<Entry> entries_;
  Bytes bytes_;
  std::unordered_map<std::uint32_t, std::uint32_t> index_;  // object id -> entry
};

}  // namespace net
