#pragma once
// Sounds of the sound manifest (sounds/manifest.json) by name, group and
// role. The one place that knows where a sound's file lies: a name the
// manifest does not list is looked for at sounds/sfx/<name>.wav, so game data
// naming a sound outside the manifest still plays it.
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {
class Context;
class Resources;
}  // namespace platform

namespace Morvet {

class ContentSounds {
 public:
  // Read once per client from its content; a missing or broken manifest is
  // logged and leaves only the file-name rule.
  static const ContentSounds& Of(platform::Context& ctx);
  static ContentSounds Load(const platform::Resources& resources);

  // The clip of a name such as "hurt_0"; none for an empty name.
  platform::AudioClipPtr Clip(const std::string& name) const;
  // The clips of a group ("footsteps"); a name that is no group is one clip.
  std::vector<platform::AudioClipPtr> Group(const std::string& name) const;
  // The clip a role names ("menu_click"; the first one when it names a
  // group); none when the role is unknown.
  platform::AudioClipPtr Role(const std::string& role) const;
  // The clip names a role lists ("music_backgrounds"); one name for a role
  // naming one sound, none when unknown.
  const std::vector<std::string>& RoleNames(const std::string& role) const;
  // True when the manifest listed sounds.
  bool loaded() const { return !clips_.empty(); }

 private:
  std::map<std::string, platform::AudioClipPtr> clips_;
  std::map<std::string, std::vector<std::string>> groups_;
  std::map<std::string, std::vector<std::string>> roles_;
};

}  // namespace Morvet
