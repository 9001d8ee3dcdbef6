#pragma once
// Room creation held to a fair share across addresses: each address may keep
// a number of rooms alive and create them at its own rate, and creations by
// addresses that already keep a room share one server-wide rate. An
// address's first room passes the shared rate, so however many addresses
// flood the table, a newcomer can still make a room and play.
#include <optional>
#include <string>
#include <unordered_map>

#include "net/Quotas.h"

namespace net {

struct RoomQuotaBounds {
  int maxRoomsPerAddress = 64;  // rooms created by one address alive at once (0: no bound)
  double perAddressRate = 2, perAddressBurst = 20;
  double serverRate = 20, serverBurst = 100;  // for addresses that keep a room already
};

class RoomQuota {
 public:
  explicit RoomQuota(RoomQuotaBounds bounds) : bounds_(bounds) {}

  // Takes one creation for `address` at `now`; the reason it is refused otherwise.
  std::optional<std::string> Take(double now, const std::string& address);
  // A room created by `address` came, or went.
  void Created(const std::string& address);
  void Gone(double now, const std::string& address);
  int LiveOf(const std::string& address) const;
  std::size_t Addresses() const { return byAddress_.size(); }

 private:
  struct Share {
    int live = 0;
    TokenBucket bucket;
    bool filled = false;
  };
  RoomQuotaBounds bounds_;
  TokenBucket server_;
  bool serverFilled_ = false;
  std::unordered_map<std::string, Share> byAddress_;
};

}  // namespace net
