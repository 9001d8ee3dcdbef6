#include "support/NetHarness.h"

#include "network/ChatService.h"
#include "network/Network.h"

namespace test {
namespace {

// A server transport on a busy core: sending what a step queued takes virtual time.
class BusyCore final : public net::ServerTransport {
 public:
  BusyCore(std::unique_ptr<net::ServerTransport> inner, platform::VirtualClock& clock, double seconds)
      : inner_(std::move(inner)), clock_(clock), seconds_(seconds) {}
  bool Poll(net::TransportEvent& event, int waitMs) override { return inner_->Poll(event, waitMs); }
  void Send(net::PeerId peer, net::Channel channel, std::span<const std::uint8_t> data) override {
    inner_->Send(peer, channel, data);
  }
  void Disconnect(net::PeerId peer) override { inner_->Disconnect(peer); }
  void DisconnectNow(net::PeerId peer) override { inner_->DisconnectNow(peer); }
  void Flush() override {
    inner_->Flush();
    clock_.Advance(seconds_);
  }
  std::string Describe(net::PeerId peer) const override { return inner_->Describe(peer); }
  std::string Address(net::PeerId peer) const override { return inner_->Address(peer); }
  net::WireCounters Wire() const override { return inner_->Wire(); }
  bool InProcess(net::PeerId peer) const override { return inner_->InProcess(peer); }
  net::GuardCounters Guards() const override { return inner_->Guards(); }
  std::size_t QueuedBytes(net::PeerId peer) const override { return inner_->QueuedBytes(peer); }

 private:
  std::unique_ptr<net::ServerTransport> inner_;
  platform::VirtualClock& clock_;
  double seconds_;
};

}  // namespace

NetHarness::NetHarness(HarnessOptions options)
    : options_(std::move(options)),
      clock_(std::make_shared<platform::VirtualClock>()),
      network_([c = clock_] { return c->RealSeconds(); }, options_.link) {
  serverTransport_ = network_.Listen();
  if (options_.referees) {
    auto joined = std::make_unique<net::InProcessPeers>(std::move(serverTransport_));
    inProcess_ = joined.get();
    serverTransport_ = std::move(joined);
  }
  if (options_.serverStepSeconds > 0)
    serverTransport_ = std::make_unique<BusyCore>(std::move(serverTransport_), *clock_, options_.serverStepSeconds);
  server_ =
      std::make_unique<net::Server>(*serverTransport_, options_.server, [c = clock_] { return c->RealSeconds(); });
  if (options_.referees) server_->AttachReferees(&referees_);
}

// Clients go first, while the server and the network they are connected to still exist.
NetHarness::~NetHarness() {
  chats_.clear();
  peers_.clear();
}

net::TransportFactory NetHarness::Factory() {
  // The address is ignored. The lambda keeps `this`, so the factory must not outlive the harness.
  return [this](const std::string&) { return network_.Connect(); };
}

NetHarness::Peer& NetHarness::AddClient(const std::string& name) { return Add(name, nullptr); }

NetHarness::Peer& NetHarness::AddInProcess(const std::string& name) {
  return Add(name, [this](const std::string&) -> std::unique_ptr<net::ClientTransport> {
    return inProcess_ ? inProcess_->Connect() : nullptr;
  });
}

NetHarness::Peer& NetHarness::Add(const std::string& name, net::TransportFactory factory) {
  auto peer = std::make_unique<Peer>();
  peer->name = name;
  platform::ContextOptions co;
  co.name = name;
  co.seed = peers_.size() + 1;
  co.clock = clock_;
  peer->context = std::make_unique<platform::Context>(co);
  // The game's own link: it services the client at the start of every frame
  // and turns network objects into scene objects.
  auto& network = peer->context->Get<platform::Network>();
  if (!factory) {
    // The in-memory network, each connection's endpoint kept for LoseConnection.
    factory = [this, p = peer.get()](const std::string&) {
      auto transport = network_.Connect();
      p->link = network_.Newest();
      return transport;
    };
  }
  network.Attach(std::make_unique<net::Client>(std::move(factory), [c = clock_] { return c->RealSeconds(); }));
  peer->client = network.client();
  peer->context->Get<platform::ChatService>().factory = Factory();
  peer->client->AddListener(&peer->log);
  peers_.push_back(std::move(peer));
  return *peers_.back();
}

NetHarness::Peer& NetHarness::AddConnected(const std::string& name, const std::string& version,
                                           const std::string& region) {
  Peer& p = AddClient(name);
  p.client->Connect(version, name, region);
  RunUntil([&] { return p.client->IsConnectedAndReady(); });
  return p;
}

net::ChatClient& NetHarness::AddChatClient(net::ChatListener* listener) {
  chats_.push_back(std::make_unique<net::ChatClient>(Factory(), listener));
  return *chats_.back();
}

void NetHarness::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    clock_->Advance(options_.frameSeconds);
    // What a client sends during its frame can reach the server in the next step at the earliest.
    server_->Step();
    for (auto& p : peers_) {
      platform::ContextScope scope(*p->context);
      p->context->Tick(static_cast<float>(options_.frameSeconds));
    }
    for (auto& c : chats_) c->Service();
  }
}

bool NetHarness::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  // The last step may have fulfilled the condition, so it is checked once more.
  return done();
}

void NetHarness::RunFor(double seconds) {
  // Rounds to the nearest frame: 0.1 s at 1/60 s is 6 frames, even if the division lands just
  // below 6.
  const int frames = static_cast<int>(seconds / options_.frameSeconds + 0.5);
  Step(frames);
}

}  // namespace test
