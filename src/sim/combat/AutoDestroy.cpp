/*
 * Every enabling arms a fresh countdown; the switch-off path first drops a pending one, so a
 * pooled object reused early keeps its full delay.
 */
#include "sim/combat/AutoDestroy.h"

#include "platform/core/World.h"

namespace Morvet {

void AutoDestroy::OnEnable() {
  if (disableOnly) {
    CancelInvoke("SwitchOff");
    Invoke("SwitchOff", delay, [this] { gameObject().SetActive(false); });
  } else {
    world().Destroy(&gameObject(), delay);
  }
}

}  // namespace Morvet
