#include "sim/data/CharacterData.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace Morvet {

namespace {

std::vector<std::string> Names(const nlohmann::json& entry, const char* key) {
  std::vector<std::string> out;
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_array()) return out;
  for (const auto& n : *it)
    if (n.is_string()) out.push_back(n.get<std::string>());
  return out;
}

// Used when the characters file is missing or lists nobody.
CharacterDataPtr DefaultCharacter() {
  auto c = std::make_shared<CharacterData>();
  c->name = "pip";
  c->spriteFolder = "characters/pip";
  c->startingWeapon = "pistol";
  return c;
}

}  // namespace

CharacterCatalog& CharacterCatalog::Of(platform::Context& ctx) {
  auto* catalog = ctx.Find<CharacterCatalog>();
  if (catalog) return *catalog;
  CharacterCatalog& fresh = ctx.Get<CharacterCatalog>();
  fresh.Load(ctx.Get<platform::Resources>());
  return fresh;
}

void CharacterCatalog::Parse(const std::string& text, const std::string& source) {
  characters.clear();
  startingWeapons.clear();
  try {
    const auto doc = nlohmann::json::parse(text);
    const auto& list = doc.at("characters");
    if (!list.is_array()) throw std::runtime_error("\"characters\" is not a list");
    for (const auto& e : list) {
      if (!e.is_object()) {
        errors_.push_back(source + ": a character entry is not an object; skipped");
        continue;
      }
      auto c = std::make_shared<CharacterData>();
      c->name = e.value("name", std::string());
      c->spriteFolder = "characters/" + c->name;
      c->icon = e.value("icon", std::string());
      c->maxHealth = std::max(1, e.value("maxHealth", c->maxHealth));
      c->moveSpeed = e.value("moveSpeed", c->moveSpeed);
      c->jumpForce = e.value("jumpForce", c->jumpForce);
      c->startingWeapon = e.value("startingWeapon", std::string());
      c->grenades = std::max(0, e.value("grenades", c->grenades));
      c->footstepSFX = Names(e, "footstepSFX");
      c->jumpSFX = Names(e, "jumpSFX");
      c->landingsSFX = Names(e, "landingsSFX");
      characters.push_back(std::move(c));
    }
    startingWeapons.clear();
    if (auto it = doc.find("startingWeapons"); it != doc.end() && it->is_array())
      for (const auto& w : *it)
        if (w.is_string()) startingWeapons.push_back(w.get<std::string>());
  } catch (const std::exception& ex) {
    errors_.push_back(source + ": cannot read the characters: " + ex.what());
    characters.clear();
  }
  if (characters.empty()) {
    errors_.push_back(source + ": no playable character; using a default one");
    characters.push_back(DefaultCharacter());
  }
}

void CharacterCatalog::Load(const platform::Resources& resources, const std::string& path) {
  auto text = resources.LoadText(path);
  if (!text) {
    errors_.push_back(path + ": missing");
    Parse("{\"characters\": []}", path);
  } else {
    Parse(*text, path);
  }
  for (const std::string& e : errors_) platform::log::Error("CharacterCatalog: ", e);
}

const std::vector<CharacterDataPtr>& PlayableCharacters(platform::Context& ctx) {
  DataCarrier& carrier = DataCarrier::Of(ctx);
  if (carrier.characters.empty()) carrier.characters = CharacterCatalog::Of(ctx).characters;
  return carrier.characters;
}

}  // namespace Morvet
