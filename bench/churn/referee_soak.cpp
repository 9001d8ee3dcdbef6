// referee-soak [MATCHES] [FIRST_SEED] [SECONDS_PER_MATCH]: honest players
// against the referee over a poor link: seeded refereed matches on the
// multi-client harness (two people on autopilot, two bots the referee
// drives, 10 % loss of the stream packets and 100 +- 50 ms round trips), and
// counts the claims the referee refused (a false positive each), the hits
// the people's clients claimed and the ones the referee confirmed.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "network/Network.h"
#include "platform/core/Log.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/PlayerController.h"
#include "sim/match/ChurnSoak.h"
#include "sim/match/ClaimJudge.h"

namespace {

using test::MatchRoom;

struct Figures {
  int matches = 0, played = 0, refused = 0, badCalls = 0;
  long long confirmedByPeople = 0, kills = 0;
};

void PlayOne(std::uint64_t seed, int seconds, Figures& f) {
  test::HarnessOptions o = MatchRoom::Fast();
  o.referees = true;
  o.link.latency = 0.025;  // one way: 25 to 75 ms, a round trip of 100 +- 50 ms
  o.link.jitter = 0.05;
  o.link.loss = 0.10;
  o.link.seed = static_cast<std::uint32_t>(seed);
  MatchRoom room(4, seconds, o);
  ++f.matches;
  MatchRoom::Peer& ann = room.Join("ann");
  MatchRoom::Peer& ref = room.h.AddInProcess("referee");
  test::PrepareGameClient(*ref.context, seconds);
  ref.client->Connect("0.1", "referee", "");
  if (!room.h.RunUntil([&] { return ref.client->IsConnectedAndReady(); })) return;
  ref.client->JoinRoom("room");
  if (!room.h.RunUntil([&] { return ref.client->InRoom(); })) return;
  room.Join("bob");
  ref.client->SetRoomProperties({{"botNames", std::vector<std::string>{"Bot1", "Bot2"}},
                                 {"botScores", std::vector<net::Vec3>{{0, 0, 0}, {0, 0, 0}}},
                                 {"botCharacters", std::vector<std::int32_t>{0, 1}},
                                 {"botHats", std::vector<std::int32_t>{-1, -1}},
                                 {"botWeapons", std::vector<std::int32_t>{static_cast<std::int32_t>(seed % 7), 3}}});
  room.h.Step(10);
  ref.context->Get<platform::Network>().LoadLevel("Game");
  // Hits the referee confirmed from the people's clients: their own applied on the referee.
  long long confirmed = 0;
  Morvet::CharacterEvents::Of(*ref.context).hurt.Add([&](const Morvet::CharacterHurt& h) {
    Morvet::GameManager* gm = MatchRoom::Gm(&ref);
    if (gm && !gm->IsBotId(h.fromPlayer)) ++confirmed;
  });
  const int frames = static_cast<int>((seconds + 30) / room.h.frameSeconds());
  for (int i = 0; i < frames && !(room.AllOver() && MatchRoom::Gm(&ref) && MatchRoom::Gm(&ref)->isGameOver); ++i) {
    test::AutopilotPeople(room);
    room.h.Step(1);
  }
  if (room.AllOver()) ++f.played;
  if (Morvet::GameManager* gm = MatchRoom::Gm(&ref); gm && std::getenv("REFEREE_SOAK_DEBUG"))
    std::fprintf(stderr, "seed %llu: started %d at %.1f, now %.1f, over %d\n", static_cast<unsigned long long>(seed),
                 gm->gameStarted, gm->startTime, gm->NetworkTime(), gm->isGameOver);
  f.refused += ref.context->Get<Morvet::ClaimLedger>().total();
  f.badCalls += static_cast<int>(ref.context->Get<platform::Network>().refusals());
  f.confirmedByPeople += confirmed;
  if (Morvet::GameManager* gm = MatchRoom::Gm(&ref))
    for (auto& p : gm->GetPlayerList()) f.kills += p->kills;
  (void)ann;
}

}  // namespace

int main(int argc, char** argv) {
  const int matches = argc > 1 ? std::atoi(argv[1]) : 100;
  const long long first = argc > 2 ? std::atoll(argv[2]) : 1;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 30;
  if (matches <= 0 || first < 0 || seconds < 10) {
    std::fprintf(stderr, "usage: referee-soak [MATCHES > 0] [FIRST_SEED >= 0] [SECONDS_PER_MATCH >= 10]\n");
    return 2;
  }
  platform::log::SetMinLevel(std::getenv("REFEREE_SOAK_DEBUG") ? platform::LogLevel::Warning
                                                               : platform::LogLevel::Error);
  const auto start = std::chrono::steady_clock::now();
  Figures f;
  for (int i = 0; i < matches; ++i) PlayOne(static_cast<std::uint64_t>(first + i), seconds, f);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%d matches (%d played to their end) of %d s, 2 people on autopilot + 2 bots, 10%% loss, 100 +- 50 ms: "
      "%d claims refused by the referee, %d calls refused as malformed or from the wrong sender, %lld hits of "
      "the people confirmed, %lld kills; %.0f s of wall time\n",
      f.matches, f.played, seconds, f.refused, f.badCalls, f.confirmedByPeople, f.kills, wall);
  return f.refused == 0 ? 0 : 1;
}
