#pragma once
// Plays a footstep on the character's audio source when the walk animation
// raises its "Step" event.
#include "platform/core/Component.h"

namespace Morvet {

class PlayerController;

class FootstepsAudioManager : public platform::Component {
 public:
  platform::Ref<PlayerController> player;

  // One random clip of the active body's footstep sounds.
  void Step();
};

}  // namespace Morvet
