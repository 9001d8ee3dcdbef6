#include "net/RoomQuota.h"

namespace net {

std::optional<std::string> RoomQuota::Take(double now, const std::string& address) {
  Share& s = byAddress_[address];
  if (!s.filled) {
    s.bucket.Fill(now, bounds_.perAddressBurst);
    s.filled = true;
  }
  if (!serverFilled_) {
    server_.Fill(now, bounds_.serverBurst);
    serverFilled_ = true;
  }
  std::optional<std::string> why;
  if (bounds_.maxRoomsPerAddress > 0 && s.live >= bounds_.maxRoomsPerAddress) why = "too many rooms from this address";
  else if (!s.bucket.Take(now, bounds_.perAddressRate, bounds_.perAddressBurst))
    why = "rooms created too often from this address, wait a moment";
  else if (s.live > 0 && !server_.Take(now, bounds_.serverRate, bounds_.serverBurst))
    why = "the server makes no more rooms for a moment; join one";
  if (why && s.live == 0) Gone(now, address);  // forget an address that holds nothing
  return why;
}

void RoomQuota::Created(const std::string& address) { ++byAddress_[address].live; }

void RoomQuota::Gone(double now, const std::string& address) {
  auto it = byAddress_.find(address);
  if (it == byAddress_.end()) return;
  Share& s = it->second;
  if (s.live > 0) --s.live;
  // An address with no rooms whose bucket has refilled is forgotten: its
  // next creation starts from a full bucket, the same as keeping it.
  if (s.live == 0 && s.bucket.tokens + (now - s.bucket.last) * bounds_.perAddressRate >= bounds_.perAddressBurst)
    byAddress_.erase(it);
}

int RoomQuota::LiveOf(const std::string& address) const {
  auto it = byAddress_.find(address);
  return it == byAddress_.end() ? 0 : it->second.live;
}

}  // namespace net
