// The service over real UDP on loopback: in-process (the embedded service) and
// against the real arena-server program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "net/ChatClient.h"
#include "net/EnetTransport.h"
#include "net/ServerThread.h"
#include "platform/core/Log.h"
#include "support/EventLog.h"
#include "support/ServerProcess.h"

namespace net {
namespace {

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Services the clients in real time until `done` holds or `timeout` passes.
template <class F>
bool Until(std::vector<Client*> clients, F done, double timeout = 5) {
  const double end = Seconds() + timeout;
  while (Seconds() < end) {
    for (Client* c : clients) c->Service();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

struct Endpoint {
  Client client;
  test::EventLog log;
  explicit Endpoint(std::uint16_t port) : client(EnetTransportFactory(), Seconds, Settings(port)) {
    client.AddListener(&log);
  }
  static ClientSettings Settings(std::uint16_t port) {
    ClientSettings s;
    s.regions.SetFallback("127.0.0.1:" + std::to_string(port));
    return s;
  }
};

// Connects two clients, puts them in one room, and runs every kind of traffic once.
void PlayARound(std::uint16_t port) {
  Endpoint a(port), b(port);
  ASSERT_TRUE(a.client.Connect("0.1", "ann", "eu"));
  ASSERT_TRUE(b.client.Connect("0.1", "bob", "eu"));
  std::vector<Client*> both{&a.client, &b.client};
  ASSERT_TRUE(Until(both, [&] { return a.client.IsConnectedAndReady() && b.client.IsConnectedAndReady(); }));
  RoomOptions o;
  o.maxPlayers = 4;
  a.client.CreateRoom("loop", o);
  ASSERT_TRUE(Until(both, [&] { return a.client.InRoom(); }));
  b.client.JoinRoom("loop");
  // The server's referee, when it runs one, holds a participant number too.
  ASSERT_TRUE(
      Until(both, [&] { return b.client.InRoom() && a.log.Saw("entered " + std::to_string(b.client.LocalNumber())); }));

  b.client.SetRoomProperties({{"gameStartsIn", 3.5}});
  a.client.CreateObject("Player", {1, 2, 0}, 0, 0, {std::int32_t{0}});
  ASSERT_TRUE(Until(both, [&] { return !b.log.created.empty() && Has(a.client.RoomProperties(), "gameStartsIn"); }));
  const std::uint32_t id = b.log.created.back().info.id;
  a.client.Call(id, "Shoot", Target::AllViaServer, {Vec3{1, 2, 3}, Vec2{4, 5}, Vec2{6, 7}});
  a.client.SetStreamWriter(id, [](StreamWriter& w) {
    w.Write(Vec2{1, 1});
    w.Write(Vec2{2, 2});
    w.Write(true);
    w.Write(false);
    w.Write(0.25f);
  });
  ASSERT_TRUE(Until(both, [&] { return !b.log.calls.empty() && b.log.streams.size() >= 5; }));
  EXPECT_EQ(b.log.calls[0].args[0], Value(Vec3{1, 2, 3}));
  EXPECT_EQ(b.log.streams.back().data.size(), 22u);
  // Clock agreement after a second of probes.
  Until(
      both, [] { return false; }, 1.2);
  EXPECT_NEAR(a.client.NetworkTime(), b.client.NetworkTime(), 0.005);
  EXPECT_GE(a.client.PingMs(), 0);
  EXPECT_LT(a.client.PingMs(), 50);

  // Chat over the same service.
  struct Chat : ChatListener {
    std::vector<std::string> got;
    bool connected = false;
    void OnChatConnected() override { connected = true; }
    void OnChatMessages(const std::string&, const std::vector<std::string>& s,
                        const std::vector<std::string>& m) override {
      for (std::size_t i = 0; i < m.size(); ++i) got.push_back(s[i] + ": " + m[i]);
    }
  } listener;
  ChatClient chat(EnetTransportFactory(), &listener);
  ASSERT_TRUE(chat.Connect("127.0.0.1:" + std::to_string(port), "arena", "0.1", "ann"));
  const double end = Seconds() + 5;
  while (!listener.connected && Seconds() < end) {
    chat.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(listener.connected);
  chat.Subscribe("loop", 5);
  chat.Publish("loop", "hello");
  while (listener.got.empty() && Seconds() < end) {
    chat.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(listener.got.size(), 1u);
  EXPECT_EQ(listener.got[0], "ann: hello");

  const std::string gone = "gone " + std::to_string(b.client.LocalNumber());
  b.client.LeaveRoom();
  ASSERT_TRUE(Until(both, [&] { return a.log.Saw(gone) && b.log.Saw("left"); }));
}

TEST(Enet, EmbeddedServiceOnLoopback) {
  std::uint16_t port = 0;
  auto service = StartEmbeddedService({}, port);
  ASSERT_NE(service, nullptr);
  ASSERT_NE(port, 0);
  PlayARound(port);
}

// A game serviced four times a second still shows loopback's round trip: its
// connection takes the probe's answer when it comes, not at the next frame.
TEST(Enet, PingOfAConnectionTimingArrivalsIsNotItsFramePace) {
  std::uint16_t port = 0;
  auto service = StartEmbeddedService({}, port);
  ASSERT_NE(service, nullptr);
  Client client(EnetTransportFactory(true), Seconds, Endpoint::Settings(port));
  ASSERT_TRUE(client.Connect("0.1", "ann", "eu"));
  ASSERT_TRUE(Until({&client}, [&] { return client.IsConnectedAndReady(); }));
  constexpr double kFrame = 0.25;
  for (int frame = 0; frame < 12; ++frame) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kFrame));
    client.Service();
  }
  EXPECT_GE(client.PingMs(), 0);
  // Timed from the frame, the reply would read a whole frame (250 ms); the
  // bound leaves a loaded machine room to schedule the receiving thread.
  EXPECT_LT(client.PingMs(), kFrame * 1000 * 0.8);
}

// When many clients leave at once, the server handles the events read before
// a leaver's disconnect and sends to it: those sends are dropped quietly
// (a mass leave logged one warning per send before).
TEST(Enet, SendsToAPeerWhoseDisconnectIsStillQueuedAreDroppedQuietly) {
  auto server = ListenEnet({.bindAddress = "127.0.0.1", .port = 0});
  ASSERT_NE(server, nullptr);
  auto a = ConnectEnet("127.0.0.1", server->BoundPort()), b = ConnectEnet("127.0.0.1", server->BoundPort());
  std::vector<PeerId> peers;
  TransportEvent ev;
  for (const double end = Seconds() + 5; peers.size() < 2 && Seconds() < end;) {
    for (auto* c : {a.get(), b.get()}) {
      while (c->Poll(ev)) {
      }
      c->Flush();
    }
    while (server->Poll(ev, 1))
      if (ev.kind == TransportEvent::Kind::Connected) peers.push_back(ev.peer);
    server->Flush();
  }
  ASSERT_EQ(peers.size(), 2u);
  // a's message and b's goodbye now wait on the server's socket, in that order.
  const std::uint8_t hello[] = {1, 2, 3};
  a->Send(Channel::Reliable, hello);
  a->Flush();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  b->Disconnect();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));

  std::string logged;
  auto old = platform::log::SetSink([&](platform::LogLevel, std::string_view line) { logged += line; });
  std::vector<TransportEvent::Kind> seen;
  const double end = Seconds() + 2;
  while (seen.size() < 2 && Seconds() < end) {
    while (server->Poll(ev, 1)) {
      seen.push_back(ev.kind);
      // a's message goes on to b, whose goodbye the server has read already.
      if (ev.kind == TransportEvent::Kind::Received)
        server->Send(ev.peer == peers[0] ? peers[1] : peers[0], Channel::Reliable, hello);
    }
    server->Flush();
  }
  platform::log::SetSink(old);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], TransportEvent::Kind::Received);
  EXPECT_EQ(seen[1], TransportEvent::Kind::Disconnected);
  EXPECT_EQ(logged, "");
}

TEST(Enet, UnreachableServerEndsInConnectFailed) {
  // Bind a port and close it again: nothing listens there.
  std::uint16_t port = 0;
  {
    auto t = ListenEnet({.bindAddress = "127.0.0.1", .port = 0});
    ASSERT_NE(t, nullptr);
    port = t->BoundPort();
  }
  ClientSettings s = Endpoint::Settings(port);
  s.connectTimeout = 0.5;
  Client c(EnetTransportFactory(), Seconds, s);
  test::EventLog log;
  c.AddListener(&log);
  ASSERT_TRUE(c.Connect("0.1", "ann", "eu"));
  ASSERT_TRUE(Until(
      {&c}, [&] { return c.State() == ClientState::Disconnected; }, 3));
  EXPECT_FALSE(log.Starting("disconnected").empty());
}

// The real program, started and stopped like a service.
struct ServerProcess : test::ServerProcess {
  explicit ServerProcess(std::vector<std::string> args) : test::ServerProcess(ARENA_SERVER_PATH, std::move(args)) {}
};

TEST(ArenaServer, ServesOverLoopbackAndStopsCleanlyOnSignal) {
  for (int sig : {SIGTERM, SIGINT}) {
    ServerProcess server({"--port", "0", "--bind", "127.0.0.1", "--region", "eu", "--max-peers", "64"});
    ASSERT_TRUE(server.WaitFor(" connections\n")) << server.output;
    ASSERT_NE(server.Port(), 0);
    if (sig == SIGTERM) PlayARound(server.Port());
    EXPECT_EQ(server.Stop(sig), 0);
    server.WaitFor("stopped", 1);
    EXPECT_NE(server.output.find("arena-server: stopped"), std::string::npos) << server.output;
  }
}

TEST(ArenaServer, RefusesABadCommandLine) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--port", "http"}, {"--frobnicate"}, {"--max-peers", "0"}}) {
    ServerProcess server(args);
    server.WaitFor("help", 3);
    EXPECT_EQ(server.Stop(0), 2) << server.output;
  }
}

TEST(ArenaServer, TakesItsLimitsFromSettingsFilesAndTheCommandLine) {
  ServerProcess help({"--help"});
  help.WaitFor("server.violationDecay", 3);
  EXPECT_EQ(help.Stop(0), 0);
  const std::string file = testing::TempDir() + "arena-server-limits.conf";
  std::ofstream(file) << "# a tight room budget\nserver.maxRoomBytes = 8192\nserver.joinsPerSecond = 1\n";
  {
    ServerProcess server({"--port", "0", "--bind", "127.0.0.1", "--settings", file});
    EXPECT_TRUE(server.WaitFor("a room holds up to 8192 bytes")) << server.output;
    EXPECT_EQ(server.Stop(SIGTERM), 0);
  }
  {
    ServerProcess server(
        {"--port", "0", "--bind", "127.0.0.1", "--settings", file, "--set", "server.maxRoomBytes=16384"});
    EXPECT_TRUE(server.WaitFor("a room holds up to 16384 bytes")) << server.output;
    EXPECT_EQ(server.Stop(SIGTERM), 0);
  }
  std::ofstream(file) << "server.maxRoomBytes = lots\n";
  ServerProcess bad({"--port", "0", "--settings", file});
  bad.WaitFor("help", 3);
  EXPECT_EQ(bad.Stop(0), 2) << bad.output;
  std::remove(file.c_str());
}

// A packet far over what the service takes is dropped while still in
// fragments: the server never reassembles (or answers) it, and drops its
// sender at once with a log line (its reliable channel would otherwise stall
// behind the packet until ENet timed it out); it serves everyone else.
TEST(ArenaServer, OversizedPacketsAreDroppedBeforeReassembly) {
  ServerProcess server({"--port", "0", "--bind", "127.0.0.1"});
  ASSERT_TRUE(server.WaitFor(" connections\n")) << server.output;
  auto t = ConnectEnet("127.0.0.1", server.Port());
  ASSERT_NE(t, nullptr);
  std::vector<ServerMessage> got;
  bool dropped = false;
  auto pump = [&](double seconds, auto done) {
    const double end = Seconds() + seconds;
    while (Seconds() < end && !done()) {
      TransportEvent ev;
      while (t->Poll(ev)) {
        if (ev.kind == TransportEvent::Kind::Received && !ev.data.empty() && ev.data[0] != kStreamDown)
          got.push_back(DecodeServerMessage(ev.data));
        dropped = dropped || ev.kind == TransportEvent::Kind::Disconnected;
      }
      t->Flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  auto count = [&](auto pred) { return std::count_if(got.begin(), got.end(), pred); };
  auto pongs = [&] { return count([](const ServerMessage& m) { return std::holds_alternative<Pong>(m); }); };
  auto errors = [&] { return count([](const ServerMessage& m) { return std::holds_alternative<Error>(m); }); };
  pump(1, [] { return false; });  // connected
  t->Send(Channel::Reliable, Encode(Hello{.version = "0.1", .nickname = "big", .region = ""}));
  pump(3, [&] { return !got.empty(); });
  ASSERT_FALSE(got.empty());
  // Over the service's message limit but within ENet's: refused with a reason.
  t->Send(Channel::Reliable, Bytes(64 * 1024, 0x90));
  t->Send(Channel::Reliable, Encode(Ping{.clientTime = 1}));
  pump(3, [&] { return pongs() >= 1; });
  EXPECT_EQ(errors(), 1);
  // Over ENet's limit: never reassembled, never answered, the sender dropped.
  t->Send(Channel::Reliable, Bytes(600 * 1024, 0x90));
  t->Send(Channel::Reliable, Encode(Ping{.clientTime = 2}));
  pump(3, [&] { return dropped; });
  EXPECT_TRUE(dropped) << "dropped at once, not after ENet's timeout";
  EXPECT_EQ(errors(), 1) << "the big packet never reached the service";
  EXPECT_EQ(pongs(), 1);
  EXPECT_TRUE(server.WaitFor("over the limit of 266240")) << server.output;
  Endpoint other(server.Port());
  ASSERT_TRUE(other.client.Connect("0.1", "ann", "eu"));
  EXPECT_TRUE(Until({&other.client}, [&] { return other.client.IsConnectedAndReady(); }));
  EXPECT_EQ(server.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace net
