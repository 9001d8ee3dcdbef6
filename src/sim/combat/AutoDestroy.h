#pragma once
// Ends a short-lived effect `delay` seconds after its object is switched on:
// switches it off again (`disableOnly`, hands a pooled effect back) or
// destroys it.
#include "platform/core/Component.h"

namespace Morvet {

class AutoDestroy : public platform::Component {
 public:
  bool disableOnly = true;
  float delay = 1;

  void OnEnable() override;
};

}  // namespace Morvet
