#include "view/combat/GrenadeLook.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "sim/combat/GrenadeController.h"
#include "view/combat/CombatSounds.h"

namespace Morvet {

void GrenadeLook::Awake() {
  grenade_ = GetComponent<GrenadeController>();
  if (GrenadeController* g = grenade_.Get())
    bounced_ = g->bounced.Add([this] {
      if (!impactSound.empty()) PlayOneOf(context(), aus.Get(), {impactSound});
    });
}

void GrenadeLook::OnDestroy() {
  if (GrenadeController* g = grenade_.Get()) g->bounced.Remove(bounced_);
}

}  // namespace Morvet
