#pragma once
// The ENet transport: UDP with a reliable ordered channel (operations) and an
// unreliable sequenced channel (state streams). The only user of enet.h.
#include <memory>
#include <span>
#include <string>

#include "net/Client.h"
#include "net/Transport.h"

namespace net {

struct EnetServerOptions {
  std::string bindAddress;      // empty: all interfaces
  std::uint16_t port = 7777;    // 0: any free port (see BoundPort)
  std::size_t maxPeers = 1024;  // the peer table; ENet allows at most 4095
  // Slots in use while few are connected; the rest join as connections grow
  // (every ENet pass walks the slots in use). maxPeers turns this off.
  std::size_t minPeerWindow = 64;
  int socketBufferBytes = 4 * 1024 * 1024;
  // The largest packet sent or taken (ENet applies one limit both ways: it
  // must hold the largest join message), and the bytes a peer may have
  // waiting in reassembly and delivery.
  std::size_t maxPacketBytes = 320 * 1024;
  std::size_t maxWaitingBytes = 1024 * 1024;
  // Bytes all peers together may hold in packets not yet complete or taken;
  // past it the peer holding the most is cut off. 0: no bound.
  std::size_t maxWaitingBytesTotal = 0;
  // Connections (pending ones included) from one address and from one IPv4
  // /24; a connect request past them is dropped unanswered before a peer slot
  // is spent. 0: no bound.
  std::size_t maxPeersPerAddress = 0;
  std::size_t maxPeersPerSubnet = 0;
  // Seconds a connect request may wait for the rest of ENet's handshake
  // before its slot is freed; 0: ENet's own timeout.
  double handshakeSeconds = 0;
};

// The largest packet a client takes from the server.
inline constexpr std::size_t kClientMaxPacketBytes = 1024 * 1024;

class EnetServerTransport : public ServerTransport {
 public:
  // The port actually bound.
  virtual std::uint16_t BoundPort() const = 0;
  // The UDP socket, for a wait on it beside other sockets (never read elsewhere).
  virtual int Socket() const = 0;
};

// Nullptr (and `error` set) when the port cannot be bound.
std::unique_ptr<EnetServerTransport> ListenEnet(const EnetServerOptions& options, std::string* error = nullptr);
// Starts connecting to host:port; nullptr when the host cannot be resolved
// (or `localAddress`, the IP to send from, if given, cannot be bound).
// `timeArrivals`: a thread of its own takes packets as they come, so that
// each received event says how long it waited for Poll (TransportEvent::
// waited) and the clock probe measures the network, not the frame rate. One
// per game; load generators with many connections leave it off.
std::unique_ptr<ClientTransport> ConnectEnet(const std::string& host, std::uint16_t port,
                                             const std::string& localAddress = "", bool timeArrivals = false);
// The largest total size over `limit` that a fragment command of an ENet
// datagram announces, or 0 (also for compressed datagrams, not looked into).
// ENet drops such fragments without acknowledging them; the server ends
// their sender's connection instead. `checksum`: the host checks checksums.
std::size_t OversizedFragment(std::span<const std::uint8_t> datagram, std::size_t limit, bool checksum);
// What the fragment commands of an ENet datagram announce: the largest
// packet over `limit` (as OversizedFragment) and the bytes of the packets
// they start (first fragments), which ENet allocates whole on arrival.
struct FragmentScan {
  std::size_t oversized = 0, started = 0;
};
FragmentScan ScanFragments(std::span<const std::uint8_t> datagram, std::size_t limit, bool checksum);

// What a hostile client does, for tests and the attack tool: sends the first
// fragment of a reliable packet of `bytes` on the connection (made by
// ConnectEnet, connected) and drops the rest, so the packet never completes
// on the other side. False when there is nothing to do it on.
bool SendUnfinishedPacket(ClientTransport& transport, std::size_t bytes);

// A factory for Client that connects to "host:port" addresses over ENet
// (`timeArrivals` as for ConnectEnet).
TransportFactory EnetTransportFactory(bool timeArrivals = false);

}  // namespace net
