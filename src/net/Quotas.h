#pragma once
// The server's per-client and per-address bounds: rate buckets, a bad-input
// score that decays, and counts of rooms a client or an address keeps alive.
#include <algorithm>
#include <map>
#include <string>

#include "net/Transport.h"

namespace net {

struct TokenBucket {
  double tokens = 0, last = 0;
  void Fill(double now, double burst) {
    tokens = burst;
    last = now;
  }
  bool Take(double now, double rate, double burst) {
    tokens = std::min(burst, tokens + (now - last) * rate);
    last = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
};

// Refusals for input a correct client never sends. The score leaks away at
// `decayPerSecond`, so an honest long connection that hits the odd refusal is
// never cut off while a stream of bad input is.
class AbuseScore {
 public:
  // Counts one refusal at `now`; true when the score is past `limit`.
  bool Add(double now, double decayPerSecond, double limit) {
    score_ = Value(now, decayPerSecond) + 1;
    last_ = now;
    return score_ > limit;
  }
  double Value(double now, double decayPerSecond) const {
    return std::max(0.0, score_ - (now - last_) * decayPerSecond);
  }

 private:
  double score_ = 0, last_ = 0;
};

// How many empty rooms each client and each address keeps alive (rooms that
// wait out their empty lifetime count against whoever left them last).
class HeldRooms {
 public:
  void Add(PeerId peer, const std::string& address) {
    ++byPeer_[peer];
    ++byAddress_[address];
  }
  void Remove(PeerId peer, const std::string& address) {
    Drop(byPeer_, peer);
    Drop(byAddress_, address);
  }
  int OfPeer(PeerId peer) const { return Count(byPeer_, peer); }
  int OfAddress(const std::string& address) const { return Count(byAddress_, address); }

 private:
  template <class K>
  static void Drop(std::map<K, int>& m, const K& k) {
    auto it = m.find(k);
    if (it != m.end() && --it->second <= 0) m.erase(it);
  }
  template <class K>
  static int Count(const std::map<K, int>& m, const K& k) {
    auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
  }
  std::map<PeerId, int> byPeer_;
  std::map<std::string, int> byAddress_;
};

}  // namespace net
