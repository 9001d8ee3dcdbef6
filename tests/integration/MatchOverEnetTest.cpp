// A whole match of three game clients over ENet against the real
// arena-server program, in real time; the first client is the master client
// (the server's referee is off).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/EnetTransport.h"
#include "scenes/DressedClient.h"
#include "sim/match/MatchRoom.h"
#include "support/ServerProcess.h"
#include "support/UdpProxy.h"

namespace {

using Morvet::GameManager;

// The context owns the network, which owns the client, so `client` is a borrowed pointer that is
// good only while `ctx` lives. Moving an EnetClient into a vector moves the owning pointer, not
// the context, so `client` stays valid.
struct EnetClient {
  std::unique_ptr<platform::Context> ctx;
  net::Client* client = nullptr;
};

EnetClient MakeClient(const std::string& name, std::uint16_t port) {
  EnetClient c;
  platform::ContextOptions o;
  o.name = name;
  c.ctx = std::make_unique<platform::Context>(o);
  net::ClientSettings s;
  s.regions.SetFallback("127.0.0.1:" + std::to_string(port));
  auto& network = c.ctx->Get<platform::Network>();
  network.Attach(std::make_unique<net::Client>(net::EnetTransportFactory(), test::Seconds, s));
  c.client = network.client();
  test::PrepareGameClient(*c.ctx, 10, test::RegisterDressedScene);
  c.ctx->Get<platform::Settings>().Set("match.preparationTime", "1");
  return c;
}

// Runs every client's frames at 60 per second until `done` or `timeout`.
template <class F>
bool RunClients(std::vector<EnetClient>& clients, F done, double timeout) {
  const double end = test::Seconds() + timeout;
  while (test::Seconds() < end) {
    for (auto& c : clients) c.ctx->TickFromClock();
    // Asked after every client has had its frame, so the condition sees all of them at the same
    // round.
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  // A last look after the deadline. With a condition that is never true, the function serves as a
  // plain wait.
  return done();
}

// Three clients connect to `port`, meet in a room and play a match to its
// end; `slack` stretches the waits for a poor link.
void PlayMatch(std::uint16_t port, double slack) {
  std::vector<EnetClient> clients;
  for (const char* name : {"ann", "bob", "cat"}) clients.push_back(MakeClient(name, port));
  for (auto& c : clients) c.client->Connect("0.1", c.ctx->name(), "eu");
  ASSERT_TRUE(RunClients(
      clients,
      [&] {
        for (auto& c : clients)
          if (!c.client->IsConnectedAndReady()) return false;
        return true;
      },
      5 * slack));
  clients[0].client->CreateRoom("enet-room", test::QuickMatchRoom(3));
  ASSERT_TRUE(RunClients(
      clients, [&] { return clients[0].client->InRoom(); }, 3 * slack));
  for (std::size_t i = 1; i < clients.size(); ++i) clients[i].client->JoinRoom("enet-room");
  ASSERT_TRUE(RunClients(
      clients,
      [&] {
        for (auto& c : clients)
          if (!c.client->InRoom()) return false;
        return true;
      },
      3 * slack));
  for (auto& c : clients) c.client->SetLocalPlayerProperties(test::JoiningSelections());
  RunClients(
      clients, [] { return false; }, 0.2 * slack);
  clients[0].ctx->Get<platform::Network>().LoadLevel("Game");

  auto gm = [](EnetClient& c) { return GameManager::instance(*c.ctx); };
  ASSERT_TRUE(RunClients(
      clients,
      [&] {
        for (auto& c : clients)
          if (!gm(c) || !gm(c)->isGameOver) return false;
        return true;
      },
      // A bound for a slow machine (the sanitizer builds on two cores), not a
      // window: the match itself lasts 11 s.
      60 * slack))
      << [&] {
           std::string why;
           for (auto& c : clients)
             if (GameManager* g = gm(c))
               why += c.ctx->name() + ": countdown " + std::to_string(g->countdownStarted()) + " started " +
                      std::to_string(g->gameStarted) + " startTime " + std::to_string(g->startTime) + " elapsed " +
                      std::to_string(g->elapsedTime) + " now " + std::to_string(g->NetworkTime()) + "\n";
           return why;
         }();
  for (auto& c : clients) {
    EXPECT_EQ(gm(c)->playerRankings.size(), 3u);
    EXPECT_EQ(gm(c)->playerRankings, gm(clients[0])->playerRankings);
    EXPECT_DOUBLE_EQ(gm(c)->startTime, gm(clients[0])->startTime);
    EXPECT_EQ(gm(c)->playerControllers.size(), 3u);
  }
}

TEST(MatchOverEnet, ThreeClientsPlayAMatchAgainstTheRealServer) {
  test::ServerProcess server(ARENA_SERVER_PATH,
                             {"--port", "0", "--bind", "127.0.0.1", "--region", "eu", "--set", "server.referee=false"});
  ASSERT_TRUE(server.WaitFor(" connections\n")) << server.output;
  ASSERT_NE(server.Port(), 0);
  PlayMatch(server.Port(), 1);
}

// The same match over a link that loses 10 % of the datagrams and delays the
// rest by 30-70 ms, both ways.
TEST(MatchOverEnet, AMatchOverALossyDelayedLinkEndsWithTheSameRankingsEverywhere) {
  test::ServerProcess server(ARENA_SERVER_PATH,
                             {"--port", "0", "--bind", "127.0.0.1", "--region", "eu", "--set", "server.referee=false"});
  ASSERT_TRUE(server.WaitFor(" connections\n")) << server.output;
  ASSERT_NE(server.Port(), 0);
  test::UdpProxy link(server.Port(), {.loss = 0.10, .delayMs = 50, .jitterMs = 20, .seed = 16});
  PlayMatch(link.Port(), 2.5);
  EXPECT_GT(link.Dropped(), link.Relayed() / 20) << "the link did lose datagrams";
}

}  // namespace
