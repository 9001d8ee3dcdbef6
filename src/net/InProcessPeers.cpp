#include "net/InProcessPeers.h"

#include <chrono>

#include "platform/core/Log.h"

namespace net {

namespace {
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

InProcessPeers::InProcessPeers(std::unique_ptr<ServerTransport> wire)
    : wire_(std::move(wire)), local_(SteadySeconds), listening_(local_.Listen()) {}

InProcessPeers::~InProcessPeers() = default;

std::unique_ptr<ClientTransport> InProcessPeers::Connect() { return local_.Connect("in-process"); }

bool InProcessPeers::Poll(TransportEvent& event, int waitMs) {
  // The in-process side never waits: its events are already queued.
  if (listening_->Poll(event, 0)) {
    if (event.peer & kInProcessBit) {
      platform::log::Error("net: in-process peer id ", event.peer, " out of range; dropped");
      return false;
    }
    event.peer |= kInProcessBit;
    return true;
  }
  if (!wire_->Poll(event, waitMs)) return false;
  if (event.peer & kInProcessBit) {
    // A wire id in the in-process range would pass for a referee: never let it.
    platform::log::Error("net: wire peer id ", event.peer, " out of range; disconnected");
    wire_->Disconnect(event.peer);
    event = {};
    return true;
  }
  return true;
}

void InProcessPeers::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) {
  if (InProcess(peer)) listening_->Send(peer & ~kInProcessBit, channel, data);
  else wire_->Send(peer, channel, data);
}

void InProcessPeers::Disconnect(PeerId peer) {
  if (InProcess(peer)) listening_->Disconnect(peer & ~kInProcessBit);
  else wire_->Disconnect(peer);
}

void InProcessPeers::Flush() {
  listening_->Flush();
  wire_->Flush();
}

std::string InProcessPeers::Describe(PeerId peer) const {
  return InProcess(peer) ? "in-process#" + std::to_string(peer & ~kInProcessBit) : wire_->Describe(peer);
}

std::string InProcessPeers::Address(PeerId peer) const { return InProcess(peer) ? "in-process" : wire_->Address(peer); }

}  // namespace net
