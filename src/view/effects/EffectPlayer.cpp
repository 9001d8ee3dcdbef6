#include "view/effects/EffectPlayer.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "sim/combat/CombatEvents.h"
#include "sim/combat/ObjectPooler.h"

namespace Morvet {

platform::GameObject* EffectPlayer::Show(const std::string& name, platform::Vec3 at, float rotation,
                                         std::optional<float> xScale) {
  platform::GameObject* fx = nullptr;
  if (ObjectPooler* p = pooler.Get(); p && p->FindPool(name)) {
    fx = p->Spawn(name, at, rotation);
  } else if (world().HasBlueprint(name)) {
    fx = world().Instantiate(name, at, rotation);
  } else {
    platform::log::Warn("EffectPlayer: no effect \"", name, "\" to show");
  }
  if (fx && xScale) fx->transform().localScale = {*xScale, 1, 1};
  return fx;
}

void EffectPlayer::Awake() {
  shown_ = CombatEvents::Of(context()).effect.Add([this](const CombatEffect& e) {
    if (!e.name.empty()) Show(e.name, e.at, e.rotation, e.xScale);
  });
}

void EffectPlayer::OnDestroy() { CombatEvents::Of(context()).effect.Remove(shown_); }

}  // namespace Morvet
