#include "net/EnetTransport.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "net/Regions.h"
#include "platform/core/Log.h"

namespace net {
namespace {

constexpr std::size_t kChannels = 2;

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() != 0) platform::log::Error("net: ENet failed to initialise");
  });
}

// Stream records must not be thinned out by ENet's packet throttle under load:
// keep the throttle at its full scale and never decelerate it.
void KeepThrottleOpen(ENetPeer* peer) {
  enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
  peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
  peer->packetThrottleLimit = ENET_PEER_PACKET_THROTTLE_SCALE;
}

ENetPacket* MakePacket(Channel channel, std::span<const std::uint8_t> data) {
  return enet_packet_create(data.data(), data.size(), channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}

TransportEvent::Kind KindOf(ENetEventType t) {
  switch (t) {
    case ENET_EVENT_TYPE_CONNECT: return TransportEvent::Kind::Connected;
    case ENET_EVENT_TYPE_DISCONNECT: return TransportEvent::Kind::Disconnected;
    case ENET_EVENT_TYPE_RECEIVE: return TransportEvent::Kind::Received;
    default: return TransportEvent::Kind::None;
  }
}

// Sums ENet's 32-bit traffic counters into 64-bit ones (ENet leaves the reset to its user).
void TakeWireCounters(ENetHost* host, WireCounters& c) {
  c.bytesIn += host->totalReceivedData;
  c.bytesOut += host->totalSentData;
  c.datagramsIn += host->totalReceivedPackets;
  c.datagramsOut += host->totalSentPackets;
  host->totalReceivedData = host->totalSentData = host->totalReceivedPackets = host->totalSentPackets = 0;
}

// One pass of ENet's service reads at most this many datagrams (its own bound).
constexpr enet_uint32 kDatagramsPerPass = 256;

}  // namespace

std::size_t OversizedFragment(std::span<const std::uint8_t> datagram, std::size_t limit, bool checksum) {
  if (datagram.size() < 2) return 0;
  enet_uint16 flags;
  std::memcpy(&flags, datagram.data(), 2);
  flags = ENET_NET_TO_HOST_16(flags);
  if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return 0;
  std::size_t pos = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
  if (checksum) pos += sizeof(enet_uint32);
  std::size_t largest = 0;
  while (pos + sizeof(ENetProtocolCommandHeader) <= datagram.size()) {
    const enet_uint8 number = datagram[pos] & ENET_PROTOCOL_COMMAND_MASK;
    if (number >= ENET_PROTOCOL_COMMAND_COUNT) break;  // ENet's size table ends there
    const std::size_t commandSize = enet_protocol_command_size(number);
    if (commandSize == 0 || pos + commandSize > datagram.size()) break;
    ENetProtocol command;  // copied out: commands are not aligned in the datagram
    std::memcpy(&command, datagram.data() + pos, commandSize);
    std::size_t payload = 0;
    switch (number) {
      case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: payload = ENET_NET_TO_HOST_16(command.sendReliable.dataLength); break;
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
        payload = ENET_NET_TO_HOST_16(command.sendUnreliable.dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        payload = ENET_NET_TO_HOST_16(command.sendUnsequenced.dataLength);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
        payload = ENET_NET_TO_HOST_16(command.sendFragment.dataLength);
        const std::size_t total = ENET_NET_TO_HOST_32(command.sendFragment.totalLength);
        if (total > limit) largest = std::max(largest, total);
        break;
      }
      default: break;
    }
    pos += commandSize + payload;
  }
  return largest;
}

namespace {

// Passes per step while the socket still holds datagrams: the socket is read
// well ahead of sending, so that its buffer does not overflow under load, yet
// sending is never put off for long.
constexpr int kMaxPassesPerStep = 32;

class EnetServer final : public EnetServerTransport {
 public:
  EnetServer(ENetHost* host, std::size_t minWindow) : host_(host), allocated_(host->peerCount) {
    window_ = std::min(allocated_, minWindow);
    minWindow_ = window_;
    host_->peerCount = window_;
    host_->intercept = &EnetServer::Intercept;
  }
  ~EnetServer() override {
    for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(host_);
    host_->peerCount = allocated_;  // ENet resets every allocated slot
    enet_host_destroy(host_);
  }

  std::uint16_t BoundPort() const override { return host_->address.port; }

  // Events already received are handed out first; the socket is read (and
  // queued traffic sent) in service passes once per step, not once per event,
  // because every pass of ENet's service walks the peer table. A pass that
  // read ENet's full batch leaves more on the socket: it is read at once.
  bool Poll(TransportEvent& event, int waitMs) override {
    ENetEvent e;
    for (;;) {
      if (DropOversized(event)) return true;
      if (!NextEvent(e, waitMs)) return false;
      waitMs = 0;
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          const PeerId id = nextId_++;
          e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
          KeepThrottleOpen(e.peer);
          peers_[id] = e.peer;
          event = TransportEvent{TransportEvent::Kind::Connected, id, Channel::Reliable, {}};
          return true;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          const PeerId id = IdOf(e.peer);
          e.peer->data = nullptr;
          if (id == 0 || !peers_.erase(id)) continue;  // we ended it ourselves
          event = TransportEvent{TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}};
          return true;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
          const PeerId id = IdOf(e.peer);
          if (id == 0 || e.channelID >= kChannels) {
            enet_packet_destroy(e.packet);
            continue;
          }
          event.kind = TransportEvent::Kind::Received;
          event.peer = id;
          event.channel = e.channelID == 0 ? Channel::Reliable : Channel::Unreliable;
          event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
          enet_packet_destroy(e.packet);
          return true;
        }
        default: continue;
      }
    }
  }

  void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    // A peer whose disconnect ENet has read but not yet handed out (it comes
    // later in the same batch) takes nothing; its leaving is on its way.
    if (it->second->state != ENET_PEER_STATE_CONNECTED) return;
    ENetPacket* p = MakePacket(channel, data);
    if (enet_peer_send(it->second, static_cast<enet_uint8>(channel), p) != 0) {
      enet_packet_destroy(p);
      platform::log::Warn("net: could not send ", data.size(), " bytes to ", Describe(peer),
                          data.size() > host_->maximumPacketSize ? " (over the packet limit)" : "");
    }
  }

  void Disconnect(PeerId peer) override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    it->second->data = nullptr;
    // Queued replies (the refusal that explains the disconnect) go out first.
    enet_peer_disconnect_later(it->second, 0);
    peers_.erase(it);
  }

  void Flush() override {
    enet_host_flush(host_);
    passes_ = 0;
    moreToRead_ = false;
    FitWindow();
  }

  std::string Describe(PeerId peer) const override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return "peer#" + std::to_string(peer);
    char ip[64] = "?";
    enet_address_get_host_ip(&it->second->address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(it->second->address.port) + "#" + std::to_string(peer);
  }
  std::string Address(PeerId peer) const override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return "peer#" + std::to_string(peer);
    char ip[64] = "?";
    enet_address_get_host_ip(&it->second->address, ip, sizeof ip);
    return ip;
  }

  WireCounters Wire() const override {
    TakeWireCounters(host_, wire_);
    return wire_;
  }

 private:
  static PeerId IdOf(ENetPeer* p) { return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(p->data)); }

  // Runs inside ENet's service for every datagram read: one announcing a
  // packet over the limit is not processed, and its sender is marked.
  static int Intercept(ENetHost* host, ENetEvent*) {
    const std::size_t total =
        OversizedFragment({host->receivedData, host->receivedDataLength}, host->maximumPacketSize, host->checksum);
    if (total == 0 || !servicing_) return 0;
    enet_uint16 header;
    std::memcpy(&header, host->receivedData, 2);
    header = ENET_NET_TO_HOST_16(header);
    const std::size_t slot = header & ENET_PROTOCOL_MAXIMUM_PEER_ID;
    if (slot >= host->peerCount) return 1;
    ENetPeer* peer = &host->peers[slot];
    if (peer->address.host != host->receivedAddress.host || peer->address.port != host->receivedAddress.port) return 1;
    const PeerId id = IdOf(peer);
    if (id != 0 && !servicing_->oversized_.count(id)) servicing_->oversized_[id] = total;
    return 1;
  }

  // Hands out the disconnect of a peer that sent a packet over the limit
  // (logged with the sizes), and ends that connection.
  bool DropOversized(TransportEvent& event) {
    if (oversized_.empty()) return false;
    const auto [id, total] = *oversized_.begin();
    oversized_.erase(oversized_.begin());
    auto it = peers_.find(id);
    if (it == peers_.end()) return DropOversized(event);
    platform::log::Warn("net: dropping ", Describe(id), ": it sent a packet of ", total, " bytes, over the limit of ",
                        host_->maximumPacketSize);
    it->second->data = nullptr;
    enet_peer_disconnect_now(it->second, 0);
    peers_.erase(it);
    event = TransportEvent{TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}};
    return true;
  }

  bool NextEvent(ENetEvent& e, int waitMs) {
    if (enet_host_check_events(host_, &e) > 0) return true;
    if (passes_ > 0 && (!moreToRead_ || passes_ >= kMaxPassesPerStep)) return false;
    ++passes_;
    const enet_uint32 before = host_->totalReceivedPackets;
    servicing_ = this;
    const int r = enet_host_service(host_, &e, passes_ == 1 ? static_cast<enet_uint32>(waitMs) : 0);
    servicing_ = nullptr;
    // A pass that stops early for an event may have left datagrams behind too.
    moreToRead_ =
        host_->totalReceivedPackets - before >= kDatagramsPerPass || (r > 0 && e.type != ENET_EVENT_TYPE_RECEIVE);
    if (host_->totalReceivedPackets > (1u << 30)) TakeWireCounters(host_, wire_);
    return r > 0;
  }

  // The peer table's slots in use are the first `window_`: every ENet pass
  // walks them all, so a table sized for the peak would cost its empty slots on
  // each pass. The window grows ahead of the connections (a connection attempt
  // that finds it full is retried by its client) and shrinks once its tail is
  // free again.
  void FitWindow() {
    const std::size_t busy = host_->connectedPeers + kWindowSlack;
    if (busy > window_ && window_ < allocated_) {
      window_ = std::min(allocated_, std::max(window_ * 2, busy));
      host_->peerCount = window_;
    }
    if (++flushes_ % 1024 != 0 || window_ <= minWindow_) return;
    std::size_t used = window_;
    while (used > 0 && host_->peers[used - 1].state == ENET_PEER_STATE_DISCONNECTED) --used;
    const std::size_t fit = std::max({minWindow_, used, 2 * busy});
    if (fit < window_) {
      window_ = fit;
      host_->peerCount = window_;
    }
  }

  static constexpr std::size_t kWindowSlack = 32;
  ENetHost* host_;
  std::size_t allocated_, window_ = 0, minWindow_ = 0;
  std::uint64_t flushes_ = 0;
  int passes_ = 0;
  bool moreToRead_ = false;
  mutable WireCounters wire_;
  PeerId nextId_ = 1;
  std::unordered_map<PeerId, ENetPeer*> peers_;
  std::map<PeerId, std::size_t> oversized_;    // peers that sent a packet over the limit, and its size
  static thread_local EnetServer* servicing_;  // the server whose ENet service is running on this thread
};

thread_local EnetServer* EnetServer::servicing_ = nullptr;

class EnetClient final : public ClientTransport {
 public:
  EnetClient(ENetHost* host, ENetPeer* peer) : host_(host), peer_(peer) {}
  ~EnetClient() override {
    if (peer_) {
      enet_peer_disconnect_now(peer_, 0);
      enet_host_flush(host_);
    }
    enet_host_destroy(host_);
  }

  bool Poll(TransportEvent& event) override {
    ENetEvent e;
    while (peer_ && enet_host_service(host_, &e, 0) > 0) {
      event.kind = KindOf(e.type);
      event.peer = 0;
      if (e.type == ENET_EVENT_TYPE_CONNECT) KeepThrottleOpen(e.peer);
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) peer_ = nullptr;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        event.channel = e.channelID == 0 ? Channel::Reliable : Channel::Unreliable;
        event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
        enet_packet_destroy(e.packet);
      }
      if (event.kind != TransportEvent::Kind::None) return true;
    }
    return false;
  }

  void Send(Channel channel, std::span<const std::uint8_t> data) override {
    if (!peer_ || peer_->state != ENET_PEER_STATE_CONNECTED) return;
    ENetPacket* p = MakePacket(channel, data);
    if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), p) != 0) {
      enet_packet_destroy(p);
      platform::log::Warn("net: could not send ", data.size(), " bytes to the server");
    }
  }

  void Disconnect() override {
    if (!peer_) return;
    enet_peer_disconnect_now(peer_, 0);
    enet_host_flush(host_);
    peer_ = nullptr;
  }

  void Flush() override { enet_host_flush(host_); }
  double RoundTripMs() const override { return peer_ ? static_cast<double>(peer_->roundTripTime) : -1; }
  std::uint64_t BytesReceived() const override {
    TakeWireCounters(host_, wire_);
    return wire_.bytesIn;
  }
  std::uint64_t BytesSent() const override {
    TakeWireCounters(host_, wire_);
    return wire_.bytesOut;
  }

 private:
  ENetHost* host_;
  ENetPeer* peer_;
  mutable WireCounters wire_;
};

}  // namespace

std::unique_ptr<EnetServerTransport> ListenEnet(const EnetServerOptions& o, std::string* error) {
  InitOnce();
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = o.port;
  if (!o.bindAddress.empty() && enet_address_set_host(&address, o.bindAddress.c_str()) != 0) {
    if (error) *error = "cannot resolve bind address " + o.bindAddress;
    return nullptr;
  }
  const std::size_t peers = std::clamp<std::size_t>(o.maxPeers, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  ENetHost* host = enet_host_create(&address, peers, kChannels, 0, 0);
  if (!host) {
    if (error) *error = "cannot listen on UDP port " + std::to_string(o.port) + " (in use?)";
    return nullptr;
  }
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, o.socketBufferBytes);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, o.socketBufferBytes);
  // ENet's own defaults (32 MiB per packet and of waiting data per peer) are
  // far above what the service takes; bigger packets are dropped while still
  // in fragments instead of being reassembled first.
  host->maximumPacketSize = o.maxPacketBytes;
  host->maximumWaitingData = o.maxWaitingBytes;
  // With port 0 the system picked one; read it back.
  ENetAddress bound{};
  if (enet_socket_get_address(host->socket, &bound) == 0) host->address.port = bound.port;
  return std::make_unique<EnetServer>(host, o.minPeerWindow);
}

std::unique_ptr<ClientTransport> ConnectEnet(const std::string& hostName, std::uint16_t port,
                                             const std::string& localAddress) {
  InitOnce();
  ENetAddress address{};
  if (enet_address_set_host(&address, hostName.c_str()) != 0) return nullptr;
  address.port = port;
  ENetAddress local{};
  if (!localAddress.empty() && enet_address_set_host_ip(&local, localAddress.c_str()) != 0) return nullptr;
  ENetHost* host = enet_host_create(localAddress.empty() ? nullptr : &local, 1, kChannels, 0, 0);
  if (!host) return nullptr;
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 1024 * 1024);
  host->maximumPacketSize = kClientMaxPacketBytes;
  host->maximumWaitingData = 4 * kClientMaxPacketBytes;
  ENetPeer* peer = enet_host_connect(host, &address, kChannels, 0);
  if (!peer) {
    enet_host_destroy(host);
    return nullptr;
  }
  return std::make_unique<EnetClient>(host, peer);
}

TransportFactory EnetTransportFactory() {
  return [](const std::string& address) -> std::unique_ptr<ClientTransport> {
    auto hp = ParseHostPort(address);
    if (!hp) return nullptr;
    return ConnectEnet(hp->host, hp->port);
  };
}

}  // namespace net
