#pragma once
// A server transport that adds connections made inside the process to those
// of another transport (the wire): the service's referees join their rooms
// through it. Its own connections are told apart by `InProcess`, which no
// peer on the wire can pass for.
#include <memory>

#include "net/MemoryTransport.h"
#include "net/Transport.h"

namespace net {

class InProcessPeers final : public ServerTransport {
 public:
  explicit InProcessPeers(std::unique_ptr<ServerTransport> wire);
  ~InProcessPeers() override;

  // A new in-process connection; safe from any thread.
  std::unique_ptr<ClientTransport> Connect();
  ServerTransport& wire() { return *wire_; }

  bool Poll(TransportEvent& event, int waitMs = 0) override;
  void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override;
  void Disconnect(PeerId peer) override;
  void Flush() override;
  std::string Describe(PeerId peer) const override;
  std::string Address(PeerId peer) const override;
  WireCounters Wire() const override { return wire_->Wire(); }
  bool InProcess(PeerId peer) const override { return (peer & kInProcessBit) != 0; }

 private:
  // Marks the in-process side's peer ids; the wire's own never reach it.
  static constexpr PeerId kInProcessBit = 0x80000000u;

  std::unique_ptr<ServerTransport> wire_;
  MemoryNetwork local_;
  std::unique_ptr<ServerTransport> listening_;
};

}  // namespace net
