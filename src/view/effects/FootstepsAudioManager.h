#pragma once
// Plays a footstep on the character's sound source when the walk animation
// of one body raises its "Step" event.
#include "platform/core/Component.h"
#include "sim/data/CharacterData.h"

namespace platform {
class AudioSource;
}

namespace Morvet {

class FootstepsAudioManager : public platform::Component {
 public:
  CharacterDataPtr data;  // the body whose legs walk
  platform::Ref<platform::AudioSource> source;

  // One random clip of the body's footstep sounds.
  void Step();
};

}  // namespace Morvet
