#include "view/combat/PickupLook.h"

#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/data/CombatData.h"
#include "sim/items/PowerUpPickup.h"
#include "sim/items/WeaponPickup.h"

namespace Morvet {

void PickupLook::Awake() {
  // The pickup, on the same object, has woken first and resolved its item.
  platform::SpriteRenderer* r = itemGraphic.Get();
  if (!r) return;
  if (const auto* weapon = GetComponent<WeaponPickup>(); weapon && weapon->itemHandled())
    r->sprite.path = weapon->itemHandled()->sprite;
  if (const auto* powerUp = GetComponent<PowerUpPickup>(); powerUp && powerUp->itemHandled())
    r->sprite.path = powerUp->itemHandled()->icon;
}

}  // namespace Morvet
