#pragma once
// A small level for physics tests, one unit per metre:
//   ground: box from x -10..10, top at y = 0
//   wall:   box x 5..6, y 0..4 (left face at x = 5)
//   platform: box x -2..2, top at y = 3, 0.5 thick
//   gap:    the ground has a hole between x -8 and -6
#include <memory>

#include "platform/core/Context.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace platform::physics_test {

struct Level {
  Context ctx{ContextOptions{"physics", 1, std::make_shared<VirtualClock>()}};
  World& world = ctx.world();
  PhysicsWorld& physics = ctx.Get<PhysicsWorld>();
  BoxCollider2D* groundLeft = nullptr;  // x -10..-8
  BoxCollider2D* ground = nullptr;      // x -6..10
  BoxCollider2D* wall = nullptr;
  BoxCollider2D* platform = nullptr;

  Level() {
    groundLeft = StaticBox("GroundLeft", {-9, -0.5f}, {2, 1});
    ground = StaticBox("Ground", {2, -0.5f}, {16, 1});
    wall = StaticBox("Wall", {5.5f, 2}, {1, 4});
    platform = StaticBox("Platform", {0, 2.75f}, {4, 0.5f});
  }

  BoxCollider2D* StaticBox(const char* name, Vec2 center, Vec2 size) {
    GameObject* o = world.CreateObject(name);
    o->transform().localPosition = center;
    return o->AddComponent<BoxCollider2D>(size);
  }

  // A dynamic body with a circle collider.
  Rigidbody2D* Ball(const char* name, Vec2 at, float radius = 0.25f) {
    GameObject* o = world.CreateObject(name);
    o->transform().localPosition = at;
    auto* rb = o->AddComponent<Rigidbody2D>();
    o->AddComponent<CircleCollider2D>(radius);
    return rb;
  }

  // Runs `steps` fixed steps (one per frame).
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) ctx.Tick(0.02f);
  }
};

}  // namespace platform::physics_test
