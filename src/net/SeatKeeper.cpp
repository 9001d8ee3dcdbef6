#include "net/SeatKeeper.h"

#include <random>

namespace net {

std::string SeatKeeper::NewToken() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device source;
  std::string token;
  token.reserve(32);
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t bits = source();
    for (int nibble = 0; nibble < 8; ++nibble) token.push_back(kHex[(bits >> (nibble * 4)) & 0xF]);
  }
  return token;
}

void SeatKeeper::Keep(const std::string& token, KeptSeat seat, double now) {
  if (keep_ <= 0 || token.empty()) return;
  seat.until = now + keep_;
  seats_[token] = std::move(seat);
}

std::optional<KeptSeat> SeatKeeper::Take(const std::string& token, double now) {
  auto it = seats_.find(token);
  if (it == seats_.end()) return std::nullopt;
  KeptSeat seat = std::move(it->second);
  seats_.erase(it);
  if (now > seat.until) return std::nullopt;
  return seat;
}

void SeatKeeper::ForgetRoom(const std::string& room) {
  std::erase_if(seats_, [&](const auto& entry) { return entry.second.room == room; });
}

void SeatKeeper::Expire(double now) {
  std::erase_if(seats_, [&](const auto& entry) { return now > entry.second.until; });
}

}  // namespace net
