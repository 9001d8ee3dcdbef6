#include "sim/map/GameMapBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Resources.h"
#include "sim/map/MapCatalog.h"
#include "sim/map/MapFixture.h"

namespace {

using Morvet::GameMap;
using platform::Vec2;
using platform::Vec3;

class GameMapBuilderTest : public ::testing::Test {
 protected:
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  platform::ContextScope scope{ctx};

  Morvet::GameMapData Mini() {
    auto r = Morvet::ParseGameMap(maptest::MiniMap().dump(), "maps/mini.tmj");
    EXPECT_TRUE(r.ok());
    return r.map;
  }
};

TEST_F(GameMapBuilderTest, PlacesEveryPointAndFixtureUnderTheMapRoot) {
  Morvet::GameMapData data = Mini();
  GameMap* map = Morvet::BuildGameMap(ctx.world(), data);
  ASSERT_NE(map, nullptr);
  platform::GameObject& root = map->gameObject();
  EXPECT_EQ(root.name, "Mini");

  ASSERT_EQ(map->playerSpawnPoints.size(), 1u);
  EXPECT_EQ(map->PlayerSpawnPosition(0), Vec3(2, 4, 0));
  EXPECT_EQ(map->PlayerSpawnPosition(1), Vec3()) << "out of range";
  ASSERT_EQ(map->weaponSpawnPoints.size(), 2u);
  EXPECT_EQ(map->weaponSpawnPoints[1].onlySpawnThisHere, 6);
  EXPECT_EQ(map->weaponSpawnPoints[1].point->name, "W2");
  EXPECT_EQ(map->powerUpSpawnPoints[0].point->transform().position(), Vec3(6, 3, 0));
  EXPECT_EQ(map->spawnableWeapons.size(), 8u);

  ASSERT_EQ(map->portals.size(), 2u);
  EXPECT_TRUE(map->portals[0].object->CompareTag("Portal"));
  EXPECT_EQ(map->portals[0].object->transform().position(), Vec3(9.5f, 3, 0));
  EXPECT_EQ(map->portals[1].data.exit, std::vector<std::string>{"A"});
  ASSERT_EQ(map->jumpPads.size(), 1u);
  EXPECT_TRUE(map->jumpPads[0].object->CompareTag("JumpPad"));
  EXPECT_FLOAT_EQ(map->jumpPads[0].data.force, 18);

  platform::Transform* ground = root.transform().Find("Ground");
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(ground->childCount(), 1u);
  EXPECT_EQ(ground->GetChild(0)->position(), Vec3(10, 1, 0));
  EXPECT_TRUE(ground->GetChild(0)->gameObject().CompareTag("Untagged")) << "bots probe untagged ground";
  for (const char* child :
       {"PlayerSpawnPoints", "WeaponSpawnPoints", "PowerUpSpawnPoints", "Portals", "JumpPads", "DeadZone"})
    EXPECT_NE(root.transform().Find(child), nullptr) << child;

  EXPECT_TRUE(map->InBounds({0, 1}));
  EXPECT_FALSE(map->InBounds({10, 0.9f}));
  EXPECT_TRUE(map->InDeadZone({3, 0.5f}));
}

TEST_F(GameMapBuilderTest, MapsBuiltInactiveStayOutOfSceneLookups) {
  Morvet::GameMapData data = Mini();
  auto* parent = ctx.world().CreateObject("Maps");
  GameMap* off = Morvet::BuildGameMap(ctx.world(), data, &parent->transform(), /*active=*/false);
  data.displayName = "Other";
  GameMap* on = Morvet::BuildGameMap(ctx.world(), data, &parent->transform());
  EXPECT_FALSE(off->gameObject().activeInHierarchy());
  EXPECT_EQ(ctx.world().FindObjectOfType<GameMap>(), on);
  EXPECT_EQ(ctx.world().FindGameObjectsWithTag("Portal").size(), 2u) << "only the active map's portals";
}

TEST_F(GameMapBuilderTest, CatalogMapsKeepTheirIndexWhenOneFailsToLoad) {
  auto dir = std::filesystem::temp_directory_path() / "arena-map-builder-test";
  std::filesystem::create_directories(dir / "maps");
  std::ofstream(dir / "maps" / "maps.json")
      << R"({"maps":[{"file":"broken.tmj","name":"Broken"},{"file":"mini.tmj","name":"Mini"}]})";
  std::ofstream(dir / "maps" / "broken.tmj") << "{ not json";
  std::ofstream(dir / "maps" / "mini.tmj") << maptest::MiniMap().dump();
  platform::Resources resources(dir);
  std::vector<std::string> logged;
  auto previous = platform::log::SetSink([&](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });
  auto maps = Morvet::BuildCatalogMaps(ctx.world(), resources, Morvet::MapCatalog::Load(resources));
  platform::log::SetSink(previous);
  std::filesystem::remove_all(dir);

  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0], nullptr);
  ASSERT_NE(maps[1], nullptr);
  EXPECT_EQ(maps[1]->displayName, "Mini");
  EXPECT_FALSE(maps[1]->gameObject().activeSelf()) << "the match manager switches the chosen one on";
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("maps/broken.tmj: is not valid JSON"), std::string::npos) << logged[0];
}

TEST_F(GameMapBuilderTest, OnlyTheActiveMapsGroundAndTriggersAreInThePhysicsWorld) {
  platform::Resources resources;
  auto maps = Morvet::BuildCatalogMaps(ctx.world(), resources, Morvet::MapCatalog::Load(resources));
  ASSERT_GE(maps.size(), 3u);
  auto& physics = ctx.Get<platform::PhysicsWorld>();
  platform::QueryFilter solidOnly;
  solidOnly.includeTriggers = false;
  ctx.Tick(0.02f);
  EXPECT_EQ(physics.OverlapCircleAll({30, 10}, 100).size(), 0u) << "maps are built switched off";

  for (GameMap* map : maps) {
    ASSERT_NE(map, nullptr);
    SCOPED_TRACE(map->displayName);
    for (GameMap* other : maps) other->gameObject().SetActive(other == map);
    ctx.Tick(0.02f);
    // Straight down from every spawn point the ray meets ground just below it.
    for (auto& point : map->playerSpawnPoints) {
      Vec2 at = point->transform().position().xy();
      auto hit = physics.Raycast(at, {0, -1}, 10, solidOnly);
      ASSERT_TRUE(hit) << point->name;
      EXPECT_LE(hit->distance, 3.0f) << point->name;
      EXPECT_GT(hit->normal.y, 0.7f) << point->name << " stands on a floor, not a slope or a wall";
      EXPECT_TRUE(hit->collider->CompareTag("Untagged"));
    }
    for (auto& portal : map->portals) {
      auto* trigger = physics.OverlapCircle(portal.object->transform().position().xy(), 0.1f);
      ASSERT_NE(trigger, nullptr) << portal.data.name;
      EXPECT_TRUE(trigger->isTrigger());
      EXPECT_TRUE(trigger->CompareTag("Portal"));
    }
    for (auto& pad : map->jumpPads) {
      auto* trigger = physics.OverlapCircle(pad.object->transform().position().xy(), 0.1f);
      ASSERT_NE(trigger, nullptr) << pad.data.name;
      EXPECT_TRUE(trigger->CompareTag("JumpPad"));
    }
    auto* dead = physics.OverlapCircle(map->deadZone.Center(), 0.1f);
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->gameObject().name, "DeadZone");
  }
}

}  // namespace
