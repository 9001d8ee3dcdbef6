#include "view/shop/WeaponShop.h"

#include <charconv>
#include <string>

#include "localization/Locale.h"
#include "persistence/Coins.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "view/menu/MenuOrientation.h"

namespace Morvet {

namespace {

void Show(const WeaponShop::ObjectRef& o, bool on) {
  if (platform::GameObject* g = o.Get(); g && g->activeSelf() != on) g->SetActive(on);
}
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool InRange(int index) { return index >= 0 && index < kShopWeapons; }
void SetText(const platform::Ref<platform::Text>& t, const std::string& s) {
  if (platform::Text* text = t.Get()) text->text = s;
}
// Sets the value without raising the slider's change event, as these sliders only display stats.
void SetSlider(const platform::Ref<platform::Slider>& s, double v) {
  if (platform::Slider* slider = s.Get()) slider->SetValueWithoutNotify(static_cast<float>(v));
}

}  // namespace

bool OwnsWeaponDigit(const std::string& weapons, int index) {
  if (!InRange(index)) return false;
  // One character per weapon works because kShopWeapons is 8, so every index is a single digit.
  return weapons.find(static_cast<char>('0' + index)) != std::string::npos;
}

std::string UseUpWeapon(const std::string& weapons, int index) {
  std::string out;
  out.reserve(weapons.size());
  // Digits are overwritten, not removed, so the length stays the same: "0225" with index 2 gives
  // "0005". Index 0 changes nothing.
  for (char c : weapons) out += Digit(c) && c - '0' == index ? '0' : c;
  return out;
}

std::string ShortNumber(double value) {
  // Fixed notation: the shortest "%g" form of 60 is "6e+01".
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return result.ec == std::errc() ? std::string(buf, result.ptr) : std::to_string(value);
}

platform::PrefStore& WeaponShop::store() const { return context().Get<platform::PrefStore>(); }

bool WeaponShop::Owned(int index) const {
  if (!InRange(index)) return false;
  const platform::GameObject* panel = pricepanel[static_cast<std::size_t>(index)].Get();
  // A missing panel counts as not owned.
  return panel && !panel->activeSelf();
}

std::optional<int> WeaponShop::Price(int index) const {
  if (!InRange(index)) return std::nullopt;
  const platform::Text* label = Pricelist[static_cast<std::size_t>(index)].Get();
  if (!label) return std::nullopt;
  const std::string& text = label->text;
  int value = 0;
  // A plain decimal integer: digits only (an optional minus), nothing around it.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text left over after the number, as in "120 ", leaves ptr short of the end, and a number too
  // large for int sets ec. "-5" gets through here and is refused by Buy.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

void WeaponShop::Start() {
  ShowStat(0);
  for (char c : store().GetString(PreferenceKeys::Weapons)) {
    platform::log::Debug("CheckWeapon ", c);
    // Panels are only hidden here, never shown, so the scene must start with the panels of unowned
    // weapons visible. Digits 8 and 9 match no weapon and are skipped.
    if (Digit(c) && InRange(c - '0')) Show(pricepanel[static_cast<std::size_t>(c - '0')], false);
  }
}

void WeaponShop::BuyingItem(int index) {
  if (!InRange(index)) return;
  if (Owned(index)) {
    ChangeWeapon(index);
    return;
  }
  // Set before PopupBuy, which reads it, and kept for the later Buy.
  ItemIndex = index;
  Show(BuyingPopup, true);
  PopupBuy();
}

void WeaponShop::PopupBuy() {
  if (!InRange(ItemIndex)) return;
  const auto i = static_cast<std::size_t>(ItemIndex);
  SetText(buyHead, Localization::Locale::Of(context()).Lookup("weapon_panel_buy_header") + " " + weaponNames[i] + " ?");
  if (platform::Image* img = weaponSelected.Get()) img->sprite = weaponimg[i];
  SetText(PriceSelected, Pricelist[i] ? Pricelist[i]->text : std::string());
  // The names differ only in case: buydmg is the slider, buyDmg the number beside it.
  FillStats(i, {buydmg, buyamm, buyfr}, {buyDmg, buyAmm, buyFr});
}

void WeaponShop::Buy() {
  const std::optional<int> price = Price(ItemIndex);
  if (!price || *price < 0) {
    platform::log::Error("WeaponShop: the price of weapon ", ItemIndex,
                         " is not a plain whole number; nothing is sold");
    return;
  }
  // Payment comes before ChangeWeapon, so when the coins fall short neither the stored weapons nor
  // the selection change.
  if (!SpendCoins(store(), *price)) {
    Show(GetCoinsPopup, true);
    return;
  }
  ChangeWeapon(ItemIndex);
}

void WeaponShop::ChangeWeapon(int index) {
  if (!InRange(index)) return;
  std::string weapons = store().GetString(PreferenceKeys::Weapons);
  // Digits are kept in the order of purchase: "05" and weapon 3 give "053". Selecting an owned
  // weapon again adds nothing.
  if (!OwnsWeaponDigit(weapons, index)) store().SetString(PreferenceKeys::Weapons, weapons + std::to_string(index));
  // All marks are cleared first, because SelectedWeapon returns the lowest one shown and a
  // leftover could win.
  for (const ObjectRef& c : checkmarks) Show(c, false);
  Show(pricepanel[static_cast<std::size_t>(index)], false);
  Show(checkmarks[static_cast<std::size_t>(index)], true);
  // Raised last, since the character selector's listener calls SelectedWeapon and needs the new
  // mark in place.
  onWeaponChanged.Raise(index);
}

int WeaponShop::SelectedWeapon() const {
  for (int i = 0; i < kShopWeapons; ++i)
    if (const platform::GameObject* c = checkmarks[static_cast<std::size_t>(i)].Get(); c && c->activeSelf()) return i;
  return 0;
}

void WeaponShop::ShowStat(int index) {
  if (!InRange(index)) return;
  const auto i = static_cast<std::size_t>(index);
  const MenuOrientation* shape = shapes.Get();
  if (platform::RectTransform* r = Stats.Get(); r && !(shape && shape->upright())) r->anchoredPosition = statsPlaces[i];
  SetText(WeaponName, weaponNames[i]);
  FillStats(i, {dmg, amm, fr}, {Dmg, Amm, Fr});
}

void WeaponShop::FillStats(std::size_t i, const std::array<Ref<platform::Slider>, 3>& sliders,
                           const std::array<Ref<platform::Text>, 3>& numbers) const {
  // The order damage, ammo, fire rate must match the order of sliders and numbers the callers
  // pass.
  const double values[3] = {static_cast<double>(damage[i]), static_cast<double>(ammo[i]), firerate[i]};
  for (std::size_t k = 0; k < 3; ++k) {
    SetSlider(sliders[k], values[k]);
    SetText(numbers[k], ShortNumber(values[k]));
  }
}

void WeaponShop::CheckWeapon(int ing) {
  platform::log::Debug("checkweappp + ", ing);
  // Shown first, because the loop below hides it again if the string still holds its digit; the
  // caller must have replaced that digit already.
  if (InRange(ing)) Show(pricepanel[static_cast<std::size_t>(ing)], true);
  for (const ObjectRef& c : checkmarks) Show(c, false);
  Show(pricepanel[0], false);
  Show(checkmarks[0], true);
  bool owned = false;
  for (char c : store().GetString(PreferenceKeys::Weapons)) {
    platform::log::Debug("CheckWeapon ", c);
    if (!Digit(c)) continue;
    if (InRange(c - '0')) Show(pricepanel[static_cast<std::size_t>(c - '0')], false);
    // "0" is skipped because it is the pistol or a used-up mark. "003" therefore stays as it is,
    // while "00" is reset to an empty string.
    if (c != '0') owned = true;
  }
  if (!owned) store().SetString(PreferenceKeys::Weapons, "");
}

}  // namespace Morvet
