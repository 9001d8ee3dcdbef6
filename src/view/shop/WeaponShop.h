#pragma once
// The weapon shop: eight weapons with their stats and prices. A weapon is
// owned while its digit is in the stored "WEAPONS" string (the pistol's "0"
// doubles as the used-up mark); buying takes the price off "COINS" and owns
// and selects the weapon. The price panels show what is not owned, the one
// shown check mark the selection.
#include <array>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"

namespace platform {
class GameObject;
class Image;
class PrefStore;
class RectTransform;
class Slider;
class Text;
}  // namespace platform

namespace Morvet {

class MenuOrientation;

inline constexpr int kShopWeapons = 8;

class WeaponShop : public platform::Component {
 public:
  template <class T>
  using Ref = platform::Ref<T>;
  using ObjectRef = Ref<platform::GameObject>;
  template <class T>
  using PerWeapon = std::array<T, kShopWeapons>;

  PerWeapon<ObjectRef> pricepanel;  // shown: not owned
  PerWeapon<ObjectRef> checkmarks;  // the shown one marks the selection
  PerWeapon<Ref<platform::Text>> Pricelist;
  int ItemIndex = 0;  // the weapon in the purchase popup
  PerWeapon<platform::Sprite> weaponimg;
  Ref<platform::Image> weaponSelected;
  Ref<platform::Text> PriceSelected;
  ObjectRef BuyingPopup;
  ObjectRef GetCoinsPopup;
  Ref<platform::RectTransform> Stats;
  Ref<platform::Slider> dmg, amm, fr;
  Ref<platform::Text> Dmg, Amm, Fr;
  Ref<platform::Text> buyHead;
  Ref<platform::Slider> buydmg, buyamm, buyfr;
  Ref<platform::Text> buyDmg, buyAmm, buyFr;
  Ref<platform::Text> WeaponName;
  PerWeapon<int> damage{18, 22, 13, 120, 13, 8, 120, 14};
  PerWeapon<int> ammo{19, 18, 40, 6, 12, 60, 7, 40};
  PerWeapon<double> firerate{4, 3, 8, 2, 0.9, 15, 0.5, 8};
  PerWeapon<std::string> weaponNames{"PISTOL",  "REVOLVER", "M16",          "ROCKET LAUNCHER",
                                     "SHOTGUN", "SMG",      "SNIPER RIFLE", "AK-47"};
  // Where ShowStat puts the stats panel for each weapon (anchored position;
  // the scene sets the places of its own layout).
  PerWeapon<platform::Vec2> statsPlaces{
      {{-694, 315}, {-445, 315}, {331, 315}, {-694, 155}, {-445, 155}, {331, 155}, {-694, 0}, {-445, 0}}};
  // The menu's shapes: on a tall canvas the stats keep their place under the tiles.
  platform::Ref<MenuOrientation> shapes;
  // Raised with the index whenever a weapon becomes owned and selected.
  platform::Event<int> onWeaponChanged;

  // Owned: select it; else open the purchase popup for it.
  void BuyingItem(int index);
  // Fills the purchase popup for ItemIndex.
  void PopupBuy();
  // Buys ItemIndex when the coins suffice (else opens the coins popup).
  void Buy();
  // Owns (appends its digit once) and selects a weapon.
  void ChangeWeapon(int index);
  // The first weapon whose check mark is shown, or 0.
  int SelectedWeapon() const;
  void ShowStat(int index);
  // Refreshes after weapon `ing` was used up: the pistol becomes the selection.
  void CheckWeapon(int ing);
  // Whether the weapon's price panel is hidden.
  bool Owned(int index) const;

  void Start() override;

  // The price label of a weapon as a plain decimal integer, if it is one.
  std::optional<int> Price(int index) const;

 private:
  platform::PrefStore& store() const;
  // Damage, ammo and fire rate of weapon i into three sliders and numbers.
  void FillStats(std::size_t i, const std::array<Ref<platform::Slider>, 3>& sliders,
                 const std::array<Ref<platform::Text>, 3>& numbers) const;
};

// "WEAPONS" helpers. A weapon digit is in the string.
bool OwnsWeaponDigit(const std::string& weapons, int index);
// The string with every digit of `index` replaced by "0".
std::string UseUpWeapon(const std::string& weapons, int index);
// A number in its shortest decimal form, never in exponent notation ("0.9", "15", "60").
std::string ShortNumber(double value);

}  // namespace Morvet
