// In a refereed room a player's hit is a claim the referee judges before any
// screen shows it: one the attacker's weapon, strike or grenade cannot deal
// changes no health anywhere and is counted against its sender; one it can
// deal reaches every client; past the match's threshold the claimant is
// removed from the room with the reason.
#include <gtest/gtest.h>

#include <algorithm>

#include "network/Network.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "sim/character/CharacterBlueprint.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/CombatEvents.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/data/CharacterData.h"
#include "sim/data/CombatData.h"
#include "sim/map/GameMap.h"
#include "sim/match/CallChecks.h"
#include "sim/match/ClaimJudge.h"
#include "sim/match/HitReach.h"
#include "sim/match/MatchRoom.h"
#include "sim/match/RemoteCalls.h"

namespace {

using test::MatchRoom;

class RefereedMatch : public testing::Test {
 protected:
  using Peer = MatchRoom::Peer;

  RefereedMatch() : room(2, 60, Options()) {}
  static test::HarnessOptions Options() {
    test::HarnessOptions o = MatchRoom::Fast();
    o.referees = true;
    return o;
  }
  static void Rules(Peer& p) {
    auto& s = p.context->Get<platform::Settings>();
    s.Set("match.invulnerabilityDuration", "0");
    s.Set("match.maxRefusedClaims", "3");
    s.Set("match.judgePlaces", "true");
  }

  void SetUp() override {
    room.onClientMade = Rules;
    ann = &room.Join("ann");
    ASSERT_EQ(room.h.refereeRequests(), std::vector<std::string>{"room"});
    ref = &room.h.AddInProcess("referee");
    test::PrepareGameClient(*ref->context, 60);
    Rules(*ref);
    ref->client->Connect("0.1", "referee", "");
    ASSERT_TRUE(room.h.RunUntil([&] { return ref->client->IsConnectedAndReady(); }));
    ref->client->JoinRoom("room");
    ASSERT_TRUE(room.h.RunUntil([&] { return ref->client->InRoom(); }));
    bob = &room.Join("bob");
    ASSERT_TRUE(ref->context->Get<platform::Network>().LoadLevel("Game"));
    ASSERT_TRUE(
        room.RunUntil([&] { return room.AllStarted() && MatchRoom::Gm(ref) && MatchRoom::Gm(ref)->gameStarted; }, 15));
    room.RunFor(0.5);
    annId = MatchRoom::Gm(ann)->HumanId(ann->client->LocalNumber());
    bobId = MatchRoom::Gm(ann)->HumanId(bob->client->LocalNumber());
    StandInSight();
  }

  // Ann's character stands at a spawn point clear of the map's fixtures (a
  // portal would take her away) and bob's behind her (her shots fly the way
  // she faces), in her line of sight: their clients move them there while
  // the referee forgets their tracks, so that it takes the moves for fresh
  // starts rather than teleports.
  void StandInSight() {
    Morvet::PlayerController* her = Pc(ann, annId);
    Morvet::PlayerController* him = Pc(bob, bobId);
    ASSERT_TRUE(her && him);
    const auto& physics = ann->context->Get<platform::PhysicsWorld>();
    Morvet::GameMap* map = MatchRoom::Gm(ann)->getActiveMap();
    const platform::Transform* solids = &map->ground->transform();
    auto free = [&](platform::Vec2 feet) {
      const platform::Vec2 middle = feet + platform::Vec2{0, Morvet::kCharacterBodySize.y / 2 + 0.05f};
      for (platform::Collider* c : physics.OverlapBoxAll(middle, Morvet::kCharacterBodySize * 2.0f))
        if (!c->gameObject().GetComponentInParent<Morvet::PlayerController>()) return false;
      return true;
    };
    std::optional<std::pair<platform::Vec2, platform::Vec2>> spots;
    const float behind = her->transform().localScale.x < 0 ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < map->playerSpawnPoints.size() && !spots; ++i) {
      const platform::Vec2 at = map->PlayerSpawnPosition(static_cast<int>(i)).xy();
      if (!free(at)) continue;
      for (float d : {1.5f, 2.5f, 3.5f})
        if (const platform::Vec2 p{at.x + behind * d, at.y}; free(p) && Morvet::ClearLine(physics, solids, at, p)) {
          spots = std::pair{at, p};
          break;
        }
    }
    ASSERT_TRUE(spots) << "no spawn point with room beside it";
    Place(spots->first, spots->second);
  }

  // Ann's and bob's clients move their characters to `hers` and `his` while
  // the referee forgets their tracks, so that it takes the moves for fresh
  // starts rather than teleports.
  void Place(platform::Vec2 hers, platform::Vec2 his) {
    Pc(ann, annId)->Teleport({hers.x, hers.y, 0});
    Pc(bob, bobId)->Teleport({his.x, his.y, 0});
    int frames = 0;
    room.RunUntil(
        [&] {
          for (int id : {annId, bobId})
            if (Morvet::PlayerController* seen = Pc(ref, id)) seen->motion = {}, seen->shown = {};
          return ++frames > 60;
        },
        2);
    room.RunFor(0.3);
  }

  static Morvet::PlayerController* Pc(Peer* seenBy, int id) {
    Morvet::GameManager* gm = MatchRoom::Gm(seenBy);
    if (!gm) return nullptr;
    for (auto& r : gm->playerControllers)
      if (Morvet::PlayerController* pc = r.Get(); pc && pc->playerID() == id && !pc->isDead) return pc;
    return nullptr;
  }
  // Health of participant `id` on ann's, bob's and the referee's client.
  std::vector<int> Healths(int id) {
    std::vector<int> out;
    for (Peer* p : {ann, bob, ref}) {
      Morvet::PlayerController* pc = Pc(p, id);
      out.push_back(pc ? pc->health : -999);
    }
    return out;
  }
  int Refusals() { return ref->context->Get<Morvet::ClaimLedger>().RefusalsOf(ann->client->LocalNumber()); }
  // Ann's character fires `shots` shots into the sky, away from bob.
  void Fire(int shots) {
    Morvet::PlayerController* own = Pc(ann, annId);
    ASSERT_NE(own, nullptr);
    const platform::Vec2 at = own->transform().position().xy();
    for (int i = 0; i < shots; ++i)
      Morvet::calls::Shoot.Send(*own->view(), net::Target::All, net::Vec3{at.x + 30, at.y + 30, 0},
                                net::Vec2{at.x, at.y}, net::Vec2{0, 0});
    room.RunFor(0.3);
  }
  // Ann's client claims a hit on bob.
  void Claim(int value, bool weaponCode) {
    Morvet::PlayerController* victim = Pc(ann, bobId);
    ASSERT_NE(victim, nullptr);
    victim->ApplyDamage(annId, value, weaponCode);
    room.RunFor(0.3);
  }

  MatchRoom room;
  Peer *ann = nullptr, *bob = nullptr, *ref = nullptr;
  int annId = 0, bobId = 0;
};

TEST_F(RefereedMatch, TheRefereeRunsTheMatchAndNoPlayerIsMaster) {
  EXPECT_TRUE(ref->client->IsMasterClient());
  EXPECT_FALSE(ann->client->IsMasterClient());
  EXPECT_FALSE(bob->client->IsMasterClient());
  EXPECT_EQ(MatchRoom::Gm(ref)->ourPlayer.Get(), nullptr) << "the referee has no character";
  EXPECT_EQ(MatchRoom::Gm(ann)->GetPlayerList().size(), 2u) << "the referee is on no board";
  EXPECT_EQ(MatchRoom::Gm(ref)->GetPlayerList().size(), 2u);
}

TEST_F(RefereedMatch, AHitTheAttackerCannotDealChangesNoScreenAndIsCounted) {
  const Morvet::Weapon* held = Pc(ref, annId)->curWeapon.Get();
  ASSERT_NE(held, nullptr);
  const auto& combat = Morvet::CombatCatalog::Of(*ref->context);
  const int full = Pc(bob, bobId)->health;
  // A damage above the held weapon's, the strike's and (with no grenade
  // thrown) the grenade's, though within what the combat data deals at all.
  const int forged = held->stats.damage + 1 == combat.melee.damage ? held->stats.damage + 2 : held->stats.damage + 1;
  ASSERT_LE(forged, Morvet::LargestDamage(combat));
  // A weapon code of a starting weapon ann's character does not hold.
  int otherCode = 0;
  const auto& bodies = Pc(ref, annId)->characters;
  for (std::size_t k = 0; k < bodies.size(); ++k) {
    const Morvet::WeaponData* w = Morvet::ResolveWeaponCode(*Pc(ref, bobId), -static_cast<int>(k) - 1);
    if (w && w->id != held->weaponId()) otherCode = -static_cast<int>(k) - 1;
  }
  ASSERT_NE(otherCode, 0) << "every body starts with " << held->weaponId();
  // Ann's client learns which of its claims the referee confirmed.
  std::vector<int> claimed, confirmed;
  auto& annCombat = Morvet::CombatEvents::Of(*ann->context);
  const auto onClaim = annCombat.hitClaimed.Add([&](int attacker) { claimed.push_back(attacker); });
  const auto onConfirm = annCombat.hitConfirmed.Add([&](int attacker) { confirmed.push_back(attacker); });
  Claim(forged, false);
  EXPECT_EQ(Healths(bobId), std::vector<int>(3, full));
  EXPECT_EQ(Refusals(), 1);
  Claim(otherCode, true);
  EXPECT_EQ(Healths(bobId), std::vector<int>(3, full));
  EXPECT_EQ(Refusals(), 2);
  // The held weapon's hit with no shot behind it is none either.
  const int code =
      Morvet::WeaponCodeFor(MatchRoom::Gm(ann)->getActiveMap(), held->weaponId(), Pc(ann, annId)->curCharacterID);
  Claim(code, true);
  EXPECT_EQ(Healths(bobId), std::vector<int>(3, full));
  EXPECT_EQ(Refusals(), 3);
  // After a shot, the held weapon's hit by its code is confirmed on every screen.
  Fire(1);
  Claim(code, true);
  EXPECT_EQ(Healths(bobId), std::vector<int>(3, full - held->stats.damage));
  EXPECT_EQ(claimed, std::vector<int>(4, annId));
  EXPECT_EQ(confirmed, std::vector<int>{annId});
  annCombat.hitClaimed.Remove(onClaim);
  annCombat.hitConfirmed.Remove(onConfirm);
  // So is the strike's damage after a strike (which may hit bob on its own
  // too, where he stands near), the same on every screen.
  Morvet::PlayerController* own = Pc(ann, annId);
  ASSERT_NE(own, nullptr);
  Morvet::calls::MeleeAttack.Send(*own->view(), net::Target::All);
  room.RunFor(0.3);
  Claim(combat.melee.damage, false);
  const std::vector<int> struck = Healths(bobId);
  EXPECT_EQ(struck, std::vector<int>(3, struck[2]));
  EXPECT_LE(struck[2], full - held->stats.damage - combat.melee.damage);
  EXPECT_EQ(Refusals(), 3);
  EXPECT_TRUE(ann->client->InRoom());
}

TEST_F(RefereedMatch, MoreHitsThanTheWeaponFiresAreRefused) {
  const Morvet::Weapon* held = Pc(ref, annId)->curWeapon.Get();
  ASSERT_NE(held, nullptr);
  const int full = Pc(bob, bobId)->health;
  const int code =
      Morvet::WeaponCodeFor(MatchRoom::Gm(ann)->getActiveMap(), held->weaponId(), Pc(ann, annId)->curCharacterID);
  // Seven hits at once: the weapon has fired at most four shots' worth (and
  // three refusals stay within this match's threshold).
  const int perShot = std::max(1, held->stats.numberOfProjectilesPerShot);
  ASSERT_LT(4 * perShot, 7);
  Fire(4);
  Morvet::PlayerController* victim = Pc(ann, bobId);
  ASSERT_NE(victim, nullptr);
  for (int i = 0; i < 7; ++i) victim->ApplyDamage(annId, code, true);
  room.RunFor(0.3);
  EXPECT_EQ(Refusals(), 7 - 4 * perShot);
  const int left = full - 4 * perShot * held->stats.damage;
  if (left > 0) {
    EXPECT_EQ(Healths(bobId), std::vector<int>(3, left));
  }
}

TEST_F(RefereedMatch, AStrikesOrExplosionsDamageWithNothingBehindItIsRefused) {
  const int full = Pc(bob, bobId)->health;
  Claim(Morvet::CombatCatalog::Of(*ref->context).melee.damage, false);
  Claim(Pc(ref, annId)->curWeapon->stats.damage, false);
  EXPECT_EQ(Refusals(), 2);
  EXPECT_EQ(Healths(bobId), std::vector<int>(3, full));
}

TEST_F(RefereedMatch, AnExplosionLandingAfterItsShooterLostTheWeaponStands) {
  const Morvet::Weapon* held = Pc(ref, annId)->curWeapon.Get();
  ASSERT_NE(held, nullptr);
  const int damage = held->stats.damage, full = Pc(bob, bobId)->health;
  Fire(1);
  // The shooter dies (or swaps) while its shot flies: the referee's copy holds nothing now.
  Pc(ref, annId)->DisarmItem();
  ASSERT_EQ(Pc(ref, annId)->curWeapon.Get(), nullptr);
  Claim(damage, false);
  EXPECT_EQ(Refusals(), 0);
  EXPECT_EQ(Healths(bobId), std::vector<int>(3, full - damage));
}

TEST_F(RefereedMatch, AShotWithoutAmmoIsRefusedAndBacksNoHit) {
  Morvet::Weapon* held = Pc(ref, annId)->curWeapon.Get();
  ASSERT_NE(held, nullptr);
  const int full = Pc(bob, bobId)->health;
  held->curAmmo = 0;  // as the referee counted ann's shots
  Fire(1);
  EXPECT_EQ(Refusals(), 1);
  Claim(Morvet::WeaponCodeFor(MatchRoom::Gm(ann)->getActiveMap(), held->weaponId(), Pc(ann, annId)->curCharacterID),
        true);
  EXPECT_EQ(Refusals(), 2);
  EXPECT_EQ(Healths(bobId), std::vector<int>(3, full));
}

TEST_F(RefereedMatch, AClaimInAnothersNameIsRefusedWhereItArrives) {
  const int full = Pc(bob, bobId)->health;
  // Ann's client claims bob hurt himself with the strike.
  Morvet::PlayerController* victim = Pc(ann, bobId);
  ASSERT_NE(victim, nullptr);
  const std::uint64_t before = ref->context->Get<platform::Network>().refusals();
  victim->ApplyDamage(bobId, Morvet::CombatCatalog::Of(*ann->context).melee.damage, false);
  room.RunFor(0.3);
  EXPECT_EQ(Healths(bobId), std::vector<int>(3, full));
  EXPECT_EQ(ref->context->Get<platform::Network>().refusals(), before + 1);
}

TEST_F(RefereedMatch, AHitOutOfSightIsRefused) {
  const int full = Pc(bob, bobId)->health;
  // Two spawn points with the ground between them, ann at one, bob at the other.
  const auto& physics = ref->context->Get<platform::PhysicsWorld>();
  Morvet::GameMap* map = MatchRoom::Gm(ref)->getActiveMap();
  const platform::Transform* solids = &map->ground->transform();
  const platform::Vec2 middle{0, Morvet::kCharacterBodySize.y / 2};
  std::optional<std::pair<platform::Vec2, platform::Vec2>> spots;
  const int n = static_cast<int>(map->playerSpawnPoints.size());
  for (int i = 0; i < n && !spots; ++i)
    for (int j = 0; j < n && !spots; ++j) {
      const platform::Vec2 a = map->PlayerSpawnPosition(i).xy(), b = map->PlayerSpawnPosition(j).xy();
      bool hidden = true;
      for (float up : {0.15f, 0.65f, 1.15f})
        hidden = hidden && !Morvet::ClearLine(physics, solids, a + middle, b + platform::Vec2{0, up});
      if (i != j && hidden) spots = std::pair{a, b};
    }
  ASSERT_TRUE(spots) << "no two spawn points out of each other's sight";
  Place(spots->first, spots->second);
  room.RunFor(1.5);  // the rewind no longer reaches where they stood before
  Morvet::PlayerController* own = Pc(ann, annId);
  Fire(1);
  Claim(Morvet::WeaponCodeFor(map, own->curWeapon->weaponId(), own->curCharacterID), true);
  EXPECT_EQ(Refusals(), 1);
  EXPECT_EQ(Healths(bobId), std::vector<int>(3, full));
}

TEST_F(RefereedMatch, AnImpossibleMoveIsRefusedAndPutBackOnEveryScreen) {
  Morvet::PlayerController* own = Pc(ann, annId);
  const platform::Vec2 was = own->transform().position().xy();
  // The referee has her track (her client repeats her position now and then).
  ASSERT_TRUE(room.RunUntil([&] { return !Pc(ref, annId)->motion.empty(); }, 3));
  // A shot that says she stands 30 units away: refused, and backs no hit.
  Morvet::calls::Shoot.Send(*own->view(), net::Target::All, net::Vec3{was.x, was.y + 30, 0},
                            net::Vec2{was.x + 30, was.y + 30}, net::Vec2{0, 0});
  room.RunFor(0.5);
  EXPECT_EQ(Refusals(), 1);
  EXPECT_FALSE(ref->context->Get<Morvet::ClaimLedger>().ShotWithin(annId, Morvet::RefereeClock(*ref->context), 3));
  // Her client moves her 30 units at once: refused, counted once however
  // many records say so, and she is back where she was on every screen,
  // her own included.
  room.RunFor(1.2);
  own->Teleport({was.x + 30, was.y, 0});
  room.RunFor(1.0);
  EXPECT_EQ(Refusals(), 2);
  for (Peer* p : {ann, bob, ref}) {
    SCOPED_TRACE(p->name);
    EXPECT_LT(platform::Vec2::Distance(Pc(p, annId)->transform().position().xy(), was), 1.5f);
  }
  // Walking on from there stands.
  own->Teleport({was.x + 0.3f, was.y, 0});
  room.RunFor(0.5);
  EXPECT_EQ(Refusals(), 2);
}

TEST_F(RefereedMatch, ForgedKillsAreTakenBackOnEveryBoard) {
  ann->client->SetLocalPlayerProperties({{"kills", std::int32_t{99}}, {"otherScore", std::int32_t{500}}});
  room.RunFor(0.5);
  for (Peer* p : {ann, bob, ref}) {
    SCOPED_TRACE(p->name);
    const net::Player* shown = p->client->FindPlayer(ann->client->LocalNumber());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->props.at("kills"), net::Value(std::int32_t{0}));
    EXPECT_EQ(shown->props.at("otherScore"), net::Value(std::int32_t{0}));
  }
  EXPECT_EQ(MatchRoom::Gm(bob)->GetPlayerInstance(annId)->kills, 0);
  EXPECT_EQ(Refusals(), 1);
}

TEST_F(RefereedMatch, PastTheThresholdTheClaimantIsRemovedWithTheReason) {
  const int full = Pc(bob, bobId)->health;
  const int forged = Morvet::LargestDamage(Morvet::CombatCatalog::Of(*ref->context));
  for (int i = 0; i < 3; ++i) Claim(forged, false);
  EXPECT_TRUE(ann->client->InRoom()) << "three refusals are within the threshold";
  Claim(forged, false);
  ASSERT_TRUE(room.RunUntil([&] { return !ann->client->InRoom(); }, 2));
  EXPECT_TRUE(ann->log.Saw("kicked"));
  EXPECT_NE(ann->client->LeaveMessage().find("referee"), std::string::npos) << ann->client->LeaveMessage();
  EXPECT_TRUE(bob->client->InRoom());
  ASSERT_NE(Pc(bob, bobId), nullptr);
  EXPECT_EQ(Pc(bob, bobId)->health, full);
}

}  // namespace
