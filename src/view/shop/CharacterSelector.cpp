#include "view/shop/CharacterSelector.h"

#include <algorithm>
#include <cctype>

#include "content/ContentSprites.h"
#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "sim/data/CombatData.h"
#include "view/character/CharacterIcon.h"
#include "view/menu/SampleMainMenu.h"
#include "view/shop/WeaponShop.h"

namespace Morvet {

namespace {
platform::Sprite WeaponIcon(platform::Context& ctx, const std::string& weaponId) {
  const WeaponData* w = CombatCatalog::Of(ctx).FindWeapon(weaponId);
  // An unknown weapon id or one without a HUD icon gives an empty sprite.
  if (!w || w->hudIcon.empty()) return {};
  return platform::Sprite{ContentSprites::Of(ctx).File(w->hudIcon)};
}
}  // namespace

// ---- one entry ----------------------------------------------------------------

void CharacterSelectorItem::Start() {
  if (!data) return;
  if (platform::Text* t = nameText.Get()) {
    std::string title = data->name;  // "pip" reads "Pip"
    if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    t->text = title;
  }
  if (platform::Image* i = icon.Get()) i->sprite = CharacterIcon(ContentSprites::Of(context()), *data);
  if (platform::Image* i = hp.Get()) i->SetFillAmount(static_cast<float>(data->maxHealth) / kFullHealth);
  if (platform::Image* i = ms.Get()) i->SetFillAmount(data->moveSpeed / kFullSpeed);
  if (platform::Image* i = startingWeaponIcon.Get()) i->sprite = WeaponIcon(context(), data->startingWeapon);
  MarkChosen();
}

void CharacterSelectorItem::MarkChosen() {
  const CharacterSelector* s = cs.Get();
  const int chosen = DataCarrier::Of(context()).chosenCharacter;
  const bool on = s && data && chosen >= 0 && chosen < s->CharacterCount() &&
                  s->characters[static_cast<std::size_t>(chosen)] == data;
  if (platform::GameObject* c = check.Get()) c->SetActive(on);
}

void CharacterSelectorItem::Select() {
  if (CharacterSelector* s = cs.Get()) s->SelectCharacter(data);
}

// ---- the selector -------------------------------------------------------------

int CharacterSelector::weaponindex() const {
  return context().Get<platform::PrefStore>().GetInt(PreferenceKeys::ChosenWeapon, 0);
}

void CharacterSelector::Awake() {
  // Bots and the match take their characters from this list.
  DataCarrier::Of(context()).characters = characters;
}

void CharacterSelector::Start() {
  DataCarrier& carried = DataCarrier::Of(context());
  const int stored = context().Get<platform::PrefStore>().GetInt(PreferenceKeys::ChosenCharacter, 0);
  // A stored index outside the list, as after the list got shorter, is ignored and DataCarrier
  // keeps the choice it already had.
  if (stored >= 0 && stored < CharacterCount()) carried.chosenCharacter = stored;
  ShowChosenIcon();
  if (WeaponShop* shop = weaponshop.Get()) {
    // The listener holds a Ref and checks it on each call instead of capturing this. It ignores
    // the index it is given, because ChangeWeapon reads the selection from the shop.
    platform::Ref<CharacterSelector> self(this);
    listenerId_ = shop->onWeaponChanged.Add([self](int) {
      if (CharacterSelector* s = self.Get()) s->ChangeWeapon();
    });
  }
  // Must follow the subscription: the shop raises its event during this call, and a listener added
  // later would miss it, leaving weaponTrans at 0.
  ReWeaapon();
  Refresh();
}

void CharacterSelector::OnDestroy() {
  if (WeaponShop* shop = weaponshop.Get()) shop->onWeaponChanged.Remove(listenerId_);
  if (Connector* c = Connector::instance(context()); c && c->characterSelector == this) c->characterSelector = nullptr;
}

void CharacterSelector::Refresh() {
  platform::GameObject* holder = content.Get();
  if (!holder || !itemPrefab) return;
  platform::Transform* parent = &holder->transform();
  // The loop walks a copy, so destroying entries cannot disturb the list it runs over.
  const std::vector<platform::Transform*> old = parent->children();
  for (platform::Transform* child : old) world().Destroy(&child->gameObject());
  platform::World::ConstructionScope scope(world());
  for (const CharacterDataPtr& data : characters) {
    CharacterSelectorItem* item = itemPrefab(*parent);
    if (!item) continue;
    item->cs = this;
    item->data = data;
  }
}

void CharacterSelector::SelectCharacter(const CharacterDataPtr& data) {
  // The panel closes before the lookup, so it closes even when the character turns out not to be
  // in the list.
  if (SampleMainMenu* m = mainMenu.Get())
    if (platform::GameObject* panel = m->characterSelectionPanel.Get()) panel->SetActive(false);
  int index = -1;
  for (int i = 0; i < CharacterCount(); ++i)
    if (characters[static_cast<std::size_t>(i)] == data) index = i;  // the last match wins
  if (index < 0) {
    platform::log::Error("CharacterSelector: the selected character is not in the list");
    return;
  }
  // DataCarrier holds the choice for the running game, the preference store for the next start.
  DataCarrier::Of(context()).chosenCharacter = index;
  context().Get<platform::PrefStore>().SetInt(PreferenceKeys::ChosenCharacter, index);
  ShowChosenIcon();
}

void CharacterSelector::ShowChosenIcon() {
  if (platform::GameObject* holder = content.Get())
    for (platform::Transform* child : holder->transform().children())
      if (auto* item = child->gameObject().GetComponent<CharacterSelectorItem>()) item->MarkChosen();
  const int chosen = DataCarrier::Of(context()).chosenCharacter;
  if (chosen < 0 || chosen >= CharacterCount()) return;
  if (SampleMainMenu* m = mainMenu.Get())
    if (platform::Image* i = m->characterIconPresenter.Get())
      i->sprite = CharacterIcon(ContentSprites::Of(context()), *characters[static_cast<std::size_t>(chosen)]);
}

void CharacterSelector::ChangeWeapon() {
  const WeaponShop* shop = weaponshop.Get();
  const int selected = shop ? shop->SelectedWeapon() : 0;
  platform::log::Debug("selweapon", selected);
  // Only the first character takes the shop's weapon; the others keep their own startingWeapon. A
  // selection beyond the weapons list changes nothing here.
  if (!characters.empty() && selected >= 0 && selected < static_cast<int>(weapons.size()))
    characters.front()->startingWeapon = weapons[static_cast<std::size_t>(selected)];
  context().Get<platform::PrefStore>().SetInt(PreferenceKeys::ChosenWeapon, selected);
  if (selected >= 0 && selected < kShopWeapons) weaponTrans = selected;
}

void CharacterSelector::RemoveWeapon() {
  auto& store = context().Get<platform::PrefStore>();
  const std::string old = store.GetString(PreferenceKeys::Weapons);
  // Read before ChangeWeapon below overwrites the stored choice. With "023" and weapon 2 chosen,
  // the string becomes "003" and the stored choice ends as 0.
  const int used = weaponindex();
  store.SetString(PreferenceKeys::Weapons, UseUpWeapon(old, used));
  platform::log::Debug("RemoveWeapon ", used, ": \"", old, "\" -> \"", store.GetString(PreferenceKeys::Weapons), "\"");
  if (WeaponShop* shop = weaponshop.Get()) {
    // The string must already be updated, since CheckWeapon reads it again to decide which price
    // panels to hide. It raises no event, so ChangeWeapon has to be called directly afterwards.
    shop->CheckWeapon(used);
    // The shop now selects the pistol; the next game starts with it, and the
    // used weapon is not given back by a later re-selection.
    ChangeWeapon();
  }
}

void CharacterSelector::ReWeaapon() {
  WeaponShop* shop = weaponshop.Get();
  if (!shop) return;
  const int last = weaponindex();
  // The pistol needs no digit to count as owned. A weapon whose digit is gone, or an index out of
  // range, falls back to the pistol.
  const bool owned =
      last == 0 || OwnsWeaponDigit(context().Get<platform::PrefStore>().GetString(PreferenceKeys::Weapons), last);
  shop->ChangeWeapon(owned ? last : 0);
}

}  // namespace Morvet
