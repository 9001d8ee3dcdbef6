#pragma once
// Connections that have not said hello yet, and when each must have: a
// connection that never finishes the service's handshake would otherwise
// hold its slot for as long as its transport keeps it alive.
#include <deque>
#include <unordered_set>
#include <utility>
#include <vector>

#include "net/Transport.h"

namespace net {

class HandshakeClock {
 public:
  // `timeout`: seconds from connecting to hello; 0 lets connections wait forever.
  explicit HandshakeClock(double timeout) : timeout_(timeout) {}
  void Started(PeerId peer, double now);
  // The peer said hello, or left.
  void Ended(PeerId peer);
  // Peers still waiting whose time ran out by `now`, each once.
  std::vector<PeerId> Expired(double now);
  std::size_t Waiting() const { return waiting_.size(); }

 private:
  double timeout_;
  std::deque<std::pair<double, PeerId>> deadlines_;  // in order: every connection gets the same time
  std::unordered_set<PeerId> waiting_;
};

}  // namespace net
