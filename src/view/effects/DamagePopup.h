#pragma once
// The damage number over a hit character (the pooled "DamagePopup" object):
// it shows the number, nudged by a random offset so that numbers of quick
// hits do not cover each other, and switches itself off when its animation ends.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class Text;
}

namespace Morvet {

class DamagePopup : public platform::Component {
 public:
  platform::Ref<platform::Text> damageText;
  platform::Vec2 randomPos{0.3f, 0.2f};
  // Seconds the popup stays before it switches itself off.
  float lifetime = 0.8f;

  // Shows `damage` and moves by a random offset within +-randomPos.
  void Set(int damage);
  // Switches the popup off (back to its pool).
  void Disable();
  void OnEnable() override;
};

}  // namespace Morvet
