#pragma once
// What combat shows, for whoever presents it: what happened where (a hit, an
// explosion, a pickup taken, a portal burst, a dead-zone fall), with the
// effect the data names for it, if any. The simulation raises these on the
// client where it happens and makes no effect itself; the view spawns them.
// With no listener a match runs the same. A per-client service:
// CombatEvents::Of(ctx).
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Context.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace Morvet {

enum class EffectKind { BodyHit, ObstacleHit, ShieldHit, Explosion, PickupTaken, DeadZone };

struct CombatEffect {
  CombatEffect(EffectKind what, std::string effect, platform::Vec3 where, float turn = 0,
               std::optional<float> mirror = std::nullopt)
      : kind(what), name(std::move(effect)), at(where), rotation(turn), xScale(mirror) {}

  EffectKind kind;
  std::string name;  // the effect the data names (a pool or blueprint of the view); empty: none named
  platform::Vec3 at;
  float rotation;               // degrees
  std::optional<float> xScale;  // mirrors the effect along x when set
};

// A pickup taken, as this client learned it from the master's decision: the
// pickup's kind ("weapon", "powerUp"), the item's id and its spawn point.
struct PickupTaken {
  std::string kind;
  std::string item;
  int point = -1;
};

struct CombatEvents {
  platform::Event<const CombatEffect&> effect;
  platform::Event<const PickupTaken&> pickupTaken;
  // In a refereed room, on an attacker's client: a hit it claimed from the
  // referee, and a hit the referee confirmed back to everyone; each carries
  // the attacker's participant id.
  platform::Event<int> hitClaimed;
  platform::Event<int> hitConfirmed;

  static CombatEvents& Of(platform::Context& ctx) { return ctx.Get<CombatEvents>(); }
};

}  // namespace Morvet
