#pragma once
// The places of players whose connection dropped while they were in a room.
// Each member holds a token only it was told (128 random bits); with it the
// same player comes back into the same room as itself (participant number,
// nickname, properties) while the place is kept. A token is good for one
// return: the player gets a new one with the room it comes back to.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "net/Value.h"

namespace net {

struct KeptSeat {
  std::string room;
  std::int32_t number = 0;
  std::string nickname;
  Properties props;
  std::size_t bytes = 0;  // its share of the room's content, returned with it
  double until = 0;       // kept up to this server time
};

class SeatKeeper {
 public:
  explicit SeatKeeper(double keepSeconds) : keep_(keepSeconds) {}

  // A fresh token nobody can guess (from the system's random source).
  static std::string NewToken();
  double KeepSeconds() const { return keep_; }

  // Keeps `seat` under `token` from `now` on; no-op when places are not kept.
  void Keep(const std::string& token, KeptSeat seat, double now);
  // The place `token` names, taken out (a token works once); none when
  // unknown or expired.
  std::optional<KeptSeat> Take(const std::string& token, double now);
  void ForgetRoom(const std::string& room);
  void Expire(double now);
  std::size_t Size() const { return seats_.size(); }

 private:
  double keep_;
  std::unordered_map<std::string, KeptSeat> seats_;
};

}  // namespace net
