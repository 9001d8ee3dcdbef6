#include "sim/map/MapCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Resources.h"

namespace {

using Morvet::GameMapData;
using Morvet::MapCatalog;
using Morvet::SolidShape;
using platform::Vec2;

std::string Joined(const std::vector<std::string>& errors) {
  std::string all;
  for (auto& e : errors) all += e + "\n";
  return all;
}

// Height of the highest ground surface at x that lies at or below y, if any.
std::optional<float> GroundBelow(const GameMapData& m, float x, float y) {
  std::optional<float> best;
  auto consider = [&](float top) {
    if (top <= y + 1e-3f && (!best || top > *best)) best = top;
  };
  for (const SolidShape& s : m.solids) {
    if (s.kind == SolidShape::Kind::Box) {
      if (x >= s.box.min.x && x <= s.box.max.x) consider(s.box.max.y);
      continue;
    }
    bool closed = s.kind == SolidShape::Kind::Polygon || s.loop;
    std::size_t n = s.points.size(), edges = closed ? n : n - 1;
    for (std::size_t i = 0; i < edges; ++i) {
      Vec2 a = s.points[i], b = s.points[(i + 1) % n];
      if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
      consider(a.x == b.x ? std::max(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
    }
  }
  return best;
}

bool InsideABox(const GameMapData& m, Vec2 p) {
  for (const SolidShape& s : m.solids)
    if (s.kind == SolidShape::Kind::Box && p.x > s.box.min.x && p.x < s.box.max.x && p.y > s.box.min.y &&
        p.y < s.box.max.y)
      return true;
  return false;
}

// Rough reach of a character: a jump clears kMaxStep up and kMaxGap across, a
// jump pad launch rises force² / 2g under the physics world's default gravity;
// walking off an edge drops to anything below.
constexpr float kMaxStep = 3.0f, kMaxGap = 4.5f;
float PadReach(float force) { return force * force / (2 * -platform::PhysicsWorld::kDefaultGravity.y); }

struct Surface {
  float x0, x1, low, high;
};

// Walkable tops: box tops, upward-facing polygon edges and flat enough chain
// segments (at most 45 degrees).
std::vector<Surface> Surfaces(const GameMapData& m) {
  std::vector<Surface> out;
  auto add = [&](Vec2 a, Vec2 b) {
    if (std::fabs(b.y - a.y) > std::fabs(b.x - a.x)) return;
    out.push_back({std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
  };
  for (const SolidShape& s : m.solids) {
    if (s.kind == SolidShape::Kind::Box) {
      add({s.box.min.x, s.box.max.y}, {s.box.max.x, s.box.max.y});
      continue;
    }
    std::size_t n = s.points.size();
    bool closed = s.kind == SolidShape::Kind::Polygon || s.loop;
    for (std::size_t i = 0; i < (closed ? n : n - 1); ++i) {
      Vec2 a = s.points[i], b = s.points[(i + 1) % n];
      if (s.kind == SolidShape::Kind::Polygon && b.x >= a.x) continue;  // counter-clockwise: tops run leftward
      add(a, b);
    }
  }
  return out;
}

// Index of the surface a point stands on (the highest one at or below it).
int SurfaceUnder(const std::vector<Surface>& all, Vec2 p) {
  int best = -1;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (p.x >= all[i].x0 - 0.01f && p.x <= all[i].x1 + 0.01f && all[i].low <= p.y + 0.01f &&
        (best < 0 || all[i].high > all[static_cast<std::size_t>(best)].high))
      best = static_cast<int>(i);
  return best;
}

float Gap(float a0, float a1, float b0, float b1) { return std::max(0.0f, std::max(a0, b0) - std::min(a1, b1)); }

// Surfaces reachable from `start` by walking, jumping, dropping, jump pads and portals.
std::set<int> Reachable(const GameMapData& m, const std::vector<Surface>& all, int start) {
  std::vector<std::set<int>> next(all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = 0; j < all.size(); ++j)
      if (i != j && Gap(all[i].x0, all[i].x1, all[j].x0, all[j].x1) <= kMaxGap && all[j].low - all[i].high <= kMaxStep)
        next[i].insert(static_cast<int>(j));
  for (auto& pad : m.jumpPads) {
    int from = SurfaceUnder(all, pad.position.xy());
    if (from < 0) continue;
    for (std::size_t j = 0; j < all.size(); ++j)
      if (Gap(pad.position.x, pad.position.x, all[j].x0, all[j].x1) <= kMaxGap &&
          all[j].low - pad.position.y <= PadReach(pad.force))
        next[static_cast<std::size_t>(from)].insert(static_cast<int>(j));
  }
  for (auto& portal : m.portals) {
    int from = SurfaceUnder(all, portal.position.xy());
    for (auto& dest : portal.exit) {
      auto& d = m.portals[static_cast<std::size_t>(m.FindPortal(dest))];
      int to = SurfaceUnder(all, (d.position + d.exitPoint).xy());
      if (from >= 0 && to >= 0) next[static_cast<std::size_t>(from)].insert(to);
    }
  }
  std::set<int> seen{start};
  std::vector<int> todo{start};
  while (!todo.empty()) {
    int at = todo.back();
    todo.pop_back();
    for (int n : next[static_cast<std::size_t>(at)])
      if (seen.insert(n).second) todo.push_back(n);
  }
  return seen;
}

TEST(ShippedMaps, EveryListedMapLoadsAndIsFitForAMatch) {
  platform::Resources resources;
  MapCatalog catalog = MapCatalog::Load(resources);
  ASSERT_TRUE(catalog.ok()) << Joined(catalog.errors());
  ASSERT_GE(catalog.size(), 3u);
  bool anyOutline = false;
  for (int i = 0; i < static_cast<int>(catalog.size()); ++i) {
    auto load = catalog.LoadMap(resources, i);
    ASSERT_TRUE(load.ok()) << Joined(load.errors);
    const GameMapData& m = load.map;
    SCOPED_TRACE(m.file);
    EXPECT_EQ(m.displayName, catalog.entries()[i].name) << "menu name and map name agree";

    EXPECT_GE(m.playerSpawnPoints.size(), 8u);
    EXPECT_GE(m.weaponSpawnPoints.size(), 4u);
    EXPECT_GE(m.powerUpSpawnPoints.size(), 3u);
    auto fixedCount = [](const auto& points) {
      return std::count_if(points.begin(), points.end(), [](auto& p) { return p.onlySpawnThisHere >= 0; });
    };
    EXPECT_GE(fixedCount(m.weaponSpawnPoints), 1);
    EXPECT_LT(fixedCount(m.weaponSpawnPoints), static_cast<long>(m.weaponSpawnPoints.size()));
    EXPECT_GE(fixedCount(m.powerUpSpawnPoints), 1);
    EXPECT_LT(fixedCount(m.powerUpSpawnPoints), static_cast<long>(m.powerUpSpawnPoints.size()));
    EXPECT_GE(m.jumpPads.size(), 1u);
    EXPECT_FALSE(m.deadZoneVFX.empty());

    // Portals come in linked groups: each one leads somewhere and is reached from another.
    ASSERT_GE(m.portals.size(), 2u);
    std::set<std::string> reached;
    for (auto& p : m.portals) {
      EXPECT_FALSE(p.exit.empty()) << p.name;
      reached.insert(p.exit.begin(), p.exit.end());
    }
    for (auto& p : m.portals) EXPECT_TRUE(reached.count(p.name)) << p.name << " is never an exit";

    // The dead zone lies below all ground, and points stand on ground above it.
    for (auto& s : m.solids) {
      float low = s.kind == SolidShape::Kind::Box ? s.box.min.y : s.points[0].y;
      for (Vec2 p : s.points) low = std::min(low, p.y);
      EXPECT_GE(low, m.deadZone.max.y) << s.name;
      anyOutline = anyOutline || s.kind != SolidShape::Kind::Box;
    }
    auto standsOnGround = [&](platform::Vec3 p, const std::string& what) {
      auto ground = GroundBelow(m, p.x, p.y);
      ASSERT_TRUE(ground.has_value()) << what << " at " << p.x << "," << p.y << " is over the pit";
      EXPECT_LE(p.y - *ground, 3.0f) << what << " at " << p.x << "," << p.y << " floats";
      EXPECT_FALSE(InsideABox(m, p.xy())) << what << " at " << p.x << "," << p.y << " is inside a wall";
    };
    for (auto& p : m.playerSpawnPoints) standsOnGround(p, "player spawn");
    for (auto& w : m.weaponSpawnPoints) standsOnGround(w.position, w.name);
    for (auto& u : m.powerUpSpawnPoints) standsOnGround(u.position, u.name);
    for (auto& p : m.portals) standsOnGround(p.position + p.exitPoint, "exit of " + p.name);
    for (auto& j : m.jumpPads) standsOnGround(j.position, j.name);

    // A character (or a bot) can get from every spawn point to every other one.
    std::vector<Surface> surfaces = Surfaces(m);
    std::vector<platform::Vec3> points = m.playerSpawnPoints;
    for (auto& w : m.weaponSpawnPoints) points.push_back(w.position);
    for (auto& u : m.powerUpSpawnPoints) points.push_back(u.position);
    for (auto& from : points) {
      std::set<int> reach = Reachable(m, surfaces, SurfaceUnder(surfaces, from.xy()));
      for (auto& to : points)
        EXPECT_TRUE(reach.count(SurfaceUnder(surfaces, to.xy())))
            << "no way from " << from.x << "," << from.y << " to " << to.x << "," << to.y;
    }
  }
  EXPECT_TRUE(anyOutline) << "some ground is drawn as polygons or polylines";
}

TEST(MapCatalog, NamesFollowTheListOrderAndPathsStayInItsFolder) {
  MapCatalog c =
      MapCatalog::Parse(R"({"maps":[{"file":"b.tmj","name":"Bee"},{"file":"a.tmj","name":"Ay"}]})", "maps/maps.json");
  ASSERT_TRUE(c.ok()) << Joined(c.errors());
  EXPECT_EQ(c.names(), (std::vector<std::string>{"Bee", "Ay"}));
  EXPECT_EQ(c.PathOf(1), "maps/a.tmj");
  EXPECT_EQ(c.PathOf(2), "");
  EXPECT_EQ(c.PathOf(-1), "");
  auto out = c.LoadMap(platform::Resources(), 5);
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_EQ(out.errors[0], "map index 5 is outside the map list (2 maps)");
}

TEST(MapCatalog, BadListsAreReported) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{", "maps/maps.json: is not valid JSON"},
      {R"({"levels":[]})", "maps/maps.json: needs a \"maps\" array"},
      {R"({"maps":[]})", "maps/maps.json: lists no maps"},
      {R"({"maps":[{"name":"Nowhere"}]})", "maps/maps.json: entry 0 has no \"file\""},
      {R"({"maps":[{"file":"a.tmj","name":3}]})", "maps/maps.json: entry 0 (a.tmj) has no \"name\""},
      {R"({"maps":[{"file":"a.tmj","name":"A"},{"file":"a.tmj","name":"B"}]})",
       "maps/maps.json: entry 1 lists a.tmj a second time"},
  };
  for (const Case& c : cases) {
    MapCatalog catalog = MapCatalog::Parse(c.text, "maps/maps.json");
    EXPECT_NE(Joined(catalog.errors()).find(c.expected), std::string::npos) << c.text << "\n"
                                                                            << Joined(catalog.errors());
  }
  MapCatalog missing = MapCatalog::Load(platform::Resources(std::filesystem::temp_directory_path() / "nothing-here"));
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.size(), 0u);
}

}  // namespace
