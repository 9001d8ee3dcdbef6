#pragma once
// One service on two wires: ENet and WebSocket connections behind one
// ServerTransport, so players of both meet in the same rooms. Peer ids stay
// apart (the WebSocket side's carry a bit of their own); a Poll that waits
// waits on both sockets at once.
#include <memory>

#include "net/EnetTransport.h"
#include "net/WebSocketServerTransport.h"

namespace net {

class CombinedTransport final : public ServerTransport {
 public:
  CombinedTransport(std::unique_ptr<EnetServerTransport> enet, std::unique_ptr<WebSocketServerTransport> web);

  EnetServerTransport& enet() { return *enet_; }
  WebSocketServerTransport& web() { return *web_; }

  bool Poll(TransportEvent& event, int waitMs = 0) override;
  void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override;
  void Disconnect(PeerId peer) override;
  void DisconnectNow(PeerId peer) override;
  void Flush() override;
  std::string Describe(PeerId peer) const override;
  std::string Address(PeerId peer) const override;
  WireCounters Wire() const override;
  GuardCounters Guards() const override;
  std::size_t QueuedBytes(PeerId peer) const override;

 private:
  // Marks the WebSocket side's peer ids (InProcessPeers keeps the top bit).
  static constexpr PeerId kWebBit = 0x40000000u;
  static bool IsWeb(PeerId peer) { return (peer & kWebBit) != 0; }

  std::unique_ptr<EnetServerTransport> enet_;
  std::unique_ptr<WebSocketServerTransport> web_;
};

}  // namespace net
