#include "view/combat/CombatSounds.h"

#include "content/ContentSounds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

namespace Morvet {

void PlayOneOf(platform::Context& ctx, platform::AudioSource* source, const std::vector<std::string>& names) {
  if (!source || names.empty()) return;
  const int pick = ctx.presentationRandom().RangeExclusive(0, static_cast<int>(names.size()));
  source->PlayOneShot(ContentSounds::Of(ctx).Clip(names[static_cast<std::size_t>(pick)]));
}

platform::AudioSource* SoundSourceOf(platform::GameObject& object) {
  return object.transform().root()->gameObject().GetComponent<platform::AudioSource>();
}

}  // namespace Morvet
