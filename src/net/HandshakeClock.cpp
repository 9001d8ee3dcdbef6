#include "net/HandshakeClock.h"

namespace net {

void HandshakeClock::Started(PeerId peer, double now) {
  if (timeout_ <= 0) return;
  deadlines_.emplace_back(now + timeout_, peer);
  waiting_.insert(peer);
}

void HandshakeClock::Ended(PeerId peer) { waiting_.erase(peer); }

std::vector<PeerId> HandshakeClock::Expired(double now) {
  std::vector<PeerId> out;
  while (!deadlines_.empty() && deadlines_.front().first <= now) {
    const PeerId peer = deadlines_.front().second;
    deadlines_.pop_front();
    if (waiting_.erase(peer)) out.push_back(peer);
  }
  return out;
}

}  // namespace net
