#include "net/MemoryTransport.h"

#include <chrono>
#include <map>
#include <random>
#include <thread>
#include <utility>

namespace net {

struct Packet {
  TransportEvent event;
  std::uint64_t sequence = 0;  // unreliable packets only: sender order
};
using Inbox = std::multimap<std::pair<double, std::uint64_t>, Packet>;

struct Link {
  bool clientClosed = false, serverClosed = false;
  bool severed = false;  // the network between the two ends went away (Sever)
  Inbox toClient;
  double lastReliableToClient = 0, lastReliableToServer = 0;
  std::uint64_t sentToClient = 0, sentToServer = 0;  // unreliable sequence counters
  std::uint64_t deliveredToClient = 0, deliveredToServer = 0;
  std::uint64_t bytesToClient = 0, bytesToServer = 0;
  std::size_t queuedToClient = 0;  // payload bytes sent to the client it has not taken yet
  std::string address;             // the address the server sees; empty: one of its own
};

struct MemoryNetwork::State {
  std::mutex mutex;
  std::function<double()> clock;
  MemoryLinkSettings settings;
  std::mt19937 rng;
  bool listening = false;
  PeerId nextPeer = 1;
  std::uint64_t order = 0;
  std::map<PeerId, Link> links;
  Inbox toServer;

  // Jitter alone could reorder packets, so reliable ones are held back to the previous reliable
  // time. With latency 10 and jitter up to 5, one sent at 100 may be due at 114; the next, sent at
  // 101 and drawing 1, would be due at 112 and is raised to 114. Call with the mutex held.
  double DeliveryTime(double& lastReliable, Channel channel) {
    double t = clock() + settings.latency;
    if (settings.jitter > 0) t += std::uniform_real_distribution<double>(0, settings.jitter)(rng);
    if (channel == Channel::Reliable) {
      t = std::max(t, lastReliable);
      lastReliable = t;
    }
    return t;
  }
  bool Lost(Channel channel) {
    return channel == Channel::Unreliable && settings.loss > 0 &&
           std::uniform_real_distribution<double>(0, 1)(rng) < settings.loss;
  }
  void Enqueue(Inbox& inbox, double at, TransportEvent ev, std::uint64_t seq = 0) {
    inbox.emplace(std::make_pair(at, ++order), Packet{std::move(ev), seq});
  }
};

namespace {

class MemoryServer final : public ServerTransport {
 public:
  explicit MemoryServer(std::shared_ptr<MemoryNetwork::State> s) : s_(std::move(s)) {}
  // Clients still connected get a Disconnected event, due after the reliable data already on its
  // way to them.
  ~MemoryServer() override {
    std::lock_guard lock(s_->mutex);
    s_->listening = false;
    for (auto& [id, link] : s_->links) {
      if (link.serverClosed || link.clientClosed) continue;
      link.serverClosed = true;
      TransportEvent ev{TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}};
      s_->Enqueue(link.toClient, s_->DeliveryTime(link.lastReliableToClient, Channel::Reliable), std::move(ev));
    }
    s_->toServer.clear();
  }

  bool Poll(TransportEvent& event, int waitMs) override {
    if (PollLocked(event)) return true;
    // Used from a server thread: wait a little in real time rather than spin.
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return waitMs > 0 && PollLocked(event);
  }

  bool PollLocked(TransportEvent& event) {
    std::lock_guard lock(s_->mutex);
    const double now = s_->clock();
    while (!s_->toServer.empty() && s_->toServer.begin()->first.first <= now) {
      auto node = s_->toServer.extract(s_->toServer.begin());
      Packet& p = node.mapped();
      auto it = s_->links.find(p.event.peer);
      if (it == s_->links.end() || it->second.serverClosed) continue;
      if (p.event.kind == TransportEvent::Kind::Received && p.event.channel == Channel::Unreliable) {
        if (p.sequence < it->second.deliveredToServer) continue;  // sequenced: drop the stale one
        it->second.deliveredToServer = p.sequence;
      }
      if (p.event.kind == TransportEvent::Kind::Disconnected) it->second.serverClosed = true;
      event = std::move(p.event);
      event.waited = now - node.key().first;
      return true;
    }
    return false;
  }

  void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override {
    std::lock_guard lock(s_->mutex);
    auto it = s_->links.find(peer);
    if (it == s_->links.end() || it->second.serverClosed || it->second.clientClosed || it->second.severed) return;
    Link& link = it->second;
    link.bytesToClient += data.size();
    if (s_->Lost(channel)) return;
    TransportEvent ev{TransportEvent::Kind::Received, peer, channel, {data.begin(), data.end()}};
    const std::uint64_t seq = channel == Channel::Unreliable ? ++link.sentToClient : 0;
    link.queuedToClient += data.size();
    s_->Enqueue(link.toClient, s_->DeliveryTime(link.lastReliableToClient, channel), std::move(ev), seq);
  }

  // Replies already queued still reach the client, since the reliable Disconnected cannot overtake
  // reliable data. The server gets no event for a link it ends itself.
  void Disconnect(PeerId peer) override {
    std::lock_guard lock(s_->mutex);
    auto it = s_->links.find(peer);
    if (it == s_->links.end() || it->second.serverClosed) return;
    it->second.serverClosed = true;
    if (it->second.clientClosed) return;
    TransportEvent ev{TransportEvent::Kind::Disconnected, peer, Channel::Reliable, {}};
    s_->Enqueue(it->second.toClient, s_->DeliveryTime(it->second.lastReliableToClient, Channel::Reliable),
                std::move(ev));
  }

  void Flush() override {}
  std::string Describe(PeerId peer) const override { return "memory#" + std::to_string(peer); }
  std::size_t QueuedBytes(PeerId peer) const override {
    std::lock_guard lock(s_->mutex);
    auto it = s_->links.find(peer);
    return it == s_->links.end() ? 0 : it->second.queuedToClient;
  }
  std::string Address(PeerId peer) const override {
    std::lock_guard lock(s_->mutex);
    auto it = s_->links.find(peer);
    if (it == s_->links.end()) return Describe(peer);
    return it->second.address.empty() ? kMemoryAddress : it->second.address;
  }

 private:
  std::shared_ptr<MemoryNetwork::State> s_;
};

class MemoryClient final : public ClientTransport {
 public:
  MemoryClient(std::shared_ptr<MemoryNetwork::State> s, const std::string& address) : s_(std::move(s)) {
    std::lock_guard lock(s_->mutex);
    id_ = s_->nextPeer++;
    Link& link = s_->links[id_];
    link.address = address;
    // With no server listening the connection is refused at once: the Disconnected event is due
    // now, without latency.
    if (!s_->listening) {
      link.serverClosed = true;
      s_->Enqueue(link.toClient, s_->clock(),
                  TransportEvent{TransportEvent::Kind::Disconnected, id_, Channel::Reliable, {}});
      return;
    }
    const double atServer = s_->DeliveryTime(link.lastReliableToServer, Channel::Reliable);
    s_->Enqueue(s_->toServer, atServer, TransportEvent{TransportEvent::Kind::Connected, id_, Channel::Reliable, {}});
    // Sets the floor for the client's Connected event, so it is never due before the server's. If
    // the server's is due at 114 and the client's draw gives 111, the client's moves to 114.
    link.lastReliableToClient = atServer;
    s_->Enqueue(link.toClient, s_->DeliveryTime(link.lastReliableToClient, Channel::Reliable),
                TransportEvent{TransportEvent::Kind::Connected, id_, Channel::Reliable, {}});
  }
  ~MemoryClient() override { Disconnect(); }

  bool Poll(TransportEvent& event) override {
    std::lock_guard lock(s_->mutex);
    Link& link = s_->links[id_];
    const double now = s_->clock();
    while (!link.toClient.empty() && link.toClient.begin()->first.first <= now) {
      auto node = link.toClient.extract(link.toClient.begin());
      Packet& p = node.mapped();
      if (p.event.kind == TransportEvent::Kind::Received) link.queuedToClient -= p.event.data.size();
      if (link.clientClosed) continue;
      if (p.event.kind == TransportEvent::Kind::Received && p.event.channel == Channel::Unreliable) {
        if (p.sequence < link.deliveredToClient) continue;
        link.deliveredToClient = p.sequence;
      }
      if (p.event.kind == TransportEvent::Kind::Disconnected) link.clientClosed = true;
      event = std::move(p.event);
      event.waited = now - node.key().first;
      return true;
    }
    return false;
  }

  void Send(Channel channel, std::span<const std::uint8_t> data) override {
    std::lock_guard lock(s_->mutex);
    Link& link = s_->links[id_];
    if (link.clientClosed || link.serverClosed || link.severed) return;
    link.bytesToServer += data.size();
    if (s_->Lost(channel)) return;
    TransportEvent ev{TransportEvent::Kind::Received, id_, channel, {data.begin(), data.end()}};
    const std::uint64_t seq = channel == Channel::Unreliable ? ++link.sentToServer : 0;
    s_->Enqueue(s_->toServer, s_->DeliveryTime(link.lastReliableToServer, channel), std::move(ev), seq);
  }

  void Disconnect() override {
    std::lock_guard lock(s_->mutex);
    Link& link = s_->links[id_];
    if (link.clientClosed) return;
    link.clientClosed = true;
    link.toClient.clear();
    link.queuedToClient = 0;
    if (link.serverClosed) return;
    s_->Enqueue(s_->toServer, s_->DeliveryTime(link.lastReliableToServer, Channel::Reliable),
                TransportEvent{TransportEvent::Kind::Disconnected, id_, Channel::Reliable, {}});
  }

  void Flush() override {}
  std::uint64_t BytesReceived() const override {
    std::lock_guard lock(s_->mutex);
    return s_->links[id_].bytesToClient;
  }
  std::uint64_t BytesSent() const override {
    std::lock_guard lock(s_->mutex);
    return s_->links[id_].bytesToServer;
  }

 private:
  std::shared_ptr<MemoryNetwork::State> s_;
  PeerId id_ = 0;
};

}  // namespace

MemoryNetwork::MemoryNetwork(std::function<double()> clock, MemoryLinkSettings settings)
    : state_(std::make_shared<State>()) {
  state_->clock = std::move(clock);
  state_->settings = settings;
  state_->rng.seed(settings.seed);
}
MemoryNetwork::~MemoryNetwork() = default;

std::unique_ptr<ServerTransport> MemoryNetwork::Listen() {
  std::lock_guard lock(state_->mutex);
  state_->listening = true;
  return std::make_unique<MemoryServer>(state_);
}

// The client's constructor locks the mutex, so it must not be held here.
std::unique_ptr<ClientTransport> MemoryNetwork::Connect(const std::string& address) {
  return std::make_unique<MemoryClient>(state_, address);
}

PeerId MemoryNetwork::Newest() const {
  std::lock_guard lock(state_->mutex);
  return state_->nextPeer - 1;
}

void MemoryNetwork::Sever(PeerId peer, bool serverNotices) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->links.find(peer);
  if (it == state_->links.end() || it->second.severed) return;
  Link& link = it->second;
  link.severed = true;
  const double now = state_->clock();
  link.toClient.clear();
  link.queuedToClient = 0;
  if (!link.clientClosed)
    state_->Enqueue(link.toClient, now,
                    TransportEvent{TransportEvent::Kind::Disconnected, peer, Channel::Reliable, {}});
  if (serverNotices && !link.serverClosed)
    state_->Enqueue(state_->toServer, now,
                    TransportEvent{TransportEvent::Kind::Disconnected, peer, Channel::Reliable, {}});
}

// Applies to later sends only; queued events keep their times. Reseeding restarts the random
// sequence, even when the seed is unchanged.
void MemoryNetwork::SetSettings(MemoryLinkSettings settings) {
  std::lock_guard lock(state_->mutex);
  state_->settings = settings;
  state_->rng.seed(settings.seed);
}

}  // namespace net
