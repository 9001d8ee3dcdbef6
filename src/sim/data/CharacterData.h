#pragma once
// A playable character's data: health, movement, starting weapon, grenades,
// and the names of its icon and sounds (the view looks them up). One per playable character, shared by every character
// object and by the carried selections (DataCarrier::characters lists them; a participant's character index points into
// that list). Read from content/data/characters.json.
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Context;
class Resources;
}  // namespace platform

namespace Morvet {

struct CharacterData {
  std::string icon;  // sprite name
  int maxHealth = 100;
  float moveSpeed = 50;  // full input walks at moveSpeed / 10 units per second
  float jumpForce = 12;  // vertical velocity of a jump
  // Weapon id of the starting weapon; empty: the character starts unarmed.
  std::string startingWeapon;
  int grenades = 2;
  // Sound names, one picked at random for each step, jump and landing.
  std::vector<std::string> footstepSFX;
  std::vector<std::string> jumpSFX;
  std::vector<std::string> landingsSFX;

  // Data id ("pip") and the sprite folder of its body layers.
  std::string name;
  std::string spriteFolder;
};

using CharacterDataPtr = std::shared_ptr<CharacterData>;

// The playable characters of one client, loaded once from the content files.
// A missing or broken file is logged and leaves a built-in default character,
// so a match can always spawn a body.
class CharacterCatalog {
 public:
  static CharacterCatalog& Of(platform::Context& ctx);

  // Parses `text` (the characters file); errors are appended to errors().
  void Parse(const std::string& text, const std::string& source);
  void Load(const platform::Resources& resources, const std::string& path = "data/characters.json");

  std::vector<CharacterDataPtr> characters;
  // Weapon ids a character may start with, in shop order (a participant's
  // chosen weapon indexes it).
  std::vector<std::string> startingWeapons;
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::vector<std::string> errors_;
};

// The carried list of playable characters of `ctx`, filled from the catalogue
// when nothing has set it yet.
const std::vector<CharacterDataPtr>& PlayableCharacters(platform::Context& ctx);

}  // namespace Morvet
