#pragma once
// Combat's sound picks: one of a list of sound names, drawn from the
// presentation's random source, so what is heard never changes the match.
#include <string>
#include <vector>

namespace platform {
class AudioSource;
class Context;
class GameObject;
}  // namespace platform

namespace Morvet {

// Plays one of `names` (by the content's sound names) on `source`; nothing
// without a source or a name.
void PlayOneOf(platform::Context& ctx, platform::AudioSource* source, const std::vector<std::string>& names);
// The sound source of a character or an object (on its root object).
platform::AudioSource* SoundSourceOf(platform::GameObject& object);

}  // namespace Morvet
