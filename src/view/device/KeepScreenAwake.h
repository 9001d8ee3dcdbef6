#pragma once
// Keeps the device's screen from sleeping for as long as its scene runs (the
// match scene carries one): sets DisplaySettings::screenNeverSleeps when it
// wakes and clears it when it is destroyed.
#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "view/device/DisplaySettings.h"

namespace Morvet {

class KeepScreenAwake : public platform::Component {
 public:
  void Awake() override { context().Get<DisplaySettings>().screenNeverSleeps = true; }
  void OnDestroy() override { context().Get<DisplaySettings>().screenNeverSleeps = false; }
};

}  // namespace Morvet
