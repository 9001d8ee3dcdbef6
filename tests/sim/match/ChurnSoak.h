#pragma once
// One seeded public-style match with churn on the test harness: a room of
// six where people join and leave while it waits and while it plays, bots
// fill the free places, and the master client leaves several times. Every
// person's character is driven by the bot brain, so everyone fights. After
// every step the invariants below are checked on every client in the match;
// each breach is reported with the seed.
//
//  - every participant (person or bot) has one record, and at most one live
//    character bound to that record; a participant is without a character
//    only while dead and respawning;
//  - all clients agree on every participant's published stats (a
//    disagreement lasting over a second) and, at the end, on the rankings;
//  - every spawn point holds at most one pickup;
//  - no character stays still in the air for over 2 s;
//  - no hit is refused for its sender (a hit on a vulnerable character
//    always reaches its health or shield).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "sim/bots/AIController.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/items/PowerUpPickup.h"
#include "sim/items/WeaponPickup.h"
#include "sim/match/MatchRoom.h"
#include "sim/room/RoomKeys.h"

namespace test {

// People's characters fight too: the bot brain takes over each person's
// character that has started and is not driven yet.
inline void AutopilotPeople(MatchRoom& room) {
  for (MatchRoom::Peer* p : room.peers) {
    Morvet::GameManager* gm = MatchRoom::Gm(p);
    Morvet::PlayerController* pc = gm ? gm->ourPlayer.Get() : nullptr;
    if (!pc || !pc->started() || !pc->ai || pc->ai->isActiveAndEnabled()) continue;
    pc->ai->botID = pc->playerID();
    pc->ai->drivesHuman = true;
    pc->ai->SetEnabled(true);
  }
}

struct ChurnFigures {
  int matches = 0, joins = 0, leaves = 0, masterChanges = 0, breaches = 0;
  std::vector<std::string> reports;  // the first breaches, with their seed

  void Add(const ChurnFigures& o) {
    matches += o.matches;
    joins += o.joins;
    leaves += o.leaves;
    masterChanges += o.masterChanges;
    breaches += o.breaches;
    for (const auto& r : o.reports)
      if (reports.size() < 50) reports.push_back(r);
  }
};

struct ChurnOptions {
  std::uint64_t seed = 1;
  int map = 0;
  int roomSize = 6;
  int gameLength = 40;  // seconds of play
  int masterLeaves = 3;
};

class ChurnMatch {
 public:
  using Peer = MatchRoom::Peer;

  explicit ChurnMatch(const ChurnOptions& o) : o_(o), rng_(o.seed), room_(o.roomSize, o.gameLength, Options(o.seed)) {}

  ChurnFigures Play() {
    figures_.matches = 1;
    // Hits refused for their sender are logged by the character; count them.
    auto previous = platform::log::SetSink([this](platform::LogLevel, std::string_view line) {
      if (line.find("\"Hurt\" in the name of") != std::string_view::npos) Breach("a hit was refused: " + Line(line));
    });
    Waiting();
    Playing();
    platform::log::SetSink(previous);
    return figures_;
  }

 private:
  static HarnessOptions Options(std::uint64_t seed) {
    HarnessOptions h = MatchRoom::Fast();
    h.link.seed = static_cast<std::uint32_t>(seed);
    return h;
  }
  static std::string Line(std::string_view s) { return std::string(s.substr(0, std::min<std::size_t>(s.size(), 160))); }

  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  int Pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }

  Peer* Master() {
    for (Peer* p : room_.peers)
      if (p->client->IsMasterClient()) return p;
    return nullptr;
  }
  Peer& JoinOne() {
    ++figures_.joins;
    Peer& p = room_.Join("p" + std::to_string(nextName_++));
    if (room_.peers.size() == 1) p.client->SetRoomProperties({{Morvet::RoomKeys::map, std::int32_t{o_.map}}});
    return p;
  }
  void LeaveOne(Peer& p) {
    const bool wasMaster = p.client->IsMasterClient();
    ++figures_.leaves;
    if (wasMaster) {
      ++figures_.masterChanges;
      lastMasterChange_ = now_;
    }
    room_.Leave(p);
    departed_.insert(&p);
  }
  Peer* RandomNonMaster() {
    std::vector<Peer*> others;
    for (Peer* p : room_.peers)
      if (!p->client->IsMasterClient()) others.push_back(p);
    return others.empty() ? nullptr : others[static_cast<std::size_t>(Pick(0, static_cast<int>(others.size()) - 1))];
  }

  // The waiting room: people come and go (the master among them), then the
  // master client fills the free places with bots and starts.
  void Waiting() {
    JoinOne();
    const int events = Pick(2, 7);
    for (int i = 0; i < events; ++i) {
      room_.RunFor(Uniform(0.1, 0.8));
      const int humans = static_cast<int>(room_.peers.size());
      const int roll = Pick(0, 9);
      if (humans < o_.roomSize - 1 && (roll < 6 || humans < 2)) {
        JoinOne();
      } else if (roll < 8 && humans >= 2) {
        if (Peer* p = RandomNonMaster()) LeaveOne(*p);
      } else if (Peer* m = Master(); m && humans >= 2) {
        LeaveOne(*m);
        room_.RunUntil([&] { return Master() != nullptr; }, 2);
      }
    }
    while (room_.peers.size() < 2) JoinOne();
    const int bots = std::max(1, o_.roomSize - static_cast<int>(room_.peers.size()));
    AddBots(bots);
    if (!Master()) {
      Breach("no master client in the waiting room");
      return;
    }
    Master()->context->Get<platform::Network>().LoadLevel("Game");
    if (!room_.RunUntil([&] { return room_.AllStarted(); }, 15)) Breach("the match did not start");
  }

  void AddBots(int count) {
    std::vector<std::string> names;
    std::vector<net::Vec3> scores;
    std::vector<std::int32_t> chars, hats, weapons;
    for (int i = 0; i < count; ++i) {
      names.push_back("Bot" + std::to_string(i + 1));
      scores.push_back({0, 0, 0});
      chars.push_back(Pick(0, 2));
      hats.push_back(-1);
      weapons.push_back(Pick(0, 6));
    }
    if (!Master()) return;
    Master()->client->SetRoomProperties({{"botNames", names},
                                         {"botScores", scores},
                                         {"botCharacters", chars},
                                         {"botHats", hats},
                                         {"botWeapons", weapons}});
    room_.h.Step(3);
  }

  void Playing() {
    const double frame = room_.h.frameSeconds();
    std::vector<double> masterLeaves;
    for (int i = 0; i < o_.masterLeaves; ++i) masterLeaves.push_back(Uniform(2, o_.gameLength - 6));
    std::sort(masterLeaves.begin(), masterLeaves.end());
    double next = Uniform(1, 4);
    for (double t = 0; t < o_.gameLength + 8; t += frame) {
      if (room_.AllOver()) break;
      if (!masterLeaves.empty() && t >= masterLeaves.front()) {
        masterLeaves.erase(masterLeaves.begin());
        if (Peer* m = Master(); m && room_.peers.size() >= 2) LeaveOne(*m);
        else JoinOne();
      } else if (t >= next && t < o_.gameLength - 4) {
        next = t + Uniform(1, 5);
        const int humans = static_cast<int>(room_.peers.size());
        if (humans < 4 && Pick(0, 1) == 0) {
          JoinOne();
        } else if (humans >= 2) {
          if (Peer* p = RandomNonMaster()) LeaveOne(*p);
        }
      }
      AutopilotPeople(room_);
      room_.h.Step(1);
      now_ = t;
      Check();
    }
    if (!room_.RunUntil([&] { return room_.AllOver(); }, 10)) Breach("the match did not end on every client");
    room_.RunFor(1);
    CheckEnd();
  }

  void Breach(const std::string& what) {
    ++figures_.breaches;
    if (figures_.reports.size() < 10) {
      std::ostringstream s;
      s << "seed " << o_.seed << " map " << o_.map << " t " << now_ << ": " << what;
      figures_.reports.push_back(s.str());
    }
  }

  // Participants by id as a client knows them from the room: people by
  // number, bots by index.
  std::set<int> ExpectedIds(Peer* p) {
    Morvet::GameManager* gm = MatchRoom::Gm(p);
    std::set<int> ids;
    for (const net::Player* pl : p->client->Players()) ids.insert(gm->HumanId(pl->number));
    for (auto& b : gm->bots) ids.insert(b->playerID);
    return ids;
  }

  void Check() {
    std::map<std::string, std::vector<std::string>> published;  // participant -> each client's view
    for (Peer* p : room_.peers) {
      Morvet::GameManager* gm = MatchRoom::Gm(p);
      if (!gm || !gm->gameStarted || gm->isGameOver) continue;
      CheckRoster(p, *gm);
      CheckCharacters(p, *gm);
      CheckPickups(p, *gm);
      for (const net::Player* pl : p->client->Players()) {
        std::ostringstream s;
        s << Morvet::ReadInt(pl->props, Morvet::PlayerKeys::kills, false) << "/"
          << Morvet::ReadInt(pl->props, Morvet::PlayerKeys::deaths, false) << "/"
          << Morvet::ReadInt(pl->props, Morvet::PlayerKeys::otherScore, false);
        published["person " + std::to_string(pl->number)].push_back(s.str());
      }
      const auto scores = Morvet::ReadVec3s(p->client->RoomProperties(), Morvet::RoomKeys::botScores, false);
      for (std::size_t i = 0; i < scores.size(); ++i) {
        std::ostringstream s;
        s << scores[i].x << "/" << scores[i].y << "/" << scores[i].z;
        published["bot " + std::to_string(i)].push_back(s.str());
      }
    }
    // Stats: the clients' views of what is published agree within a second.
    for (auto& [who, views] : published)
      Lasting("stats " + who, std::adjacent_find(views.begin(), views.end(), std::not_equal_to<>()) != views.end(), 1,
              "clients disagree on the published stats of " + who + " for over 1 s");
  }

  void CheckRoster(Peer* p, Morvet::GameManager& gm) {
    std::set<int> have;
    for (auto& r : gm.GetPlayerList())
      if (!have.insert(r->playerID).second) Breach(p->name + ": two records with id " + std::to_string(r->playerID));
    // A participant who just entered or left may take a moment to reach the roster.
    Lasting("roster " + p->name, have != ExpectedIds(p), 1, p->name + ": the roster does not match the room");
  }

  // Reports `what` once when `bad` has held for over `seconds`.
  void Lasting(const std::string& key, bool bad, double seconds, const std::string& what, double notBefore = -1) {
    auto it = since_.find(key);
    if (!bad) {
      if (it != since_.end() && !it->second.reported) since_.erase(it);
      return;
    }
    if (it == since_.end()) {
      since_[key] = {now_, false};
    } else if (!it->second.reported && now_ - std::max(it->second.since, notBefore) > seconds) {
      it->second.reported = true;
      Breach(what);
    }
  }

  void CheckCharacters(Peer* p, Morvet::GameManager& gm) {
    std::map<int, int> live;
    for (auto& ref : gm.playerControllers) {
      Morvet::PlayerController* pc = ref.Get();
      if (!pc || !pc->started()) continue;
      const int id = pc->playerID();
      if (pc->playerInstance && pc->isBot() != pc->playerInstance->isBot)
        Breach(p->name + ": character of " + std::to_string(id) + " bound to a record of the other kind");
      if (pc->isDead) continue;
      ++live[id];
      // Still in the air: not grounded, not moving.
      Morvet::MovementController* mc = pc->movementController.Get();
      const platform::Vec2 at = pc->transform().position().xy();
      Still& s = still_[{p, &pc->gameObject()}];
      if (mc && !mc->isGrounded() && !Supported(*p, *pc) && s.since >= 0 &&
          platform::Vec2::Distance(at, s.at) < 0.01f) {
        if (now_ - s.since > 2 && !s.reported) {
          s.reported = true;
          std::ostringstream s;
          s << p->name << ": character of " << id << " still in the air for over 2 s at " << at.x << "," << at.y
            << (pc->isMine() ? " (driven here" : " (a copy") << ", gravity "
            << (mc->body() ? mc->body()->gravityScale() : -1) << ", velocity " << mc->velocity().x << ","
            << mc->velocity().y << ")";
          for (Peer* q : room_.peers)
            if (Morvet::GameManager* qg = MatchRoom::Gm(q))
              for (auto& r2 : qg->playerControllers)
                if (r2 && r2->playerID() == id && !r2->isDead)
                  s << "; on " << q->name << (r2->isMine() ? " (driver)" : "")
                    << (q->client->IsMasterClient() ? " (master)" : "") << " at " << r2->transform().position().x << ","
                    << r2->transform().position().y << " latest " << r2->latestPos.x << "," << r2->latestPos.y
                    << " pkt " << r2->currentPacketTime << " bot " << r2->isBot() << " dead " << r2->isDead;
          Breach(s.str());
        }
      } else {
        s = Still{at, now_, false};
      }
    }
    // A dead character goes a second after its death; the next comes the
    // respawn time later (and a newcomer's once its scene has loaded).
    const double respawnWindow = gm.respawnTime + 3.0;
    for (int id : ExpectedIds(p)) {
      const int n = live.count(id) ? live[id] : 0;
      if (n > 1) Breach(p->name + ": " + std::to_string(n) + " live characters of " + std::to_string(id));
      // A new master client starts a dead bot's respawn wait afresh: it
      // cannot know when its predecessor saw the death.
      Lasting("missing " + p->name + " " + std::to_string(id), n == 0, respawnWindow,
              p->name + ": no character of participant " + std::to_string(id) + " for too long", lastMasterChange_);
    }
  }

  // Something solid right under the feet (a ledge the ground probe misses
  // still holds a character up).
  static bool Supported(Peer& p, const Morvet::PlayerController& pc) {
    const auto& physics = p.context->Get<platform::PhysicsWorld>();
    const platform::Vec2 feet = pc.transform().position().xy();
    for (float dx : {-0.4f, 0.0f, 0.4f})
      for (const platform::RaycastHit& hit : physics.RaycastAll({feet.x + dx, feet.y + 0.5f}, {0, -1}, 0.8f))
        if (hit.collider && !hit.collider->isTrigger() && hit.collider->transform().root() != &pc.transform())
          return true;
    return false;
  }

  void CheckPickups(Peer* p, Morvet::GameManager&) {
    std::map<int, int> weapons, powerUps;
    for (auto* w : p->context->world().FindObjectsOfType<Morvet::WeaponPickup>())
      if (++weapons[w->spawnPoint()] == 2)
        Breach(p->name + ": two weapons at point " + std::to_string(w->spawnPoint()));
    for (auto* u : p->context->world().FindObjectsOfType<Morvet::PowerUpPickup>())
      if (++powerUps[u->spawnPoint()] == 2)
        Breach(p->name + ": two power-ups at point " + std::to_string(u->spawnPoint()));
  }

  void CheckEnd() {
    const std::vector<std::string>* first = nullptr;
    for (Peer* p : room_.peers) {
      Morvet::GameManager* gm = MatchRoom::Gm(p);
      if (!gm) continue;
      if (gm->playerRankings.empty()) Breach(p->name + ": no rankings at the end");
      if (!first) first = &gm->playerRankings;
      else if (*first != gm->playerRankings) Breach(p->name + ": other rankings than the others");
    }
  }

  struct Since {
    double since = 0;
    bool reported = false;
  };
  struct Still {
    platform::Vec2 at;
    double since = -1;
    bool reported = false;
  };

  ChurnOptions o_;
  std::mt19937_64 rng_;
  MatchRoom room_;
  ChurnFigures figures_;
  int nextName_ = 1;
  double now_ = 0;
  double lastMasterChange_ = -1;
  std::set<Peer*> departed_;
  std::map<std::string, Since> since_;
  std::map<std::pair<Peer*, platform::GameObject*>, Still> still_;
};

// `count` seeded matches from `firstSeed`, over the shipped maps in turn.
inline ChurnFigures PlayChurnMatches(std::uint64_t firstSeed, int count, int mapCount, int gameLength = 40) {
  ChurnFigures all;
  for (int i = 0; i < count; ++i) {
    ChurnOptions o;
    o.seed = firstSeed + static_cast<std::uint64_t>(i);
    o.map = static_cast<int>(o.seed % static_cast<std::uint64_t>(mapCount));
    o.gameLength = gameLength;
    all.Add(ChurnMatch(o).Play());
  }
  return all;
}

}  // namespace test
