#pragma once
// How a pickup looks: the picture of the item it holds out (the weapon, or
// the power-up's icon), taken once the pickup knows its item. Added to
// every pickup by the view's dresser.
#include "platform/core/Component.h"

namespace platform {
class SpriteRenderer;
}

namespace Morvet {

class PickupLook : public platform::Component {
 public:
  platform::Ref<platform::SpriteRenderer> itemGraphic;

  void Awake() override;
};

}  // namespace Morvet
