#include "net/CombinedTransport.h"

namespace net {

CombinedTransport::CombinedTransport(std::unique_ptr<EnetServerTransport> enet,
                                     std::unique_ptr<WebSocketServerTransport> web)
    : enet_(std::move(enet)), web_(std::move(web)) {
  // The WebSocket side does the waiting and wakes for ENet's datagrams too.
  web_->WakeOnReadable(enet_->Socket());
}

// ENet's events first without waiting, then the WebSocket side's, whose wait
// ends as soon as either socket has something (ENet reads its own in the
// next step).
bool CombinedTransport::Poll(TransportEvent& event, int waitMs) {
  if (enet_->Poll(event, 0)) return true;
  if (!web_->Poll(event, waitMs)) return false;
  event.peer |= kWebBit;
  return true;
}

void CombinedTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) {
  if (IsWeb(peer)) web_->Send(peer & ~kWebBit, channel, data);
  else enet_->Send(peer, channel, data);
}

void CombinedTransport::Disconnect(PeerId peer) {
  if (IsWeb(peer)) web_->Disconnect(peer & ~kWebBit);
  else enet_->Disconnect(peer);
}

void CombinedTransport::DisconnectNow(PeerId peer) {
  if (IsWeb(peer)) web_->DisconnectNow(peer & ~kWebBit);
  else enet_->DisconnectNow(peer);
}

void CombinedTransport::Flush() {
  enet_->Flush();
  web_->Flush();
}

std::string CombinedTransport::Describe(PeerId peer) const {
  return IsWeb(peer) ? web_->Describe(peer & ~kWebBit) : enet_->Describe(peer);
}

std::string CombinedTransport::Address(PeerId peer) const {
  return IsWeb(peer) ? web_->Address(peer & ~kWebBit) : enet_->Address(peer);
}

WireCounters CombinedTransport::Wire() const {
  const WireCounters a = enet_->Wire(), b = web_->Wire();
  return {a.bytesIn + b.bytesIn, a.bytesOut + b.bytesOut, a.datagramsIn + b.datagramsIn,
          a.datagramsOut + b.datagramsOut};
}

GuardCounters CombinedTransport::Guards() const {
  const GuardCounters a = enet_->Guards(), b = web_->Guards();
  return {a.connectsRefused + b.connectsRefused, a.handshakesExpired + b.handshakesExpired,
          a.peersCutOff + b.peersCutOff};
}

std::size_t CombinedTransport::QueuedBytes(PeerId peer) const {
  return IsWeb(peer) ? web_->QueuedBytes(peer & ~kWebBit) : enet_->QueuedBytes(peer);
}

}  // namespace net
