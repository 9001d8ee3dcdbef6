#pragma once
// The number shown over a hit character: the pooled "DamagePopup" object
// carries it; the HUD draws it while the object is switched on.
#include "platform/core/Component.h"

namespace Morvet {

class DamageNumber : public platform::Component {
 public:
  int value = 0;
  void Set(int damage) { value = damage; }
};

}  // namespace Morvet
