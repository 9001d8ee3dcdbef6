// Remote calls are held to their declarations where they arrive: a call from
// a client its declaration does not allow, or with a value out of its range,
// changes nothing, is counted as bad input on every client it reaches and is
// logged once per call name and sender.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CombatRoom.h"
#include "net/Protocol.h"
#include "network/Network.h"
#include "platform/core/Log.h"
#include "sim/character/CharacterEvents.h"
#include "sim/combat/GrenadeController.h"
#include "sim/data/Emotes.h"
#include "sim/items/ItemSpawner.h"
#include "sim/items/WeaponPickup.h"

using Morvet::PlayerController;
using test::CombatRoom;
using Peer = CombatRoom::Peer;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The warnings about refused calls while it lives.
class RefusalLog {
 public:
  RefusalLog() {
    previous_ = platform::log::SetSink([this](platform::LogLevel, std::string_view line) {
      if (line.find(" refused: ") != std::string_view::npos) lines_.emplace_back(line);
    });
  }
  ~RefusalLog() { platform::log::SetSink(previous_); }
  RefusalLog(const RefusalLog&) = delete;
  RefusalLog& operator=(const RefusalLog&) = delete;

  // Lines `p` logged about `method` from participant `sender`.
  int Lines(const Peer* p, const std::string& method, int sender) const {
    const std::string tag = "[" + p->name + "] ",
                      what = "\"" + method + "\" from participant " + std::to_string(sender) + " refused";
    int n = 0;
    for (const std::string& l : lines_)
      if (l.starts_with(tag) && l.find(what) != std::string::npos) ++n;
    return n;
  }

 private:
  platform::LogSink previous_;
  std::vector<std::string> lines_;
};

std::uint64_t Refusals(Peer* p) { return p->context->Get<platform::Network>().refusals(); }

// Counts the character events each client raises.
struct EventCounts {
  int hurt = 0, emote = 0, thrown = 0;
  bool operator==(const EventCounts&) const = default;
};

// What a call on a character could change, as one client sees it.
struct Seen {
  int health = 0, shield = 0, grenades = 0;
  bool dead = false;
  std::string weapon;
  platform::Vec2 feet;
  EventCounts events;
};

class RemoteCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(r.ok);
    ann = r.room.peers[0];
    bob = r.room.peers[1];
    cat = r.room.peers[2];
    annId = r.Id(ann);
    bobId = r.Id(bob);
    catId = r.Id(cat);
    r.Place(bobId, test::kAirLeft, {test::kAirLeft.x + 1, test::kAirLeft.y, 0});
    // Wounded, so that a heal or a shield would show.
    for (Peer* p : r.room.peers) CombatRoom::Pc(p, bobId)->health = 50;
    for (Peer* p : r.room.peers) {
      auto& events = Morvet::CharacterEvents::Of(*p->context);
      EventCounts* c = &counts[p];
      events.hurt.Add([c](const Morvet::CharacterHurt&) { ++c->hurt; });
      events.emote.Add([c](const Morvet::CharacterEmote&) { ++c->emote; });
      events.grenadeThrown.Add([c](PlayerController*) { ++c->thrown; });
    }
  }

  Seen SeenOn(Peer* p, int id) {
    const PlayerController* pc = CombatRoom::Pc(p, id);
    if (!pc) return Seen{0, 0, 0, true, "", {}, counts[p]};
    return Seen{pc->health, pc->shield,         pc->curGrenadeCount,
                pc->isDead, pc->originalWeapon, pc->transform().position().xy(),
                counts[p]};
  }

  static void ExpectSame(const Seen& was, const Seen& now, const std::string& what) {
    EXPECT_EQ(now.health, was.health) << what;
    EXPECT_EQ(now.shield, was.shield) << what;
    EXPECT_EQ(now.grenades, was.grenades) << what;
    EXPECT_EQ(now.dead, was.dead) << what;
    EXPECT_EQ(now.weapon, was.weapon) << what;
    EXPECT_LT(platform::Vec2::Distance(now.feet, was.feet), 0.05f) << what;
    EXPECT_TRUE(now.events == was.events) << what;
  }

  // A map weapon other than the one bob holds.
  std::int32_t OtherWeapon() const {
    const auto& list = CombatRoom::Gm(ann)->getActiveMap()->spawnableWeapons;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] != CombatRoom::Pc(ann, bobId)->originalWeapon) return static_cast<std::int32_t>(i);
    return -1;
  }

  std::int32_t PowerUp(const std::string& id) const {
    const auto& list = CombatRoom::Gm(ann)->getActiveMap()->spawnablePowerUps;
    return static_cast<std::int32_t>(std::find(list.begin(), list.end(), id) - list.begin());
  }

  // `from`'s client sends `method` with `args` on bob's character, to every client.
  static void Send(Peer* from, int onId, const std::string& method, const net::Values& args) {
    CombatRoom::Pc(from, onId)->view()->Rpc(method, net::Target::AllViaServer, args);
  }

  CombatRoom r{3, 1};
  Peer *ann = nullptr, *bob = nullptr, *cat = nullptr;
  int annId = 0, bobId = 0, catId = 0;
  const int bot = 4;  // bot index 0 + room size 4
  std::map<Peer*, EventCounts> counts;
  RefusalLog log;
};

TEST_F(RemoteCallTest, CallsFromTheWrongSenderOrOutOfRangeChangeNothingAndAreCountedAndLoggedOnce) {
  const int most = Morvet::LargestDamage(Morvet::CombatCatalog::Of(*ann->context));
  const auto& map = *CombatRoom::Gm(ann)->getActiveMap();
  const auto weapons = static_cast<std::int32_t>(map.spawnableWeapons.size());
  const auto weaponPoints = static_cast<std::int32_t>(map.weaponSpawnPoints.size());
  const auto powerUps = static_cast<std::int32_t>(map.spawnablePowerUps.size());
  const net::Vec3 aim{test::kAirRight.x, test::kAirRight.y, 0};
  const net::Vec2 away{test::kAirRight.x, test::kAirRight.y}, still{0, 0};
  struct Case {
    const char* what;
    Peer* from;
    std::string method;
    net::Values args;
  };
  const Case cases[] = {
      // Not the sender the call declares.
      {"a shot for another client's character", cat, "Shoot", {aim, away, still}},
      {"a throw for another client's character", cat, "ThrowGrenade", {}},
      {"a hit in someone else's name", cat, "Hurt", {std::int32_t{annId}, std::int32_t{5}, false}},
      {"a hit in a bot's name from a client that is not the master",
       cat,
       "Hurt",
       {std::int32_t{bot}, std::int32_t{5}, false}},
      {"a health report for another client's character", cat, "UpdateOthers", {std::int32_t{100}, std::int32_t{0}}},
      {"a dead-zone fall of another client's character", cat, "TriggerDeadZone", {away}},
      {"an emote for another client's character", cat, "Emote", {std::int32_t{1}}},
      {"a weapon handed over by a client that is not the master", bob, "GrabWeapon", {OtherWeapon(), std::int32_t{-1}}},
      {"a power-up handed over by a client that is not the master",
       bob,
       "ReceivePowerUp",
       {PowerUp("shield_pack"), std::int32_t{-1}}},
      // The right sender, a value out of range.
      {"a negative damage", ann, "Hurt", {std::int32_t{annId}, std::int32_t{-1}, false}},
      {"a damage above any the combat data deals", ann, "Hurt", {std::int32_t{annId}, std::int32_t{most + 1}, false}},
      {"a weapon code that names no weapon", ann, "Hurt", {std::int32_t{annId}, std::int32_t{999}, true}},
      {"a hit in the name of a person by an id the match does not know",
       ann,
       "Hurt",
       {std::int32_t{-annId}, std::int32_t{10}, false}},
      {"a shot from a position that is not a number", bob, "Shoot", {aim, net::Vec2{kNaN, 0}, still}},
      {"a shot at an infinite aim", bob, "Shoot", {net::Vec3{kInf, 0, 0}, away, still}},
      {"a dead-zone fall at no number", bob, "TriggerDeadZone", {net::Vec2{0, kNaN}}},
      {"a shield above full", bob, "UpdateOthers", {std::int32_t{50}, std::int32_t{500}}},
      {"a negative shield", bob, "UpdateOthers", {std::int32_t{50}, std::int32_t{-1}}},
      {"a health above any body's full health", bob, "UpdateOthers", {std::int32_t{1000}, std::int32_t{0}}},
      {"an emote past the list", bob, "Emote", {static_cast<std::int32_t>(Morvet::kEmoteNames.size())}},
      {"a negative emote", bob, "Emote", {std::int32_t{-1}}},
      {"a weapon past the map's list", ann, "GrabWeapon", {weapons, std::int32_t{-1}}},
      {"a weapon spawn point the map lacks", ann, "GrabWeapon", {std::int32_t{0}, weaponPoints}},
      {"a power-up past the map's list", ann, "ReceivePowerUp", {powerUps, std::int32_t{-1}}},
      {"an emote of the wrong type", bob, "Emote", {1.0f}},
  };
  for (const Case& c : cases) {
    std::map<Peer*, Seen> was;
    std::map<Peer*, std::uint64_t> refusals;
    for (Peer* p : r.room.peers) {
      // Nothing here kills, unless a call got through.
      ASSERT_NE(CombatRoom::Pc(p, bobId), nullptr) << "before " << c.what;
      was[p] = SeenOn(p, bobId);
      refusals[p] = Refusals(p);
    }
    // A small flood of the same call.
    for (int i = 0; i < 3; ++i) Send(c.from, bobId, c.method, c.args);
    r.room.h.Step(4);
    const int sender = r.Number(c.from);
    for (Peer* p : r.room.peers) {
      const std::string where = std::string(c.what) + " on " + p->name;
      ExpectSame(was[p], SeenOn(p, bobId), where);
      EXPECT_EQ(Refusals(p) - refusals[p], 3u) << where;
      EXPECT_EQ(log.Lines(p, c.method, sender), 1) << where;
    }
  }
}

TEST_F(RemoteCallTest, TheDeclaredSenderWithValuesInRangeIsAccepted) {
  const int most = Morvet::LargestDamage(Morvet::CombatCatalog::Of(*ann->context));
  std::map<Peer*, std::uint64_t> refusals;
  for (Peer* p : r.room.peers) refusals[p] = Refusals(p);
  const std::int32_t other = OtherWeapon();
  ASSERT_GE(other, 0);
  const std::string otherId = CombatRoom::Gm(ann)->getActiveMap()->spawnableWeapons[static_cast<std::size_t>(other)];
  Send(bob, bobId, "UpdateOthers", {std::int32_t{50}, std::int32_t{10}});
  Send(bob, bobId, "Emote", {static_cast<std::int32_t>(Morvet::kEmoteNames.size() - 1)});
  r.room.h.Step(4);
  Send(ann, bobId, "Hurt", {std::int32_t{annId}, std::int32_t{0}, false});  // the range is inclusive
  Send(ann, bobId, "Hurt", {std::int32_t{annId}, std::int32_t{20}, false});
  Send(ann, bobId, "Hurt", {std::int32_t{bot}, std::int32_t{5}, false});  // the master client for its bot
  Send(ann, bobId, "GrabWeapon", {other, std::int32_t{-1}});
  r.room.h.Step(4);
  for (Peer* p : r.room.peers) {
    const PlayerController* pc = CombatRoom::Pc(p, bobId);
    ASSERT_NE(pc, nullptr) << p->name;
    EXPECT_EQ(pc->shield, 0) << p->name;  // 10 took the first 10 of the 20
    EXPECT_EQ(pc->health, 35) << p->name;
    EXPECT_EQ(counts[p].hurt, 3) << p->name;
    EXPECT_EQ(counts[p].emote, 1) << p->name;
    EXPECT_EQ(pc->originalWeapon, otherId) << p->name;
    EXPECT_EQ(Refusals(p), refusals[p]) << p->name;
  }
  // The largest damage the data allows is a hit like any other.
  Send(ann, bobId, "Hurt", {std::int32_t{annId}, std::int32_t{most}, false});
  r.room.h.Step(4);
  for (Peer* p : r.room.peers) EXPECT_EQ(CombatRoom::Pc(p, bobId), nullptr) << "killed on " << p->name;
}

TEST_F(RemoteCallTest, AfterTheMasterLeavesTheNewMasterSpeaksForTheBotAndHandsOutItems) {
  r.room.Leave(*ann);
  ASSERT_TRUE(r.RunUntil([&] { return bob->client->IsMasterClient(); }, 3));
  r.room.h.Step(3);
  const std::uint64_t before = Refusals(cat);
  Send(cat, catId, "Hurt", {std::int32_t{bot}, std::int32_t{10}, false});  // cat is not the master
  r.room.h.Step(4);
  EXPECT_EQ(Refusals(cat) - before, 1u);
  EXPECT_EQ(CombatRoom::Pc(cat, catId)->health, CombatRoom::Pc(cat, catId)->characterData()->maxHealth);
  Send(bob, catId, "Hurt", {std::int32_t{bot}, std::int32_t{10}, false});
  const std::int32_t weapon = 0;
  Send(bob, catId, "GrabWeapon", {weapon, std::int32_t{-1}});
  r.room.h.Step(4);
  EXPECT_EQ(Refusals(cat) - before, 1u);
  const std::string& id = CombatRoom::Gm(bob)->getActiveMap()->spawnableWeapons[0];
  for (Peer* p : r.room.peers) {
    PlayerController* copy = CombatRoom::Pc(p, catId);
    EXPECT_EQ(copy->health, copy->characterData()->maxHealth - 10) << p->name;
    EXPECT_EQ(copy->originalWeapon, id) << p->name;
  }
}

// The reported faults: another client exploded someone's grenade early, and
// a hit of -500 raised a shield to 500 of 100 on every client.
TEST_F(RemoteCallTest, AnotherClientCannotExplodeSomeonesGrenadeOrTakeAPickupAway) {
  PlayerController* annHere = CombatRoom::Pc(ann, annId);
  annHere->curGrenadeCount = 1;
  annHere->OwnerThrowGrenade();
  ASSERT_TRUE(
      r.RunUntil([&] { return !cat->context->world().FindObjectsOfType<Morvet::GrenadeController>().empty(); }, 1));
  auto* grenadeOnCat = cat->context->world().FindObjectsOfType<Morvet::GrenadeController>().front();
  const std::uint64_t before = Refusals(bob);
  grenadeOnCat->GetComponent<platform::NetworkView>()->Rpc("Explode", net::Target::AllViaServer);
  grenadeOnCat->GetComponent<platform::NetworkView>()->Rpc("CollisionSound", net::Target::AllViaServer);
  r.room.h.Step(4);
  for (Peer* p : r.room.peers) {
    auto grenades = p->context->world().FindObjectsOfType<Morvet::GrenadeController>();
    ASSERT_EQ(grenades.size(), 1u) << p->name;
    EXPECT_FALSE(grenades.front()->exploded()) << p->name;
  }
  EXPECT_EQ(Refusals(bob) - before, 2u);
  // Its owner's explosion comes at its time.
  r.RunFor(2.5);
  for (Peer* p : r.room.peers)
    EXPECT_TRUE(p->context->world().FindObjectsOfType<Morvet::GrenadeController>().empty()) << p->name;

  // A pickup's "Picked" comes from the master client alone.
  auto pickups = cat->context->world().FindObjectsOfType<Morvet::WeaponPickup>();
  ASSERT_FALSE(pickups.empty());
  const int point = pickups.front()->spawnPoint();
  std::map<Peer*, double> next;
  for (Peer* p : r.room.peers) next[p] = CombatRoom::Gm(p)->itemSpawner->nextWeaponSpawnIn[point];
  pickups.front()->GetComponent<platform::NetworkView>()->Rpc("Picked", net::Target::AllViaServer);
  r.room.h.Step(4);
  for (Peer* p : r.room.peers) EXPECT_EQ(CombatRoom::Gm(p)->itemSpawner->nextWeaponSpawnIn[point], next[p]) << p->name;
}

TEST_F(RemoteCallTest, ANegativeHitRaisesNoShield) {
  for (Peer* p : r.room.peers) CombatRoom::Pc(p, bobId)->shield = 0;
  CombatRoom::Pc(ann, bobId)->ApplyDamage(annId, -500, false);
  r.room.h.Step(4);
  for (Peer* p : r.room.peers) {
    EXPECT_EQ(CombatRoom::Pc(p, bobId)->shield, 0) << p->name;
    EXPECT_EQ(CombatRoom::Pc(p, bobId)->health, 50) << p->name;
    EXPECT_EQ(log.Lines(p, "Hurt", annId), 1) << p->name;
  }
}

}  // namespace
