#pragma once
// How a grenade sounds on this client: its impact sound at every bounce it
// hears of. Added to every grenade by the view's dresser.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform {
class AudioSource;
}

namespace Morvet {

class GrenadeController;

class GrenadeLook : public platform::Component {
 public:
  std::string impactSound;  // sound name
  platform::Ref<platform::AudioSource> aus;

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Ref<GrenadeController> grenade_;
  platform::ListenerId bounced_ = 0;
};

}  // namespace Morvet
