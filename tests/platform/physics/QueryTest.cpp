// Rays, circle sweeps and overlaps against the small test level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Level.h"
#include "platform/core/Log.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"

using namespace platform;

namespace {

// Each test gets its own level, so colliders added by one test are not seen by the next. The
// reference is bound to the world inside the level, so the level has to stay declared before it.
struct QueryTest : ::testing::Test {
  physics_test::Level level;
  PhysicsWorld& physics = level.physics;

  // A static trigger box in front of the wall, tagged like a portal.
  BoxCollider2D* AddPortal() {
    // Spans x 2..2.5 and y 0..2, so a ray going right at y = 1 meets it before the wall at x = 5.
    BoxCollider2D* portal = level.StaticBox("Portal", {2.25f, 1}, {0.5f, 2});
    portal->gameObject().tag = "Portal";
    portal->SetTrigger(true);
    return portal;
  }
};

// Turns a miss into "none", so hits and misses can be compared, and printed on failure, as plain
// names.
std::string NameOf(const Collider* c) { return c ? c->gameObject().name : "none"; }

TEST_F(QueryTest, NearestRayAndAllHitsSortedByDistance) {
  AddPortal();
  // Spans x 7.5..8.5, beyond the wall. Its left face is 7.5 - (-1) = 8.5 from the ray's start.
  level.StaticBox("Behind", {8, 1}, {1, 1});

  auto nearest = physics.Raycast({-1, 1}, {1, 0}, 20);
  ASSERT_TRUE(nearest);
  EXPECT_EQ(NameOf(nearest->collider), "Portal");
  EXPECT_NEAR(nearest->distance, 3, 1e-3);

  // The false in the filter leaves triggers out, so the ray passes through the portal and reaches
  // the wall, 5 - (-1) = 6 away.
  auto solid = physics.Raycast({-1, 1}, {1, 0}, 20, {kAllLayers, false});
  ASSERT_TRUE(solid);
  EXPECT_EQ(NameOf(solid->collider), "Wall");
  EXPECT_NEAR(solid->point.x, 5, 1e-3);
  EXPECT_NEAR(solid->point.y, 1, 1e-3);
  EXPECT_NEAR(solid->normal.x, -1, 1e-3);
  EXPECT_NEAR(solid->distance, 6, 1e-3);
  // The fraction is taken of the full ray length asked for, here 20, and not of the distance to
  // some other hit.
  EXPECT_NEAR(solid->fraction, 6.0f / 20, 1e-4);

  std::vector<std::string> names;
  std::vector<float> distances;
  for (const RaycastHit& h : physics.RaycastAll({-1, 1}, {1, 0}, 20)) {
    names.push_back(NameOf(h.collider));
    distances.push_back(h.distance);
  }
  // The level creates the wall before the portal exists, so this order can only come from sorting
  // by distance.
  EXPECT_EQ(names, (std::vector<std::string>{"Portal", "Wall", "Behind"}));
  EXPECT_NEAR(distances[2], 8.5f, 1e-3);

  auto solids = physics.RaycastAll({-1, 1}, {1, 0}, 20, {kAllLayers, false});
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_EQ(NameOf(solids[0].collider), "Wall");
}

TEST_F(QueryTest, RaySkipsFilteredCollidersBeforeAndAfterCloserHits) {
  // A skipped collider must not lengthen the ray again: the wall stays the
  // nearest hit whichever order Box2D reports the fixtures in.
  for (float x : {1.0f, 7.0f}) {
    // One box lies in front of the wall (x 0.75..1.25) and one behind it (x 6.75..7.25). The layer
    // is set after the collider was added, so the queries must respect a layer that changes later.
    BoxCollider2D* box = level.StaticBox("Ignored", {x, 1}, {0.5f, 0.5f});
    box->gameObject().layer = 3;
  }
  // The mask has each bit set except bit 3, the layer of both boxes. The opposite mask further
  // down must find just those two and not the wall.
  auto hit = physics.Raycast({-1, 1}, {1, 0}, 20, {~(1u << 3), true});
  ASSERT_TRUE(hit);
  EXPECT_EQ(NameOf(hit->collider), "Wall");
  EXPECT_EQ(physics.RaycastAll({-1, 1}, {1, 0}, 20, {1u << 3, true}).size(), 2u);
}

TEST_F(QueryTest, RayStartingInsideAColliderHitsItAtDistanceZero) {
  // The start is the middle of the wall, which spans x 5..6. The distance is compared exactly,
  // since a start inside a shape must give 0 and not a small remainder.
  auto hit = physics.Raycast({5.5f, 1}, {-1, 0}, 3);
  ASSERT_TRUE(hit);
  EXPECT_EQ(NameOf(hit->collider), "Wall");
  EXPECT_EQ(hit->distance, 0);

  // Going down from y = 1, the ray leaves the wall at y = 0, which is also the top of the ground,
  // hence the distance of 1.
  auto all = physics.RaycastAll({5.5f, 1}, {0, -1}, 3);
  ASSERT_EQ(all.size(), 2u);  // the wall, once, then the ground
  EXPECT_EQ(NameOf(all[0].collider), "Wall");
  EXPECT_EQ(NameOf(all[1].collider), "Ground");
  EXPECT_NEAR(all[1].distance, 1, 1e-3);
}

TEST_F(QueryTest, RayMissesAndShortRays) {
  // At x = 8 the ray starts right of the wall and above the ground, and nothing is overhead.
  EXPECT_FALSE(physics.Raycast({8, 1}, {0, 1}, 50));
  EXPECT_FALSE(physics.Raycast({-1, 1}, {1, 0}, 5.9f));  // ends before the wall
  EXPECT_FALSE(physics.Raycast({-7, 1}, {0, -1}, 50));   // down through the gap
  // The counterpart of the gap: x = -9 is over the left piece of ground, which ends at x = -8.
  EXPECT_TRUE(physics.Raycast({-9, 1}, {0, -1}, 50));
  // Too short to leave its start in float: no hit, and no abort in Box2D.
  EXPECT_FALSE(physics.Raycast({1000, 1}, {1, 0}, 1e-5f));
  // Floats near 1000 are about 0.00006 apart, so 1000 + 0.00001 rounds back to 1000 and start and
  // end coincide. Both ray queries have to catch this.
  EXPECT_TRUE(physics.RaycastAll({1000, 1}, {1, 0}, 1e-5f).empty());
}

TEST_F(QueryTest, CircleSweepStopsItsCentreOneRadiusBeforeTheWall) {
  // The distance is the travel of the centre: it touches the wall at x = 5 - 0.5 = 4.5. The hit
  // point lies on the wall itself, at x = 5. At y = 1 the circle covers 0.5..1.5 and so clears
  // both the ground and the platform.
  auto hit = physics.CircleCast({0, 1}, 0.5f, {1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(NameOf(hit->collider), "Wall");
  EXPECT_NEAR(hit->distance, 4.5f, 0.02f);
  EXPECT_NEAR(hit->point.x, 5, 0.02f);
  EXPECT_NEAR(hit->point.y, 1, 0.02f);
  EXPECT_NEAR(hit->normal.x, -1, 1e-3);
  EXPECT_NEAR(hit->normal.y, 0, 1e-3);
}

TEST_F(QueryTest, CircleSweepThroughTheGapDependsOnRadius) {
  struct Case {
    float radius;
    bool hits;
  } cases[] = {{0.5f, false}, {0.99f, false}, {1.2f, true}};
  for (const Case& c : cases) {
    // The gap is 2 wide and the centre falls through its middle, leaving 1 on each side. Radii 0.5
    // and 0.99 fit, while 1.2 catches the edges of the ground.
    auto hit = physics.CircleCast({-7, 2}, c.radius, {0, -1}, 10);
    EXPECT_EQ(static_cast<bool>(hit), c.hits) << "radius " << c.radius;
  }
  // Starting in contact reports the collider at distance 0.
  auto touching = physics.CircleCast({4.8f, 1}, 0.5f, {-1, 0}, 3);
  // The circle reaches x = 4.8 + 0.5 = 5.3, so it overlaps the wall at the start. It is reported
  // even though the sweep moves away from it.
  ASSERT_TRUE(touching);
  EXPECT_EQ(NameOf(touching->collider), "Wall");
  EXPECT_EQ(touching->distance, 0);
}

TEST_F(QueryTest, OverlapsTestTheShapesNotJustTheirBoundingBoxes) {
  // Near the platform's top-right corner (2, 3): the bounding boxes overlap
  // in every case, the shapes only in some.
  struct Circle {
    Vec2 center;
    float radius;
    const char* expected;
  } circles[] = {{{2.4f, 3.4f}, 0.5f, "none"}, {{2.4f, 3.4f}, 0.6f, "Platform"}, {{1, 3.2f}, 0.3f, "Platform"}};
  // From (2.4, 3.4) the corner is sqrt(0.4² + 0.4²), about 0.57, away: radius 0.5 falls short and
  // 0.6 reaches it. The last circle goes down to y = 2.9, below the platform's top.
  for (const Circle& c : circles) EXPECT_EQ(NameOf(physics.OverlapCircle(c.center, c.radius)), c.expected) << c.radius;

  struct Box {
    float angle;
    const char* expected;
  } boxes[] = {{-45, "none"}, {45, "Platform"}, {0, "none"}};
  // Angles are in degrees, counterclockwise. At 45 the thin box runs along the diagonal through
  // the corner (2, 3) and hits. At -45 it passes about 0.42 from the corner, far more than its
  // half thickness of 0.05. At 0 it stays above y = 3.25.
  for (const Box& b : boxes)
    EXPECT_EQ(NameOf(physics.OverlapBox({2.3f, 3.3f}, {2, 0.1f}, b.angle)), b.expected) << b.angle;
}

TEST_F(QueryTest, OverlapAllReportsEachColliderOnceAndHonoursTheFilter) {
  BoxCollider2D* portal = AddPortal();
  // The circle goes down to y = -0.5 and left to x = 2, so it touches the ground and the portal
  // but not the wall. The portal is searched for because the test assumes no order of results.
  auto all = physics.OverlapCircleAll({3, 0.5f}, 1);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(std::find(all.begin(), all.end(), portal) != all.end());

  auto solids = physics.OverlapCircleAll({3, 0.5f}, 1, {kAllLayers, false});
  ASSERT_EQ(solids.size(), 1u);
  EXPECT_EQ(NameOf(solids[0]), "Ground");

  // Covers x 1.5..2.5 and y -0.1..1.3, which again touches the ground and the portal.
  EXPECT_EQ(physics.OverlapBoxAll({2, 0.6f}, {1, 1.4f}).size(), 2u);
  EXPECT_EQ(NameOf(physics.OverlapPoint({2.25f, 1.5f})), "Portal");
  EXPECT_EQ(physics.OverlapPoint({2.25f, 1.5f}, {kAllLayers, false}), nullptr);
  EXPECT_EQ(physics.OverlapPoint({2.25f, 1.5f}, {1u << 4, true}), nullptr);
}

TEST_F(QueryTest, ConcavePolygonIsSplitAndKeepsItsNotchEmpty) {
  // An L: a 3x3 square without its top-right 2x2 corner.
  GameObject* o = level.world.CreateObject("L");
  o->transform().localPosition = {0, 10};
  // A Box2D polygon is convex, so this outline needs several fixtures. The points are local and
  // the object sits at y = 10, so the notch's (2, 2) is (2, 12) in the world.
  auto* poly = o->AddComponent<PolygonCollider2D>(std::vector<Vec2>{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
  EXPECT_GT(poly->fixtures().size(), 1u);
  EXPECT_TRUE(poly->OverlapPoint({2.5f, 10.5f}));
  EXPECT_TRUE(poly->OverlapPoint({0.5f, 12.5f}));
  EXPECT_FALSE(poly->OverlapPoint({2, 12}));
  // The circle touches more than one of the fixtures, yet the collider must be listed once.
  EXPECT_EQ(physics.OverlapCircleAll({1.5f, 11.5f}, 3).size(), 1u);
  // The bounds are in world space and enclose all pieces together: the top is 10 + 3 = 13.
  Bounds b = poly->bounds();
  EXPECT_NEAR(b.min.x, 0, 0.02f);
  EXPECT_NEAR(b.max.y, 13, 0.02f);
}

TEST_F(QueryTest, EdgeLoopIsHitFromBothSides) {
  GameObject* o = level.world.CreateObject("Loop");
  o->transform().localPosition = {0, 20};
  // The left side, x = -1, exists only if the last point is joined back to the first. The ray from
  // outside hits exactly that side.
  o->AddComponent<ChainCollider2D>(std::vector<Vec2>{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  auto fromOutside = physics.Raycast({-3, 20}, {1, 0}, 5);
  ASSERT_TRUE(fromOutside);
  EXPECT_NEAR(fromOutside->point.x, -1, 1e-3);
  // A loop of edges has no interior, so this start does not count as inside a shape: the ray
  // travels on to the right side at x = 1.
  auto fromInside = physics.Raycast({0, 20}, {1, 0}, 5);
  ASSERT_TRUE(fromInside);
  EXPECT_NEAR(fromInside->point.x, 1, 1e-3);
}

TEST_F(QueryTest, BadInputIsLoggedAndAnswersNothing) {
  std::vector<std::string> errors;
  // The sink is shared by the whole program and writes into a local vector, so it must be put back
  // before the test returns. The checks in between are EXPECTs, which carry on after a failure, so
  // the restore is still reached.
  LogSink previous = log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(physics.Raycast({nan, 0}, {1, 0}));
  EXPECT_TRUE(physics.RaycastAll({0, 1}, {nan, 0}).empty());
  EXPECT_FALSE(physics.CircleCast({0, 1}, -1, {1, 0}));
  EXPECT_EQ(physics.OverlapCircle({0, 1}, nan), nullptr);
  EXPECT_TRUE(physics.OverlapBoxAll({0, 1}, {0, 1}).empty());
  EXPECT_EQ(physics.OverlapPoint({nan, nan}), nullptr);
  // Shapes that cannot be built: a crossing outline, too few edge points,
  // an empty box.
  GameObject* o = level.world.CreateObject("Bad");
  auto* bow = o->AddComponent<PolygonCollider2D>(std::vector<Vec2>{{0, 0}, {1, 1}, {1, 0}, {0, 1}});
  auto* edge = o->AddComponent<EdgeCollider2D>(std::vector<Vec2>{{0, 0}});
  auto* flat = o->AddComponent<BoxCollider2D>(Vec2{1, 0});
  EXPECT_FALSE(bow->hasShapes());
  EXPECT_FALSE(edge->hasShapes());
  EXPECT_FALSE(flat->hasShapes());
  level.Run(2);
  log::SetSink(previous);
  // Six bad queries and three bad shapes, one error each. The two frames before this show that a
  // rejected shape is not logged again on later steps.
  EXPECT_EQ(errors.size(), 9u);
}

}  // namespace
