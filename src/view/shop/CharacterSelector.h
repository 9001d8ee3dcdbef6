#pragma once
// The menu's character list and the chosen starting weapon. Selecting a
// character closes the selection panel and shows its icon on the main menu;
// the weapon follows the shop's selection. The connector asks it for the
// player's choices when it joins a room, and for what bots draw from.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "sim/data/CharacterData.h"
#include "sim/online/Connector.h"

namespace platform {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace platform

namespace Morvet {

class CharacterSelector;
class SampleMainMenu;
class WeaponShop;

// One entry of the character list.
class CharacterSelectorItem : public platform::Component {
 public:
  CharacterDataPtr data;
  platform::Ref<platform::Text> nameText;
  platform::Ref<platform::Image> icon;
  platform::Ref<platform::Image> hp;  // filled bar: maximum health
  platform::Ref<platform::Image> ms;  // filled bar: move speed
  platform::Ref<platform::Image> startingWeaponIcon;
  platform::Ref<platform::GameObject> check;  // shown on the chosen character's entry
  platform::Ref<CharacterSelector> cs;

  // Bars are full at these values.
  static constexpr float kFullHealth = 150;
  static constexpr float kFullSpeed = 80;

  void Select();
  // Shows the check mark when this entry's character is the chosen one.
  void MarkChosen();
  // Shows the character's name, icon, health, speed and starting weapon.
  void Start() override;
};

class CharacterSelector : public platform::Component, public CharacterChoices {
 public:
  // Builds one list entry under `parent` (the scene's entry blueprint); the
  // entry's fields are filled by the selector.
  using ItemBlueprint = std::function<CharacterSelectorItem*(platform::Transform& parent)>;

  ItemBlueprint itemPrefab;
  std::vector<CharacterDataPtr> characters;
  platform::Ref<platform::GameObject> content;  // parent of the list entries
  platform::Ref<SampleMainMenu> mainMenu;
  std::vector<std::string> weapons;  // weapon ids, in shop order
  platform::Ref<WeaponShop> weaponshop;
  int weaponTrans = 0;  // the chosen weapon as published in "chosenWeapon"
  // Hats a bot draws from (the item catalogue's hat count).
  int hatCount = 0;

  // The weapon chosen last: kept in the store, so it survives scene changes
  // and restarts.
  int weaponindex() const;

  void Refresh();
  void SelectCharacter(const CharacterDataPtr& data);
  // Takes over the shop's selection.
  void ChangeWeapon();
  // Uses up the chosen weapon (a game was started with it).
  void RemoveWeapon() override;
  // Re-selects the last weapon in the shop.
  void ReWeaapon();

  // CharacterChoices
  int CharacterCount() const override { return static_cast<int>(characters.size()); }
  int HatCount() const override { return hatCount; }
  int ChosenWeapon() const override { return weaponTrans; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowChosenIcon();
  int listenerId_ = 0;
};

}  // namespace Morvet
