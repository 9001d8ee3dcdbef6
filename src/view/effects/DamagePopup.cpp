#include "view/effects/DamagePopup.h"

#include <string>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"

namespace Morvet {

void DamagePopup::Set(int damage) {
  if (platform::Text* text = damageText.Get()) text->text = std::to_string(damage);
  auto& random = context().presentationRandom();
  const float dx = random.Range(-randomPos.x, randomPos.x);
  const float dy = random.Range(-randomPos.y, randomPos.y);
  transform().SetPosition(transform().position() + platform::Vec3{dx, dy, 0});
}

void DamagePopup::Disable() { gameObject().SetActive(false); }

void DamagePopup::OnEnable() {
  // Drops a timer left from an earlier use, which would otherwise cut the new showing short.
  CancelInvoke("Disable");
  Invoke("Disable", lifetime, [this] { Disable(); });
}

}  // namespace Morvet
