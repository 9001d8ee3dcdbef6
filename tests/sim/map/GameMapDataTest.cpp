#include "sim/map/GameMapData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/resources/Resources.h"
#include "sim/map/MapFixture.h"

namespace {

using maptest::Json;
using maptest::Obj;
using maptest::Prop;
using Morvet::GameMapLoad;
using Morvet::ParseGameMap;
using Morvet::SolidShape;
using platform::Vec2;
using platform::Vec3;

GameMapLoad Parse(const Json& doc) { return ParseGameMap(doc.dump(), "maps/mini.tmj"); }

std::string Joined(const GameMapLoad& r) {
  std::string all;
  for (auto& e : r.errors) all += e + "\n";
  return all;
}

Json& Objects(Json& doc, int layer) { return doc["layers"][layer]["objects"]; }

TEST(GameMapData, ReadsEveryKindOfObjectInWorldUnitsWithYUp) {
  GameMapLoad r = Parse(maptest::MiniMap());
  ASSERT_TRUE(r.ok()) << Joined(r);
  const auto& m = r.map;
  EXPECT_EQ(m.displayName, "Mini");
  EXPECT_EQ(m.size, Vec2(20, 10));

  ASSERT_EQ(m.solids.size(), 1u);  // an untyped object on the "ground" layer is solid
  EXPECT_EQ(m.solids[0].kind, SolidShape::Kind::Box);
  EXPECT_EQ(m.solids[0].box.min, Vec2(0, 0));
  EXPECT_EQ(m.solids[0].box.max, Vec2(20, 2));

  ASSERT_EQ(m.playerSpawnPoints.size(), 1u);
  EXPECT_EQ(m.playerSpawnPoints[0], Vec3(2, 4, 0));
  ASSERT_EQ(m.weaponSpawnPoints.size(), 2u);
  EXPECT_EQ(m.weaponSpawnPoints[0].position, Vec3(4, 3, 0));
  EXPECT_EQ(m.weaponSpawnPoints[0].onlySpawnThisHere, -1);
  EXPECT_EQ(m.weaponSpawnPoints[1].onlySpawnThisHere, 6);  // "sniper_rifle" by id
  ASSERT_EQ(m.powerUpSpawnPoints.size(), 1u);
  EXPECT_EQ(m.powerUpSpawnPoints[0].onlySpawnThisHere, 1);  // by index

  ASSERT_EQ(m.portals.size(), 2u);
  EXPECT_EQ(m.portals[0].position, Vec3(9.5f, 3, 0));  // centre of the area
  EXPECT_EQ(m.portals[0].halfSize, Vec2(0.5f, 1));
  EXPECT_EQ(m.portals[0].exit, std::vector<std::string>{"B"});
  EXPECT_EQ(m.portals[1].exitPoint, Vec3(-1.5f, 0.5f, 0));
  ASSERT_EQ(m.jumpPads.size(), 1u);
  EXPECT_EQ(m.jumpPads[0].position, Vec3(13.5f, 2.25f, 0));
  EXPECT_FLOAT_EQ(m.jumpPads[0].force, 18);

  EXPECT_EQ(m.boundOffset, Vec2(10, 5.5f));
  EXPECT_EQ(m.bounds, Vec2(10, 4.5f));
  EXPECT_EQ(m.deadZone.min, Vec2(0, 0));
  EXPECT_EQ(m.deadZone.max, Vec2(20, 1));
  EXPECT_EQ(m.spawnableWeapons.size(), 8u);
  EXPECT_EQ(m.spawnablePowerUps, (std::vector<std::string>{"health_pack", "shield_pack"}));
}

TEST(GameMapData, PixelsPerUnitScalesEverything) {
  Json doc = maptest::MiniMap();
  doc["properties"][1] = Prop("pixelsPerUnit", 64.0);
  GameMapLoad r = Parse(doc);
  ASSERT_TRUE(r.ok()) << Joined(r);
  EXPECT_EQ(r.map.playerSpawnPoints[0], Vec3(1, 2, 0));
  EXPECT_EQ(r.map.solids[0].box.max, Vec2(10, 1));
}

TEST(GameMapData, OutlinesBecomeCounterClockwisePolygonsAndChains) {
  Json doc = maptest::MiniMap();
  Json& ground = Objects(doc, 0);
  // Listed clockwise once y points up: the reader turns it round.
  Json tri = Obj(20, "Solid", "Ramp", 320, 256, 0, 0);
  tri.erase("point");
  tri["polygon"] = Json::array({{{"x", 0}, {"y", 0}}, {{"x", 64}, {"y", -32}}, {{"x", 64}, {"y", 0}}});
  Json line = Obj(21, "Solid", "Ledge", 0, 64, 0, 0);
  line.erase("point");
  line["polyline"] = Json::array({{{"x", 0}, {"y", 0}}, {{"x", 32}, {"y", 0}}, {{"x", 64}, {"y", -32}}});
  Json ring = line;
  ring["id"] = 22;
  ring["polyline"].push_back({{"x", 0}, {"y", 0}});
  Json tilted = Obj(23, "", "Tilted", 320, 96, 64, 32);
  tilted["rotation"] = 90;
  Json round = Obj(24, "", "Boulder", 480, 96, 64, 64);
  round["ellipse"] = true;
  for (auto& o : {tri, line, ring, tilted, round}) ground.push_back(o);

  GameMapLoad r = Parse(doc);
  ASSERT_TRUE(r.ok()) << Joined(r);
  ASSERT_EQ(r.map.solids.size(), 6u);
  const SolidShape& ramp = r.map.solids[1];
  EXPECT_EQ(ramp.kind, SolidShape::Kind::Polygon);
  ASSERT_EQ(ramp.points.size(), 3u);
  float area = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    Vec2 a = ramp.points[i], b = ramp.points[(i + 1) % 3];
    area += a.x * b.y - b.x * a.y;
  }
  EXPECT_GT(area, 0) << "counter-clockwise in world space";

  const SolidShape& ledge = r.map.solids[2];
  EXPECT_EQ(ledge.kind, SolidShape::Kind::Chain);
  EXPECT_FALSE(ledge.loop);
  EXPECT_EQ(ledge.points, (std::vector<Vec2>{{0, 8}, {1, 8}, {2, 9}}));
  EXPECT_TRUE(r.map.solids[3].loop) << "a polyline drawn back to its start closes";
  EXPECT_EQ(r.map.solids[3].points.size(), 3u);

  // Tiled turns clockwise on screen about the top-left corner: a 2 x 1 box
  // turned by 90 degrees hangs below and left of that corner, 1 wide, 2 tall.
  const SolidShape& t = r.map.solids[4];
  ASSERT_EQ(t.kind, SolidShape::Kind::Polygon);
  Vec2 lo = t.points[0], hi = t.points[0];
  for (Vec2 p : t.points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  EXPECT_NEAR(lo.x, 9, 1e-4);
  EXPECT_NEAR(hi.x, 10, 1e-4);
  EXPECT_NEAR(lo.y, 5, 1e-4);
  EXPECT_NEAR(hi.y, 7, 1e-4);
  EXPECT_EQ(r.map.solids[5].points.size(), 8u);
}

// Each case breaks the small map in one way; the error names file, layer and object.
struct BadCase {
  const char* what;
  std::function<void(Json&)> breakIt;
  const char* expected;
};

TEST(GameMapData, ReportsEachProblemWithFileLayerAndObject) {
  const BadCase cases[] = {
      {"destination missing", [](Json& d) { Objects(d, 2)[0]["properties"][0] = Prop("exit", "B,Nowhere"); },
       "maps/mini.tmj: layer \"fixtures\", object \"A\" (id 6): leads to portal \"Nowhere\", which does not exist"},
      {"portal to itself", [](Json& d) { Objects(d, 2)[0]["properties"][0] = Prop("exit", "A"); },
       "object \"A\" (id 6): is a portal that leads to itself"},
      {"two portals, one name", [](Json& d) { Objects(d, 2)[1]["name"] = "A"; },
       "layer \"fixtures\", object \"A\" (id 7): is a second portal named \"A\""},
      {"no player spawns", [](Json& d) { Objects(d, 1).erase(0); }, "maps/mini.tmj: has no player spawn points"},
      {"polygon of two points",
       [](Json& d) {
         Json o = Obj(30, "Solid", "Sliver", 0, 0, 0, 0);
         o.erase("point");
         o["polygon"] = Json::array({{{"x", 0}, {"y", 0}}, {{"x", 32}, {"y", 0}}});
         Objects(d, 0).push_back(o);
       },
       "layer \"ground\", object \"Sliver\" (id 30): is a polygon with fewer than 3 points"},
      {"crossing outline",
       [](Json& d) {
         Json o = Obj(31, "Solid", "Bowtie", 0, 0, 0, 0);
         o.erase("point");
         o["polygon"] =
             Json::array({{{"x", 0}, {"y", 0}}, {{"x", 64}, {"y", 64}}, {{"x", 64}, {"y", 0}}, {{"x", 0}, {"y", 64}}});
         Objects(d, 0).push_back(o);
       },
       "object \"Bowtie\" (id 31): is a polygon whose outline crosses itself"},
      {"flat polygon",
       [](Json& d) {
         Json o = Obj(32, "Solid", "Flat", 0, 0, 0, 0);
         o.erase("point");
         o["polygon"] = Json::array({{{"x", 0}, {"y", 0}}, {{"x", 32}, {"y", 0}}, {{"x", 64}, {"y", 0}}});
         Objects(d, 0).push_back(o);
       },
       "object \"Flat\" (id 32): is a polygon with no area"},
      {"empty box", [](Json& d) { Objects(d, 0)[0]["height"] = 0; },
       "object \"Floor\" (id 1): is solid ground with no area"},
      {"typo in a type", [](Json& d) { Objects(d, 1)[0]["type"] = "PlayerSpwan"; },
       "layer \"spawns\", object \"P1\" (id 2): has unknown type \"PlayerSpwan\""},
      {"untyped object outside ground", [](Json& d) { Objects(d, 1)[1]["type"] = ""; },
       "object \"W1\" (id 3): has no type"},
      {"fixed weapon not on the map", [](Json& d) { Objects(d, 1)[2]["properties"][0] = Prop("weapon", "laser"); },
       "object \"W2\" (id 4): names weapon \"laser\", which is not in spawnableWeapons"},
      {"fixed power-up index too large", [](Json& d) { Objects(d, 1)[3]["properties"][0] = Prop("powerUp", 2); },
       "object \"U1\" (id 5): powerUp index 2 is outside spawnablePowerUps (2 entries)"},
      {"jump pad without force", [](Json& d) { Objects(d, 2)[2].erase("properties"); },
       "object \"Pad\" (id 8): is a jump pad without a \"force\" property"},
      {"jump pad force as text", [](Json& d) { Objects(d, 2)[2]["properties"][0] = Prop("force", "high"); },
       "object \"Pad\" (id 8): property \"force\" must be a number"},
      {"weapons out of shop order",
       [](Json& d) {
         d["properties"][2] =
             Prop("spawnableWeapons", "revolver,pistol,m16,rocket_launcher,shotgun,smg,sniper_rifle,ak47");
       },
       "maps/mini.tmj: property \"spawnableWeapons\" must list the eight shop weapons in shop order"},
      {"no bounds", [](Json& d) { Objects(d, 3).erase(0); }, "maps/mini.tmj: has no Bounds object"},
      {"no dead zone", [](Json& d) { Objects(d, 3).erase(1); }, "maps/mini.tmj: has no DeadZone object"},
      {"second bounds", [](Json& d) { Objects(d, 3).push_back(Obj(40, "Bounds", "More", 0, 0, 64, 64)); },
       "object \"More\" (id 40): is a second Bounds object"},
      {"spawn outside the playing area", [](Json& d) { Objects(d, 1)[0]["y"] = -64; },
       "maps/mini.tmj: player spawn point 1 lies outside the Bounds"},
      {"spawn in the dead zone", [](Json& d) { Objects(d, 3)[1]["y"] = 160; },
       "player spawn point 1 lies inside the DeadZone"},
      {"isometric", [](Json& d) { d["orientation"] = "isometric"; }, "only orthogonal maps are supported"},
      {"no layers", [](Json& d) { d.erase("layers"); }, "maps/mini.tmj: has no \"layers\" array"},
      {"objects not a list", [](Json& d) { d["layers"][1]["objects"] = "P1"; },
       "layer \"spawns\": has no \"objects\" array"},
      {"point without numbers",
       [](Json& d) {
         Json o = Obj(33, "Solid", "Odd", 0, 0, 0, 0);
         o.erase("point");
         o["polyline"] = Json::array({{{"x", 0}, {"y", 0}}, {{"x", "far"}, {"y", 0}}});
         Objects(d, 0).push_back(o);
       },
       "object \"Odd\" (id 33): has a point without numeric x and y"},
  };
  for (const BadCase& c : cases) {
    Json doc = maptest::MiniMap();
    c.breakIt(doc);
    GameMapLoad r = Parse(doc);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_NE(Joined(r).find(c.expected), std::string::npos) << c.what << "\n got: " << Joined(r);
  }
}

TEST(GameMapData, MalformedTextGivesErrorsAndNeverThrows) {
  std::string good = maptest::MiniMap().dump();
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, good.size() / 3, good.size() / 2, good.size() - 1}) {
    GameMapLoad r;
    EXPECT_NO_THROW(r = ParseGameMap(good.substr(0, cut), "maps/cut.tmj")) << cut;
    ASSERT_FALSE(r.ok()) << cut;
    EXPECT_EQ(r.errors[0], "maps/cut.tmj: is not valid JSON");
  }
  // Valid JSON with the wrong shapes and types in every place the reader looks.
  for (const char* text : {"[]", "42", "{\"type\":\"tileset\"}",
                           "{\"orientation\":\"orthogonal\",\"width\":\"20\",\"height\":10,\"tilewidth\":32,"
                           "\"tileheight\":32,\"layers\":[]}"}) {
    GameMapLoad r;
    EXPECT_NO_THROW(r = ParseGameMap(text, "maps/odd.tmj")) << text;
    EXPECT_FALSE(r.ok()) << text;
  }
  Json doc = maptest::MiniMap();
  doc["properties"] = Json::object();
  doc["layers"].push_back(7);
  doc["layers"].push_back({{"type", "group"}, {"layers", "none"}});
  Objects(doc, 1).push_back("not an object");
  Objects(doc, 1)[0]["x"] = "64";
  Objects(doc, 1)[0]["name"] = 5;
  Objects(doc, 2)[0]["properties"] = {{"exit", "B"}};
  GameMapLoad r;
  EXPECT_NO_THROW(r = Parse(doc));
  EXPECT_FALSE(r.ok());
}

TEST(GameMapData, GroupLayersAndTiledClassFieldAreRead) {
  Json doc = maptest::MiniMap();
  Json spawns = doc["layers"][1];
  spawns["objects"][0].erase("type");
  spawns["objects"][0]["class"] = "PlayerSpawn";  // as Tiled 1.9 wrote it
  doc["layers"][1] = {{"type", "group"}, {"name", "points"}, {"layers", {spawns}}};
  GameMapLoad r = Parse(doc);
  ASSERT_TRUE(r.ok()) << Joined(r);
  EXPECT_EQ(r.map.playerSpawnPoints.size(), 1u);
  EXPECT_EQ(r.map.weaponSpawnPoints.size(), 2u);
}

TEST(GameMapData, MissingFileIsAnErrorNamingThePath) {
  platform::Resources resources(std::filesystem::temp_directory_path() / "no-such-content-folder");
  GameMapLoad r = Morvet::LoadGameMap(resources, "maps/ghost.tmj");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].rfind("maps/ghost.tmj: map file not found", 0), 0u) << r.errors[0];
}

}  // namespace
