#include "support/NetHarness.h"

#include "network/ChatService.h"
#include "network/Network.h"

namespace test {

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
  server_ =
      std::make_unique<net::Server>(*serverTransport_, options_.server, [c = clock_] { return c->RealSeconds(); });
  if (options_.referees) server_->AttachReferees(&referees_);
}

NetHarness::~NetHarness() {
  chats_.clear();
  peers_.clear();
}

net::TransportFactory NetHarness::Factory() {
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
  return done();
}

void NetHarness::RunFor(double seconds) {
  const int frames = static_cast<int>(seconds / options_.frameSeconds + 0.5);
  Step(frames);
}

}  // namespace test
