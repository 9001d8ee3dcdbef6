#pragma once
// The seam between the room service and the wire. Two implementations: an
// in-memory network (tests, with settable latency, jitter and loss) and ENet.
// Channel 0 is reliable and ordered; channel 1 is unreliable and sequenced
// (an older packet arriving after a newer one is dropped).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net {

using PeerId = std::uint32_t;
enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };

struct TransportEvent {
  enum class Kind { None, Connected, Disconnected, Received };
  Kind kind = Kind::None;
  PeerId peer = 0;  // server side: the peer the event concerns
  Channel channel = Channel::Reliable;
  std::vector<std::uint8_t> data;
  // Seconds the transport held a received packet before Poll handed it over
  // (0 where it cannot tell): the packet arrived that long before the poll.
  double waited = 0;
};

// What a transport has moved, its own framing included ("wire"): UDP payload
// bytes and datagrams for ENet. Zero where the transport does not know it.
struct WireCounters {
  std::uint64_t bytesIn = 0, bytesOut = 0, datagramsIn = 0, datagramsOut = 0;
};

// What a transport's own guards refused: connect requests past an address's
// or a subnet's share, handshakes that did not finish in time, and peers cut
// off for what they sent (packets over the limit, unfinished packets past
// the bound).
struct GuardCounters {
  std::uint64_t connectsRefused = 0, handshakesExpired = 0, peersCutOff = 0;
};

// The listening side. Peer ids are never reused while the transport lives.
class ServerTransport {
 public:
  virtual ~ServerTransport() = default;
  // Takes the next event; waits up to `waitMs` for one when none is pending.
  virtual bool Poll(TransportEvent& event, int waitMs = 0) = 0;
  virtual void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) = 0;
  // Ends the connection; no further events of that peer are reported.
  virtual void Disconnect(PeerId peer) = 0;
  // The same at once, dropping what is still queued for the peer (a reader
  // cut off for falling behind would otherwise hold it until it caught up).
  virtual void DisconnectNow(PeerId peer) { Disconnect(peer); }
  // Pushes queued packets onto the wire.
  virtual void Flush() = 0;
  virtual std::string Describe(PeerId peer) const = 0;
  // The peer's network address without its port (per-address quotas).
  virtual std::string Address(PeerId peer) const { return Describe(peer); }
  virtual WireCounters Wire() const { return {}; }
  // True for a connection the service opened inside its own process (its
  // referees): nothing that arrives over the wire can make one.
  virtual bool InProcess(PeerId) const { return false; }
  virtual GuardCounters Guards() const { return {}; }
  // Bytes sent to `peer` that it has not taken yet (queued, or reliable and
  // not yet acknowledged): how far behind a slow reader is.
  virtual std::size_t QueuedBytes(PeerId /*peer*/) const { return 0; }
};

// The connecting side; the connection attempt starts at construction and ends
// with a Connected or a Disconnected event.
class ClientTransport {
 public:
  virtual ~ClientTransport() = default;
  virtual bool Poll(TransportEvent& event) = 0;
  virtual void Send(Channel channel, std::span<const std::uint8_t> data) = 0;
  virtual void Disconnect() = 0;
  virtual void Flush() = 0;
  // The transport's own round-trip estimate in milliseconds; < 0 when it has none.
  virtual double RoundTripMs() const { return -1; }
  // Bytes received so far, transport framing included where the transport knows it.
  virtual std::uint64_t BytesReceived() const { return 0; }
  // Bytes sent so far, likewise.
  virtual std::uint64_t BytesSent() const { return 0; }
};

}  // namespace net
