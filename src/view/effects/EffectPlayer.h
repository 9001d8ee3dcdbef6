#pragma once
// Shows the match's short-lived effects on this client: hit sparks,
// explosions, dust, portal bursts, the pickup flash, the dead-zone splash
// and the damage numbers. It listens to the simulation's combat events and
// spawns each effect by the name the data gives it (none when the data
// names none): from the effect pool of that name, else as a copy of the
// blueprint of that name (which removes itself). The match scene puts one beside the effects' pooler.
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace Morvet {

class ObjectPooler;

class EffectPlayer : public platform::Component {
 public:
  platform::Ref<ObjectPooler> pooler;  // the effects' pools

  // The effect `name` at `at` (turned by `rotation` degrees, mirrored by
  // `xScale` when set); nullptr, logged, for a name that is neither a pool
  // nor a blueprint.
  platform::GameObject* Show(const std::string& name, platform::Vec3 at, float rotation = 0,
                             std::optional<float> xScale = std::nullopt);

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::ListenerId shown_ = 0;
};

}  // namespace Morvet
