/*
 * Plays a random footstep clip of the player's current character data at the carried effects
 * volume, or nothing when a needed piece is absent.
 */
#include "view/effects/FootstepsAudioManager.h"

#include "persistence/DataCarrier.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "sim/character/PlayerController.h"

namespace Morvet {

void FootstepsAudioManager::Step() {
  PlayerController* p = player.Get();
  if (!p) return;
  const CharacterData* data = p->characterData();
  platform::AudioSource* source = p->aus.Get();
  if (!data || !source || data->footstepSFX.empty()) return;
  // The upper bound is excluded: three clips give 0, 1 or 2. The empty check above keeps this
  // range valid.
  const int i = context().random().RangeExclusive(0, static_cast<int>(data->footstepSFX.size()));
  source->PlayOneShot(data->footstepSFX[i], DataCarrier::Of(context()).SfxVolume);
}

}  // namespace Morvet
