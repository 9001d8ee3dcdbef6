/*
 * Loads the sound manifest into three maps and answers lookups from them. Roles lead to names,
 * names to groups, and groups to clips, so Role goes through RoleNames, Group and Clip in turn.
 * Clip applies the file-name rule at the end of that path, which is why an empty set of maps still
 * gives usable clips for plain names. The maps are filled in Load, and the lookups leave them
 * unchanged.
 */
#include "content/ContentSounds.h"

#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace Morvet {
namespace {

constexpr const char* kManifest = "sounds/manifest.json";

// Lets the manifest write one name or a list: "a" gives [a], and ["a", 3, "b"] gives [a, b]. Other
// types give an empty list.
std::vector<std::string> Names(const nlohmann::json& v) {
  std::vector<std::string> out;
  if (v.is_string()) out.push_back(v.get<std::string>());
  if (v.is_array())
    for (const auto& n : v)
      if (n.is_string()) out.push_back(n.get<std::string>());
  return out;
}

}  // namespace

const ContentSounds& ContentSounds::Of(platform::Context& ctx) {
  struct Slot {
    explicit Slot(platform::Context& c) : sounds(Load(c.Get<platform::Resources>())) {}
    ContentSounds sounds;
  };
  return ctx.Get<Slot>().sounds;  // made on the client's first use
}

ContentSounds ContentSounds::Load(const platform::Resources& resources) {
  ContentSounds m;
  auto text = resources.LoadText(kManifest);
  if (!text) {
    platform::log::Error("sounds: ", kManifest, " is missing; sounds are looked for by file name only");
    return m;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, tested below.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    platform::log::Error("sounds: ", kManifest, " is not valid JSON");
    return m;
  }
  if (auto it = doc.find("sounds"); it != doc.end() && it->is_object())
    for (auto& [name, e] : it->items())
      if (e.is_object() && e.value("file", nlohmann::json()).is_string()) {
        // Read as raw JSON first, so a length of the wrong type becomes 0 instead of throwing.
        const auto seconds = e.value("seconds", nlohmann::json(0));
        m.clips_[name] =
            platform::AudioClip::Make(e["file"].get<std::string>(), seconds.is_number() ? seconds.get<float>() : 0.0f);
      }
  if (auto it = doc.find("groups"); it != doc.end() && it->is_object())
    for (auto& [name, list] : it->items()) m.groups_[name] = Names(list);
  if (auto it = doc.find("roles"); it != doc.end() && it->is_object())
    for (auto& [role, v] : it->items()) m.roles_[role] = Names(v);
  return m;
}

platform::AudioClipPtr ContentSounds::Clip(const std::string& name) const {
  if (name.empty()) return nullptr;
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  return platform::AudioClip::Make("sounds/sfx/" + name + ".wav");
}

std::vector<platform::AudioClipPtr> ContentSounds::Group(const std::string& name) const {
  std::vector<platform::AudioClipPtr> out;
  auto it = groups_.find(name);
  // A listed but empty group does not come here: it returns no clips, without the file-name rule.
  if (it == groups_.end()) {
    if (auto clip = Clip(name)) out.push_back(std::move(clip));
    return out;
  }
  // Members are looked up as clips, so a group named inside a group is not expanded.
  for (const std::string& n : it->second)
    if (auto clip = Clip(n)) out.push_back(std::move(clip));
  return out;
}

platform::AudioClipPtr ContentSounds::Role(const std::string& role) const {
  const std::vector<std::string>& names = RoleNames(role);
  if (names.empty()) return nullptr;
  // Just the first name counts: for a role listing [click, beep] where click is a group of click_0
  // and click_1, the result is click_0.
  auto group = Group(names.front());
  return group.empty() ? nullptr : group.front();
}

const std::vector<std::string>& ContentSounds::RoleNames(const std::string& role) const {
  static const std::vector<std::string> kNone;
  auto it = roles_.find(role);
  return it == roles_.end() ? kNone : it->second;
}

}  // namespace Morvet
