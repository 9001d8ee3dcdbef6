#pragma once
// What rooms hold, counted in the bytes each item adds to the message a
// newcomer receives on joining (room and participant properties, objects,
// buffered calls). Every room keeps its content within a budget and all rooms
// together within the server's, so the join message always fits the
// transport's packet limit and no client can fill the server's memory.
#include <cstddef>
#include <functional>
#include <string>

#include "net/Protocol.h"

namespace net {

// Bytes `v` takes on the wire.
template <class T>
std::size_t WireSize(const T& v) {
  Writer w;
  Put(w, v);
  return w.Buffer().size();
}

// Signed change in wire bytes of `target` once `changes` are applied (a null
// value removes its key).
long long PropsGrowth(const Properties& target, const Properties& changes);

class ContentLedger;

// One room's share of the ledger; gives its bytes back when the room goes.
class RoomContent {
 public:
  explicit RoomContent(ContentLedger& ledger) : ledger_(ledger) {}
  ~RoomContent();
  RoomContent(const RoomContent&) = delete;
  RoomContent& operator=(const RoomContent&) = delete;

  std::size_t Bytes() const { return bytes_; }
  // Takes `bytes` more; false, with the reason, when the room's or the
  // server's budget would be exceeded (nothing changes then).
  bool Grow(std::size_t bytes, std::string* why = nullptr);
  void Shrink(std::size_t bytes);
  // Grow or Shrink by a signed amount.
  bool Change(long long delta, std::string* why = nullptr);

 private:
  ContentLedger& ledger_;
  std::size_t bytes_ = 0;
};

class ContentLedger {
 public:
  ContentLedger(std::size_t roomLimit, std::size_t serverLimit) : roomLimit_(roomLimit), serverLimit_(serverLimit) {}
  std::size_t Total() const { return total_; }
  std::size_t RoomLimit() const { return roomLimit_; }
  // Asked for memory when the server's budget cannot take what `growing`
  // needs: frees what it can spare elsewhere (true when it freed anything).
  std::function<bool(const RoomContent* growing)> reclaim;

 private:
  friend class RoomContent;
  std::size_t roomLimit_, serverLimit_, total_ = 0;
};

}  // namespace net
