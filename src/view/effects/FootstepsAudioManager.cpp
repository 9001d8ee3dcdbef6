#include "view/effects/FootstepsAudioManager.h"

#include "content/ContentSounds.h"
#include "persistence/DataCarrier.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"

namespace Morvet {

void FootstepsAudioManager::Step() {
  platform::AudioSource* s = source.Get();
  if (!data || !s || data->footstepSFX.empty()) return;
  const int i = context().presentationRandom().RangeExclusive(0, static_cast<int>(data->footstepSFX.size()));
  s->PlayOneShot(ContentSounds::Of(context()).Clip(data->footstepSFX[static_cast<std::size_t>(i)]),
                 DataCarrier::Of(context()).SfxVolume);
}

}  // namespace Morvet
