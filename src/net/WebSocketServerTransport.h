#pragma once
// The WebSocket transport (libwebsockets) for players in a browser: one TCP
// port that serves the web game's files over HTTP GET and takes game
// connections as WebSocket upgrades at "/ws" with the subprotocol "arena".
// Every message is binary: its first byte is the channel (0 reliable and
// ordered, 1 unreliable and sequenced), the rest is the payload an ENet
// packet on that channel carries. Another first byte, an empty message, a
// text message or one over the packet limit closes the connection.
#include <memory>
#include <string>

#include "net/Transport.h"

namespace net {

struct WebSocketServerOptions {
  std::string bindAddress;    // empty: all interfaces
  std::uint16_t port = 7777;  // 0: any free port (see BoundPort)
  // The directory whose files GET serves ("/" is index.html); empty: none.
  std::string webRoot;
  std::size_t maxPeers = 1024;  // game connections held at once
  // The largest message taken or sent (channel byte excluded).
  std::size_t maxPacketBytes = 320 * 1024;
  // Bytes all connections together may hold in messages not yet complete;
  // past it the connection holding the most is cut off. 0: no bound.
  std::size_t maxWaitingBytesTotal = 0;
  // Game connections from one address and from one subnet (IPv4 /24, IPv6
  // /64); an upgrade past them is refused. 0: no bound.
  std::size_t maxPeersPerAddress = 0;
  std::size_t maxPeersPerSubnet = 0;
  // Seconds a TCP connection may take to finish its HTTP request or the
  // upgrade; 0: the library's own timeout.
  double handshakeSeconds = 0;
  // The address of a reverse proxy (a TLS terminator) in front of the port:
  // for connections from it the player's address is the last one its
  // X-Forwarded-For header names, so per-address caps and quotas count
  // players, not the proxy. Empty: none trusted.
  std::string trustedProxy;
  // With both set, the port speaks TLS (https and wss) with this PEM
  // certificate (chain) and key.
  std::string tlsCertificate, tlsKey;
};

class WebSocketServerTransport : public ServerTransport {
 public:
  virtual std::uint16_t BoundPort() const = 0;
  // A Poll that waits also wakes when `fd` becomes readable (another
  // transport's socket), so one wait serves both. The fd is not read here.
  virtual void WakeOnReadable(int fd) = 0;
};

// Nullptr (and `error` set) when the port cannot be bound or TLS set up.
// A web root that cannot be read is logged and no files are served; game
// connections work all the same.
std::unique_ptr<WebSocketServerTransport> ListenWebSocket(const WebSocketServerOptions& options,
                                                          std::string* error = nullptr);

}  // namespace net
