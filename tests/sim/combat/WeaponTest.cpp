// Fire control, shot layout, explosions and the pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "CombatRoom.h"
#include "net/Protocol.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "sim/data/CombatData.h"
#include "sim/map/GameMapData.h"

using Morvet::PlayerController;
using test::CombatRoom;

namespace {

// Gives participant `id` the map weapon `index`, as a taken pickup does.
void Grab(CombatRoom& r, int id, int index) {
  // The call is sent from the master client's copy of the character, and comes back to every
  // client through the server. The weapon is therefore in hand only after the frames stepped
  // below.
  CombatRoom::Pc(r.master(), id)
      ->view()
      ->Rpc("GrabWeapon", net::Target::AllViaServer, {std::int32_t{index}, std::int32_t{-1}});
  r.room.h.Step(4);
}

TEST(WeaponTest, ProjectilesOfAShotSitAtTheCentresOfEqualSlicesOfTheSpread) {
  EXPECT_FLOAT_EQ(Morvet::Weapon::SpreadOffset(0, 1, 25), 0);
  // The spread reaches 10 degrees to either side, 20 in total. Three slices are 6.667 wide each,
  // so their centres lie at -6.667, 0 and 6.667. A single projectile has one slice and flies
  // straight.
  EXPECT_NEAR(Morvet::Weapon::SpreadOffset(0, 3, 10), -6.6667f, 1e-3);
  EXPECT_NEAR(Morvet::Weapon::SpreadOffset(1, 3, 10), 0, 1e-5);
  EXPECT_NEAR(Morvet::Weapon::SpreadOffset(2, 3, 10), 6.6667f, 1e-3);
}

TEST(WeaponTest, TheShotgunFansItsPelletsTheSameWayOnEveryClient) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann);
  // Aiming level to the right keeps the pellets' angles around zero, so they can be sorted and
  // averaged without wrapping past a full turn.
  r.Place(annId, test::kAirLeft, {40, test::kAirLeft.y + 0.62f, 0});
  Grab(r, annId, 4);
  ASSERT_EQ(CombatRoom::Pc(ann, annId)->curWeapon->weaponId(), "shotgun");
  int frames = 0;
  // The trigger callback is true for its first query only, so exactly one shot is fired. The
  // counter is captured by reference and has to outlive the frames stepped below.
  CombatRoom::Trigger(ann, [&] { return frames++ == 0; });
  r.room.h.Step(4);
  for (auto* p : r.room.peers) {
    std::vector<float> angles;
    for (auto& obj : CombatRoom::Gm(p)->pooler->FindPool("Pellet")->pooledObjects)
      if (obj && obj->activeSelf()) angles.push_back(obj->transform().rotation());
    ASSERT_EQ(angles.size(), 6u) << p->name;
    // The pool's order says nothing about angles, so they are sorted before neighbours are
    // compared. Six pellets 4 degrees apart span 20 degrees.
    std::sort(angles.begin(), angles.end());
    for (std::size_t i = 1; i < angles.size(); ++i) EXPECT_NEAR(angles[i] - angles[i - 1], 4.0f, 0.01f) << p->name;
    EXPECT_NEAR((angles.front() + angles.back()) / 2, 0, 0.5f) << p->name;  // centred on the aim
  }
}

TEST(WeaponTest, AHeldTriggerFiresAtTheRateRoundedUpToWholeFrames) {
  CombatRoom r(2);
  ASSERT_TRUE(r.ok);
  auto* ann = r.room.peers[0];
  const int annId = r.Number(ann);
  r.Place(annId, test::kAirLeft, {40, test::kAirLeft.y + 0.62f, 0});
  PlayerController* pc = CombatRoom::Pc(ann, annId);
  bool held = true;
  CombatRoom::Trigger(ann, [&] { return held; });
  // Pistol, 4 shots a second at 30 frames a second: the gauge fills in 8
  // frames, the first press fires at once.
  r.room.h.Step(60);
  held = false;
  // The two extra frames let bob's copy of the weapon catch up before both ammo counts are
  // compared.
  r.room.h.Step(2);
  EXPECT_EQ(pc->curWeapon->curAmmo, 19 - 8);
  EXPECT_EQ(CombatRoom::Pc(r.room.peers[1], annId)->curWeapon->curAmmo, 19 - 8);
}

TEST(WeaponTest, ExplosionDamageFallsOffWithHalvesToEven) {
  struct Case {
    float dist, radius;
    int base, expected;
  };
  // The damage is (1 - dist / radius) * base, and zero from the radius outwards, where the formula
  // would turn negative. For example, 0.5 of 2 leaves three quarters of 120, which is 90.
  const Case cases[] = {
      {0, 2, 120, 120},   {2, 2, 120, 0}, {3, 2, 120, 0}, {1, 2, 25, 12},  // 12.5 -> 12
      {1, 2, 27, 14},                                                      // 13.5 -> 14
      {0.5f, 2, 120, 90},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Morvet::Projectile::ExplosionDamage(c.dist, c.radius, c.base), c.expected) << c.dist << "/" << c.base;
}

TEST(WeaponTest, ARocketHurtsItsShooterOnlyWhenHurtingSelfIsAllowed) {
  for (bool allow : {false, true}) {
    // Each setting gets a fresh room, so damage, ammo and positions from the first pass cannot
    // leak into the second.
    CombatRoom r(2);
    ASSERT_TRUE(r.ok);
    auto* ann = r.room.peers[0];
    const int annId = r.Number(ann), bobId = r.Number(r.room.peers[1]);
    // Every client holds its own copy of this rule, so it is set on all of them before the shot.
    for (auto* p : r.room.peers) CombatRoom::Gm(p)->allowHurtingSelf = allow;
    // Bob stands 1.8 to the right, in the line of fire, close enough for the blast around him to
    // reach the shooter as well.
    r.Place(bobId, {test::kAirLeft.x + 1.8f, test::kAirLeft.y}, {0, 33, 0});
    r.Place(annId, test::kAirLeft, {40, test::kAirLeft.y + 0.62f, 0});
    Grab(r, annId, 3);
    for (auto* p : r.room.peers)
      for (int id : {annId, bobId}) CombatRoom::Pc(p, id)->health = 1000;  // nobody dies of it
    int frames = 0;
    CombatRoom::Trigger(ann, [&] { return frames++ == 0; });
    r.RunFor(1);
    const auto bob = r.Healths(bobId), self = r.Healths(annId);
    EXPECT_EQ(bob[0], bob[1]);
    EXPECT_LT(bob[0], 1000);
    // The loss is at most 120, so a direct hit and the explosion it causes must not both be
    // charged to bob.
    EXPECT_GE(bob[0], 1000 - 120);
    EXPECT_EQ(self[0], self[1]);
    if (allow) EXPECT_LT(self[0], 1000);
    else EXPECT_EQ(self[0], 1000);
  }
}

TEST(WeaponTest, APoolGrowsWhenBusyAndAnUnknownNameIsAnError) {
  platform::Context ctx;
  platform::ContextScope scope(ctx);
  ctx.world().RegisterBlueprint("Thing", [](platform::World& w) { return w.CreateObject("Thing"); });
  auto* pooler = ctx.world().CreateObject("Pooler")->AddComponent<Morvet::ObjectPooler>();
  Morvet::ObjectPooler::Pool pool;
  pool.poolName = "Things";
  pool.prefab = "Thing";
  pool.startingQuantity = 2;
  pooler->pools.push_back(pool);
  // The pool is filled during the first tick, so it must be described before that and can only be
  // inspected after it.
  ctx.Tick(0.02f);
  // This reference stays valid while the pool grows, because only the inner list gets longer.
  // Adding another entry to pools could move it and leave the reference dangling.
  auto& things = pooler->pools[0].pooledObjects;
  ASSERT_EQ(things.size(), 2u);
  EXPECT_FALSE(things[0]->activeSelf());
  platform::GameObject* a = pooler->Spawn("Things", {1, 2, 0}, 30.0f);
  platform::GameObject* b = pooler->Spawn("Things", {3, 4, 0});
  EXPECT_EQ(a, things[0].Get());
  EXPECT_EQ(a->transform().position(), (platform::Vec3{1, 2, 0}));
  EXPECT_EQ(a->transform().localRotation, 30.0f);
  EXPECT_EQ(b->transform().localRotation, 0.0f);
  platform::GameObject* c = pooler->Spawn("Things", {5, 6, 0});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(things.size(), 3u);  // all were busy
  EXPECT_EQ(c->transform().position(), (platform::Vec3{5, 6, 0}));
  // Switching an object off is all it takes to return it to its pool.
  b->SetActive(false);
  EXPECT_EQ(pooler->Spawn("Things", {}), b);  // an idle one is reused first
  EXPECT_EQ(things.size(), 3u);

  std::vector<std::string> errors;
  // The sink writes to a local vector through a reference, so the previous sink must be put back
  // before the test ends, and before any assertion that can leave early.
  auto previous = platform::log::SetSink([&](platform::LogLevel level, std::string_view line) {
    if (level == platform::LogLevel::Error) errors.emplace_back(line);
  });
  EXPECT_EQ(pooler->Spawn("things", {}), nullptr);  // names are case-sensitive
  platform::log::SetSink(previous);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("There's no pool named \"things\"! Check the spelling or add a new pool with this name."),
            std::string::npos);
}

TEST(WeaponTest, BrokenCombatDataIsReportedAndKeepsTheGoodEntries) {
  const auto dir = std::filesystem::temp_directory_path() / "arena_combat_data_test";
  std::filesystem::create_directories(dir / "data");
  // Each stream is a temporary that closes at the end of its statement, so the text is fully
  // written before Load reads it.
  std::ofstream(dir / "data/weapons.json") << R"({"weapons": [{"id": "ok", "damage": 5, "ammo": 3, "rateOfFire": 2,
    "projectile": "Bullet"}, {"id": "bad", "damage": "lots"}], "projectiles": []})";
  std::ofstream(dir / "data/powerups.json") << "{ not json";
  const Morvet::CombatCatalog c = [&] {
    Morvet::CombatCatalog cat;
    cat.Load(platform::Resources(dir));
    return cat;
  }();
  // A bad entry is dropped alone: "bad" has text where a number belongs, while its neighbour "ok"
  // is still loaded. A file that does not parse at all yields no entries.
  EXPECT_NE(c.FindWeapon("ok"), nullptr);
  EXPECT_EQ(c.FindWeapon("bad"), nullptr);
  EXPECT_TRUE(c.powerUps.empty());
  // The number is a lower bound, so further messages about the same broken files do not fail the
  // test.
  EXPECT_GE(c.errors().size(), 3u);  // bad weapon, broken power-ups, missing combat and pool files
  std::filesystem::remove_all(dir);
}

}  // namespace
