#include "net/EnetTransport.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <vector>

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

FragmentScan ScanFragments(std::span<const std::uint8_t> datagram, std::size_t limit, bool checksum) {
  FragmentScan scan;
  if (datagram.size() < 2) return scan;
  enet_uint16 flags;
  std::memcpy(&flags, datagram.data(), 2);
  flags = ENET_NET_TO_HOST_16(flags);
  if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return scan;
  std::size_t pos = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
  if (checksum) pos += sizeof(enet_uint32);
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
        if (total > limit) scan.oversized = std::max(scan.oversized, total);
        else if (ENET_NET_TO_HOST_32(command.sendFragment.fragmentNumber) == 0) scan.started += total;
        break;
      }
      default: break;
    }
    pos += commandSize + payload;
  }
  return scan;
}

std::size_t OversizedFragment(std::span<const std::uint8_t> datagram, std::size_t limit, bool checksum) {
  return ScanFragments(datagram, limit, checksum).oversized;
}

namespace {

// A connect request: a datagram to no peer yet whose first command is CONNECT.
bool IsConnectRequest(std::span<const std::uint8_t> datagram, bool checksum) {
  if (datagram.size() < 2) return false;
  enet_uint16 header;
  std::memcpy(&header, datagram.data(), 2);
  header = ENET_NET_TO_HOST_16(header);
  if ((header & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID) return false;
  if (header & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;
  std::size_t pos = (header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
  if (checksum) pos += sizeof(enet_uint32);
  return pos < datagram.size() && (datagram[pos] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

// Bytes queued to one peer and not yet freed by ENet (sent unreliably, or
// sent reliably and acknowledged). Each packet sent holds a reference, as
// does the connection while it lives; the last one frees it.
struct Outbox {
  std::size_t bytes = 0;
  int refs = 1;
  static void Release(Outbox* box) {
    if (--box->refs == 0) delete box;
  }
  static void OnPacketFree(ENetPacket* packet) {
    auto* box = static_cast<Outbox*>(packet->userData);
    box->bytes -= packet->dataLength;
    Release(box);
  }
};

// Passes per step while the socket still holds datagrams: the socket is read
// well ahead of sending, so that its buffer does not overflow under load, yet
// sending is never put off for long.
constexpr int kMaxPassesPerStep = 32;

// Connections counted per address and per IPv4 /24 (ENet speaks IPv4 only).
class AddressCounts {
 public:
  static enet_uint32 Subnet(enet_uint32 host) { return ENET_NET_TO_HOST_32(host) >> 8; }
  bool Full(enet_uint32 host, std::size_t perAddress, std::size_t perSubnet) const {
    return (perAddress > 0 && Count(byAddress_, host) >= perAddress) ||
           (perSubnet > 0 && Count(bySubnet_, Subnet(host)) >= perSubnet);
  }
  void Add(enet_uint32 host) {
    ++byAddress_[host];
    ++bySubnet_[Subnet(host)];
  }
  void Clear() {
    byAddress_.clear();
    bySubnet_.clear();
  }

 private:
  static std::size_t Count(const std::unordered_map<enet_uint32, std::size_t>& m, enet_uint32 k) {
    auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
  }
  std::unordered_map<enet_uint32, std::size_t> byAddress_, bySubnet_;
};

class EnetServer final : public EnetServerTransport {
 public:
  EnetServer(ENetHost* host, const EnetServerOptions& o)
      : host_(host), allocated_(host->peerCount), options_(o), pendingSince_(host->peerCount, 0) {
    window_ = std::min(allocated_, o.minPeerWindow);
    minWindow_ = window_;
    host_->peerCount = window_;
    host_->intercept = &EnetServer::Intercept;
  }
  ~EnetServer() override {
    for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(host_);
    host_->peerCount = allocated_;  // ENet resets every allocated slot
    enet_host_destroy(host_);       // frees every packet still queued
    for (auto& [id, box] : outboxes_) Outbox::Release(box);
  }

  std::uint16_t BoundPort() const override { return host_->address.port; }
  int Socket() const override { return static_cast<int>(host_->socket); }

  // Events already received are handed out first; the socket is read (and
  // queued traffic sent) in service passes once per step, not once per event,
  // because every pass of ENet's service walks the peer table. A pass that
  // read ENet's full batch leaves more on the socket: it is read at once.
  bool Poll(TransportEvent& event, int waitMs) override {
    ENetEvent e;
    for (;;) {
      if (DropMarked(event)) return true;
      if (!NextEvent(e, waitMs)) return false;
      waitMs = 0;
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          const PeerId id = nextId_++;
          e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
          KeepThrottleOpen(e.peer);
          peers_[id] = e.peer;
          outboxes_[id] = new Outbox;
          event = TransportEvent{TransportEvent::Kind::Connected, id, Channel::Reliable, {}};
          return true;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          const PeerId id = IdOf(e.peer);
          e.peer->data = nullptr;
          if (id == 0 || !Forget(id)) continue;  // we ended it ourselves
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
    if (!p) return;
    Outbox* box = outboxes_.at(peer);
    ++box->refs;
    box->bytes += p->dataLength;
    p->userData = box;
    p->freeCallback = &Outbox::OnPacketFree;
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
    Forget(peer);
  }

  void DisconnectNow(PeerId peer) override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    it->second->data = nullptr;
    enet_peer_disconnect_now(it->second, 0);
    Forget(peer);
  }

  void Flush() override {
    enet_host_flush(host_);
    passes_ = 0;
    moreToRead_ = waited_ = found_ = false;
    Sweep();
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

  GuardCounters Guards() const override { return guards_; }

  std::size_t QueuedBytes(PeerId peer) const override {
    auto it = outboxes_.find(peer);
    return it == outboxes_.end() ? 0 : it->second->bytes;
  }

 private:
  static PeerId IdOf(const ENetPeer* p) { return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(p->data)); }

  // Drops the transport's record of a peer; false when there was none.
  bool Forget(PeerId id) {
    if (!peers_.erase(id)) return false;
    if (auto it = outboxes_.find(id); it != outboxes_.end()) {
      Outbox::Release(it->second);
      outboxes_.erase(it);
    }
    return true;
  }

  // Runs inside ENet's service for every datagram read, before ENet acts on
  // it. A connect request past the address's or the subnet's share is dropped
  // unanswered (no slot, no reply); a datagram announcing a packet over the
  // limit is not processed and its sender is marked; one starting packets
  // past the bound on unfinished bytes marks the peer that holds the most.
  static int Intercept(ENetHost* host, ENetEvent*) {
    EnetServer* self = servicing_;
    if (!self) return 0;
    const std::span<const std::uint8_t> datagram{host->receivedData, host->receivedDataLength};
    if (IsConnectRequest(datagram, host->checksum != nullptr)) {
      const enet_uint32 from = host->receivedAddress.host;
      if (self->counts_.Full(from, self->options_.maxPeersPerAddress, self->options_.maxPeersPerSubnet)) {
        ++self->guards_.connectsRefused;
        return 1;
      }
      self->counts_.Add(from);
      ++self->inUse_;
      return 0;
    }
    const FragmentScan scan = ScanFragments(datagram, host->maximumPacketSize, host->checksum != nullptr);
    if (scan.oversized == 0 && scan.started == 0) return 0;
    enet_uint16 header;
    std::memcpy(&header, host->receivedData, 2);
    header = ENET_NET_TO_HOST_16(header);
    const std::size_t slot = header & ENET_PROTOCOL_MAXIMUM_PEER_ID;
    ENetPeer* peer = slot < host->peerCount ? &host->peers[slot] : nullptr;
    const bool known =
        peer && peer->address.host == host->receivedAddress.host && peer->address.port == host->receivedAddress.port;
    if (scan.oversized > 0) {
      if (!known) return 1;
      const PeerId id = IdOf(peer);
      if (id != 0 && !self->marked_.count(id))
        self->marked_[id] = "it sent a packet of " + std::to_string(scan.oversized) + " bytes, over the limit of " +
                            std::to_string(host->maximumPacketSize);
      return 1;
    }
    // The running sum counts a first fragment sent again twice: past the
    // bound it is counted afresh before anyone is cut off.
    self->waiting_ += scan.started;
    const std::size_t bound = self->options_.maxWaitingBytesTotal;
    if (bound > 0 && self->waiting_ > bound) {
      self->waiting_ = self->WaitingNow() + scan.started;
      self->CutHoarders();
    }
    return 0;
  }

  // Bytes of unfinished and untaken packets over the peers not marked yet.
  std::size_t WaitingNow() const {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      const ENetPeer* p = &host_->peers[i];
      if (p->state != ENET_PEER_STATE_DISCONNECTED && !marked_.count(IdOf(p))) sum += p->totalWaitingData;
    }
    return sum;
  }

  // While the peers' unfinished bytes are over the bound, marks the peer
  // holding the most of them (its bytes are freed when it is cut off).
  void CutHoarders() {
    const std::size_t bound = options_.maxWaitingBytesTotal;
    while (bound > 0 && waiting_ > bound) {
      ENetPeer* most = nullptr;
      for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* p = &host_->peers[i];
        const PeerId id = IdOf(p);
        if (p->state != ENET_PEER_STATE_CONNECTED || id == 0 || marked_.count(id)) continue;
        if (!most || p->totalWaitingData > most->totalWaitingData) most = p;
      }
      if (!most || most->totalWaitingData == 0) return;
      marked_[IdOf(most)] = "it held " + std::to_string(most->totalWaitingData) +
                            " bytes of unfinished packets while all peers together were over " + std::to_string(bound);
      waiting_ -= std::min(waiting_, most->totalWaitingData);
    }
  }

  // Hands out the disconnect of a marked peer (logged with the reason), and
  // ends that connection.
  bool DropMarked(TransportEvent& event) {
    while (!marked_.empty()) {
      const auto node = marked_.extract(marked_.begin());
      const PeerId id = node.key();
      auto it = peers_.find(id);
      if (it == peers_.end()) continue;
      platform::log::Warn("net: dropping ", Describe(id), ": ", node.mapped());
      it->second->data = nullptr;
      enet_peer_disconnect_now(it->second, 0);
      Forget(id);
      ++guards_.peersCutOff;
      event = TransportEvent{TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}};
      return true;
    }
    return false;
  }

  // A step may wait once, while its passes have found nothing (a caller
  // that polls without waiting first, then waits, times its idle time).
  bool NextEvent(ENetEvent& e, int waitMs) {
    if (enet_host_check_events(host_, &e) > 0) return true;
    const bool wait = waitMs > 0 && !waited_ && !found_;
    if (passes_ > 0 && !wait && (!moreToRead_ || passes_ >= kMaxPassesPerStep)) return false;
    ++passes_;
    waited_ = waited_ || wait;
    const enet_uint32 before = host_->totalReceivedPackets;
    servicing_ = this;
    const int r = enet_host_service(host_, &e, wait ? static_cast<enet_uint32>(waitMs) : 0);
    servicing_ = nullptr;
    found_ = found_ || r > 0 || host_->totalReceivedPackets != before;
    // A pass that stops early for an event may have left datagrams behind too.
    moreToRead_ =
        host_->totalReceivedPackets - before >= kDatagramsPerPass || (r > 0 && e.type != ENET_EVENT_TYPE_RECEIVE);
    if (host_->totalReceivedPackets > (1u << 30)) TakeWireCounters(host_, wire_);
    return r > 0;
  }

  // Every so often, walks the slots in use: counts connections per address
  // and subnet and the bytes of unfinished packets afresh (between walks the
  // intercept only adds to them), and frees the slots of connect requests
  // whose handshake has not finished within its time.
  void Sweep() {
    const enet_uint32 now = enet_time_get();
    if (swept_ && now - lastSweep_ < kSweepMs) return;
    swept_ = true;
    lastSweep_ = now;
    counts_.Clear();
    inUse_ = 0;
    waiting_ = 0;
    const auto deadline = static_cast<enet_uint32>(options_.handshakeSeconds * 1000);
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer* p = &host_->peers[i];
      if (p->state == ENET_PEER_STATE_DISCONNECTED) continue;
      if (p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT && deadline > 0) {
        if (pendingSince_[i] == 0) pendingSince_[i] = now != 0 ? now : 1;  // 0 means "not pending"
        if (ENET_TIME_DIFFERENCE(now, pendingSince_[i]) > deadline) {
          ++guards_.handshakesExpired;
          enet_peer_reset(p);
          pendingSince_[i] = 0;
          continue;
        }
      } else {
        pendingSince_[i] = 0;
      }
      counts_.Add(p->address.host);
      ++inUse_;
      waiting_ += p->totalWaitingData;
    }
    for (std::size_t i = host_->peerCount; i < pendingSince_.size(); ++i) pendingSince_[i] = 0;
    CutHoarders();
  }

  // The peer table's slots in use are the first `window_`: every ENet pass
  // walks them all, so a table sized for the peak would cost its empty slots on
  // each pass. The window grows ahead of the slots in use (connections and
  // connect requests; a connection attempt that finds it full is retried by
  // its client) and shrinks once its tail is free again.
  void FitWindow() {
    const std::size_t busy = std::max<std::size_t>(host_->connectedPeers, inUse_) + kWindowSlack;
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
  static constexpr enet_uint32 kSweepMs = 50;
  ENetHost* host_;
  std::size_t allocated_, window_ = 0, minWindow_ = 0;
  EnetServerOptions options_;
  std::uint64_t flushes_ = 0;
  int passes_ = 0;
  bool moreToRead_ = false;
  bool waited_ = false, found_ = false;  // in this step: a pass waited; a pass read or handed out something
  mutable WireCounters wire_;
  PeerId nextId_ = 1;
  std::unordered_map<PeerId, ENetPeer*> peers_;
  std::unordered_map<PeerId, Outbox*> outboxes_;
  std::map<PeerId, std::string> marked_;   // peers to cut off, and why
  AddressCounts counts_;                   // slots in use per address and subnet
  std::size_t inUse_ = 0;                  // slots in use (connect requests included)
  std::size_t waiting_ = 0;                // bytes of unfinished packets over all peers
  std::vector<enet_uint32> pendingSince_;  // per slot: when its connect request came (0: none pending)
  enet_uint32 lastSweep_ = 0;
  bool swept_ = false;
  GuardCounters guards_;
  static thread_local EnetServer* servicing_;  // the server whose ENet service is running on this thread
};

thread_local EnetServer* EnetServer::servicing_ = nullptr;

// With `timeArrivals` a thread wakes as soon as the socket has something and
// takes it into a queue with the time it came, so that Poll can tell how long
// a packet waited for it (the round-trip probe is then timed from its arrival,
// not from the next frame) and ENet's acknowledgements go out at once.
class EnetClient final : public ClientTransport {
 public:
  EnetClient(ENetHost* host, ENetPeer* peer, bool timeArrivals) : host_(host), peer_(peer) {
    if (timeArrivals) receiver_ = std::jthread([this](std::stop_token stop) { Receive(stop); });
  }
  ~EnetClient() override {
    if (receiver_.joinable()) {
      receiver_.request_stop();
      receiver_.join();
    }
    if (peer_) {
      enet_peer_disconnect_now(peer_, 0);
      enet_host_flush(host_);
    }
    enet_host_destroy(host_);
  }

  bool Poll(TransportEvent& event) override {
    std::lock_guard lock(mutex_);
    Take();
    if (arrived_.empty()) return false;
    event = std::move(arrived_.front().event);
    event.waited = std::chrono::duration<double>(Clock::now() - arrived_.front().at).count();
    arrived_.pop_front();
    return true;
  }

  void Send(Channel channel, std::span<const std::uint8_t> data) override {
    std::lock_guard lock(mutex_);
    if (!peer_ || peer_->state != ENET_PEER_STATE_CONNECTED) return;
    ENetPacket* p = MakePacket(channel, data);
    if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), p) != 0) {
      enet_packet_destroy(p);
      platform::log::Warn("net: could not send ", data.size(), " bytes to the server");
    }
  }

  void Disconnect() override {
    std::lock_guard lock(mutex_);
    if (!peer_) return;
    enet_peer_disconnect_now(peer_, 0);
    enet_host_flush(host_);
    peer_ = nullptr;
  }

  void Flush() override {
    std::lock_guard lock(mutex_);
    enet_host_flush(host_);
  }
  bool SendUnfinished(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    if (!peer_ || peer_->state != ENET_PEER_STATE_CONNECTED) return false;
    const std::vector<std::uint8_t> data(bytes, 0x20);
    ENetPacket* p = MakePacket(Channel::Reliable, data);
    if (enet_peer_send(peer_, 0, p) != 0) {
      enet_packet_destroy(p);
      return false;
    }
    // Every fragment after the first leaves the queue before it is sent.
    for (ENetListIterator it = enet_list_begin(&peer_->outgoingCommands);
         it != enet_list_end(&peer_->outgoingCommands);) {
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      it = enet_list_next(it);
      if (command->packet != p || command->fragmentOffset == 0) continue;
      enet_list_remove(&command->outgoingCommandList);
      --p->referenceCount;
      enet_free(command);
    }
    enet_host_flush(host_);
    return true;
  }
  double RoundTripMs() const override {
    std::lock_guard lock(mutex_);
    return peer_ ? static_cast<double>(peer_->roundTripTime) : -1;
  }
  std::uint64_t BytesReceived() const override {
    std::lock_guard lock(mutex_);
    TakeWireCounters(host_, wire_);
    return wire_.bytesIn;
  }
  std::uint64_t BytesSent() const override {
    std::lock_guard lock(mutex_);
    TakeWireCounters(host_, wire_);
    return wire_.bytesOut;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Arrival {
    TransportEvent event;
    Clock::time_point at;
  };

  // Services ENet and queues what it hands over, stamped now. Holds mutex_.
  void Take() {
    ENetEvent e;
    while (peer_ && enet_host_service(host_, &e, 0) > 0) {
      TransportEvent event;
      event.kind = KindOf(e.type);
      if (e.type == ENET_EVENT_TYPE_CONNECT) KeepThrottleOpen(e.peer);
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) peer_ = nullptr;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        event.channel = e.channelID == 0 ? Channel::Reliable : Channel::Unreliable;
        event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
        enet_packet_destroy(e.packet);
      }
      if (event.kind != TransportEvent::Kind::None) arrived_.push_back({std::move(event), Clock::now()});
    }
  }

  // The receiving thread: waits on the socket (not holding the lock) and
  // takes what came; ends with the connection.
  void Receive(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
      if (enet_socket_wait(host_->socket, &condition, kReceiveWaitMs) != 0) return;
      if (!(condition & ENET_SOCKET_WAIT_RECEIVE)) continue;
      std::lock_guard lock(mutex_);
      if (!peer_) return;
      Take();
    }
  }

  static constexpr enet_uint32 kReceiveWaitMs = 20;  // how soon a stop is noticed
  ENetHost* host_;
  ENetPeer* peer_;
  mutable std::mutex mutex_;
  mutable WireCounters wire_;
  std::deque<Arrival> arrived_;
  std::jthread receiver_;  // last: it starts after the rest is made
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
  return std::make_unique<EnetServer>(host, o);
}

std::unique_ptr<ClientTransport> ConnectEnet(const std::string& hostName, std::uint16_t port,
                                             const std::string& localAddress, bool timeArrivals) {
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
  return std::make_unique<EnetClient>(host, peer, timeArrivals);
}

bool SendUnfinishedPacket(ClientTransport& transport, std::size_t bytes) {
  auto* client = dynamic_cast<EnetClient*>(&transport);
  return client && client->SendUnfinished(bytes);
}

TransportFactory EnetTransportFactory(bool timeArrivals) {
  return [timeArrivals](const std::string& address) -> std::unique_ptr<ClientTransport> {
    auto hp = ParseHostPort(address);
    if (!hp) return nullptr;
    return ConnectEnet(hp->host, hp->port, "", timeArrivals);
  };
}

}  // namespace net
