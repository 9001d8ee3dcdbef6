#pragma once
// The stream records of one room waiting to be relayed. Only the newest
// record of an object waits: a newer one replaces it, so a receiver of a
// server that falls behind sees a lower update rate, never stale state. The
// records go out as downstream frames (StreamFrame.h), one set per receiver
// without the records that receiver sent. Receivers may be sent their
// records at different moments: every record carries a sequence number, and
// a receiver is sent those after the last it was sent, in arrival order.
#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "net/StreamFrame.h"

namespace net {

class StreamQueue {
 public:
  // Queues the record of `objectId`, sent by participant `sender` and taken
  // at server time `ms` (`at` in seconds, for the wait it is held); true when
  // it replaced an older one still waiting.
  bool Add(std::uint32_t objectId, std::int32_t sender, std::uint32_t ms, std::span<const std::uint8_t> data,
           double at);
  bool Add(std::uint32_t objectId, std::int32_t sender, std::uint32_t ms, std::span<const std::uint8_t> data) {
    return Add(objectId, sender, ms, data, ms / 1000.0);
  }
  bool Empty() const { return entries_.empty(); }
  std::size_t Size() const { return entries_.size(); }
  // The sequence number of the newest record queued (0: none yet). It keeps
  // growing across Clear, so a receiver's mark stays valid.
  std::uint64_t Last() const { return seq_; }

  // Builds the frames for participant `receiver` (no record it sent, none
  // numbered `after` or lower), each at most `mtu` bytes unless one record
  // alone is larger, and hands each to `send(const Bytes&, records)`; `each`
  // is called with the arrival time of every record written. Returns the
  // records written.
  template <class Send, class Each>
  std::size_t FramesFor(std::int32_t receiver, std::uint64_t after, std::size_t mtu, Bytes& frame, Send&& send,
                        Each&& each) const {
    order_.clear();
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].seq > after && entries_[i].sender != receiver) order_.push_back(i);
    // A replaced record keeps its place in the table: sort into arrival order.
    std::sort(order_.begin(), order_.end(), [&](auto a, auto b) { return entries_[a].seq < entries_[b].seq; });
    std::size_t total = 0, inFrame = 0;
    frame.assign(1, kStreamDown);
    std::size_t groupCount = 0, countAt = 0;
    std::uint32_t groupMs = 0;
    for (const std::uint32_t i : order_) {
      const Entry& e = entries_[i];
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
      each(e.at);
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
  template <class Send>
  std::size_t FramesFor(std::int32_t receiver, std::size_t mtu, Bytes& frame, Send&& send) const {
    return FramesFor(receiver, 0, mtu, frame, send, [](double) {});
  }

  void Clear();

 private:
  struct Entry {
    std::uint32_t objectId;
    std::int32_t sender;
    std::uint32_t ms, offset, size;
    std::uint64_t seq;
    double at;
  };
  static std::size_t RecordSize(const Entry& e) { return 5 + 2 + e.size; }
  // Writes the group's record count (one byte, or a varint spliced in).
  static void EndGroup(Bytes& frame, std::size_t countAt, std::size_t count);
  // Rewrites the record bytes without the space of replaced longer records.
  void Compact();

  std::vector<Entry> entries_;
  Bytes bytes_;
  std::size_t liveBytes_ = 0;
  std::uint64_t seq_ = 0;
  std::unordered_map<std::uint32_t, std::uint32_t> index_;  // object id -> entry
  mutable std::vector<std::uint32_t> order_;                // scratch of FramesFor
};

}  // namespace net
