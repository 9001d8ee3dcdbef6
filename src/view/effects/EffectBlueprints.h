#pragma once
// The match's effects as the view draws them: the pooled effects
// ("Effect/<name>", pooled as "<name>"), the one-off ones (the pickup flash,
// the grenade's explosion), the damage number ("DamagePopup") and the map's
// dead-zone splash ("DeadZoneSplash"), each an animated sprite that ends
// itself.
namespace platform {
class Context;
class World;
}  // namespace platform

namespace Morvet {

class EffectPlayer;

// Registers the effects' blueprints in `world`.
void RegisterEffectBlueprints(platform::Context& ctx, platform::World& world);
// Registers them and creates the scene's effect player with its pools.
EffectPlayer* InstallEffects(platform::Context& ctx, platform::World& world);

}  // namespace Morvet
