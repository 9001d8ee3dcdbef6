#include "view/customise/CharacterCustomizer.h"

#include "persistence/DataCarrier.h"
#include "persistence/OwnedCosmetics.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "sim/character/PlayerController.h"
#include "view/character/CharacterPresentation.h"
#include "view/customise/ColorWheelControl.h"
#include "view/customise/MenuPortrait.h"
#include "view/dressing/CosmeticsManager.h"

namespace Morvet {

namespace {

void RemoveChildren(platform::World& w, platform::GameObject* parent) {
  if (!parent) return;
  // A copy of the list, so the loop doesn't depend on the parent's children while they are being
  // destroyed.
  const std::vector<platform::Transform*> old = parent->transform().children();
  for (platform::Transform* child : old) w.Destroy(&child->gameObject());
}

// The carried choice an equip writes, or none (ears are not worn).
int* WornChoice(DataCarrier& d, CosmeticType type) {
  switch (type) {
    case CosmeticType::Hat: return &d.chosenHat;
    case CosmeticType::Body: return &d.chosenBody;
    case CosmeticType::Eyes: return &d.chosenEye;
    case CosmeticType::Pupils: return &d.chosenPupil;
    case CosmeticType::Mouths: return &d.chosenMouths;
    case CosmeticType::Ears: return nullptr;
    case CosmeticType::Hairs: return &d.chosenHairs;
    case CosmeticType::Glasses: return &d.chosenGlasses;
    case CosmeticType::Masks: return &d.chosenMasks;
    case CosmeticType::Cosmetics: return &d.chosenCosmetics;
  }
  return nullptr;
}

// The carried choice an equipped mark compares with, for the kinds that show one.
const int* MarkedChoice(DataCarrier& d, CosmeticType type) {
  // The remaining wearable kinds, such as Hairs and Masks, give null here, and
  // InventorySlot::Refresh then leaves the check object alone.
  const bool marked = type == CosmeticType::Hat || type == CosmeticType::Body || type == CosmeticType::Eyes ||
                      type == CosmeticType::Mouths || type == CosmeticType::Glasses;
  return marked ? WornChoice(d, type) : nullptr;
}

// Whether the player may wear `item` without paying for it.
bool Wearable(platform::Context& ctx, const CosmeticItemData& item, int index) {
  return item.price <= 0 || OwnsCosmetic(ctx.Get<platform::PrefStore>(), item.itemType, index);
}

}  // namespace

void TakeOffUnownedCosmetics(platform::Context& ctx) {
  DataCarrier& carried = DataCarrier::Of(ctx);
  const ItemDatabase& items = ItemDatabase::Of(ctx);
  bool changed = false;
  for (int kind = 0; kind <= static_cast<int>(CosmeticType::Cosmetics); ++kind) {
    const auto type = static_cast<CosmeticType>(kind);
    int* choice = WornChoice(carried, type);
    const CosmeticList& list = items.List(type);
    if (!choice || *choice < 0 || *choice >= static_cast<int>(list.size())) continue;
    if (Wearable(ctx, *list[static_cast<std::size_t>(*choice)], *choice)) continue;
    *choice = -1;
    changed = true;
  }
  if (changed) carried.SaveData();
}

// ---- one slot -----------------------------------------------------------------

void InventorySlot::Refresh() {
  if (platform::Image* i = iconImage.Get()) {
    i->SetEnabled(curItem != nullptr);
    if (curItem) i->sprite = curItem->icon;
  }
  if (!curItem) return;
  // An item that is free or bought shows no price.
  const bool charged = !Wearable(context(), *curItem, ItemDatabase::Of(context()).IndexOf(curItem));
  if (platform::Text* t = price.Get()) t->text = charged ? std::to_string(curItem->price) : std::string();
  if (platform::GameObject* c = coin.Get()) c->SetActive(charged);
  DataCarrier& carried = DataCarrier::Of(context());
  if (const int* choice = MarkedChoice(carried, curItem->itemType)) {
    const CosmeticList& list = ItemDatabase::Of(context()).List(curItem->itemType);
    const bool on =
        *choice >= 0 && *choice < static_cast<int>(list.size()) && list[static_cast<std::size_t>(*choice)] == curItem;
    if (platform::GameObject* c = check.Get()) c->SetActive(on);
  }
}

void InventorySlot::Select() {
  // Reached for an empty slot alone: no price is compared, and a filled slot goes straight to
  // Equip.
  if (!curItem) {
    platform::log::Debug("Not enough money!");
    return;
  }
  if (CharacterCustomizer* c = cc.Get()) c->Equip(curItem);
}

// ---- the screen -------------------------------------------------------------------

CosmeticsManager* CharacterCustomizer::previewDress() const {
  PlayerController* p = preview.Get();
  return p ? p->GetComponent<CosmeticsManager>() : nullptr;
}

void CharacterCustomizer::CreatePreview() {
  platform::World& w = world();
  if (PlayerController* old = preview.Get()) w.Destroy(&old->gameObject());
  preview = {};
  platform::GameObject* handler = playerPreviewHandler.Get();
  if (!handler) {
    platform::log::Error("CharacterCustomizer: no place for the preview");
    return;
  }
  preview = CreatePreviewCharacter(w, playerPrefab, *handler);
}

void CharacterCustomizer::RefreshPreview() {
  // Refreshing the preview also saves the selections. With no preview to do it, they are saved
  // directly, so a choice made without one is still kept.
  if (CosmeticsManager* dress = previewDress()) dress->Refresh(CarriedCosmetics(context()));
  else DataCarrier::Of(context()).SaveData();
}

void CharacterCustomizer::Start() {
  CreatePreview();
  cs = SampleInventory::Of(context()).bodys;
  ChangeSlots();
  RefreshSlots();
  // Must come before RefreshPreview, which dresses the character from the carried selections and
  // saves them; the other way round, the older values would be saved first.
  DataCarrier::Of(context()).LoadData();
  RefreshPreview();
}

void CharacterCustomizer::Open() {
  CreatePreview();
  RefreshSlots();
  RefreshPreview();
}

// Body, eyes and hats also move the wheel to their carried colour; PickColor writes nothing, and
// which colour the wheel edits is set separately through ItemChange. An index outside 0 to 9 keeps
// the current list and rebuilds its slots.
void CharacterCustomizer::MenuChange(int index) {
  RemoveChildren(world(), slotHandler.Get());
  // Copying the lists copies shared pointers, not items, so IndexOf still finds what the grid
  // shows.
  const SampleInventory inventory = SampleInventory::Of(context());
  const DataCarrier& carried = DataCarrier::Of(context());
  ColorWheelControl* wheel = ColorWheel.Get();
  switch (index) {
    case 0:
      cs = inventory.bodys;
      if (wheel) wheel->PickColor(carried.selectedColor);
      break;
    case 1:
      cs = inventory.eyes;
      if (wheel) wheel->PickColor(carried.eyeColor);
      break;
    case 2: cs = inventory.mouths; break;
    case 3: cs = inventory.ears; break;
    case 4: cs = inventory.hairs; break;
    case 5: cs = inventory.glasses; break;
    case 6: cs = inventory.masks; break;
    case 7:
      cs = inventory.hats;
      if (wheel) wheel->PickColor(carried.hatColor);
      ColorChack(true);
      break;
    case 8: cs = inventory.cosmetics; break;
    case 9: cs = inventory.pupil; break;
    default: break;
  }
  ChangeSlots();
  RefreshSlots();
}

// Leaves the new slots without items; RefreshSlots must follow to fill them. The old references
// are dropped together with their objects, and without a handler or a slot blueprint the grid
// stays empty.
void CharacterCustomizer::ChangeSlots() {
  RemoveChildren(world(), slotHandler.Get());
  curSlots.clear();
  platform::GameObject* handler = slotHandler.Get();
  if (!handler || !slotPrefab) return;
  platform::World::ConstructionScope scope(world());
  for (int i = 0; i < static_cast<int>(cs.size()); ++i) {
    InventorySlot* slot = slotPrefab(handler->transform(), i);
    if (!slot) continue;
    // Set inside the construction scope, so a slot already knows its screen when it wakes.
    slot->cc = this;
    curSlots.emplace_back(slot);
  }
}

void CharacterCustomizer::RefreshSlots() {
  for (std::size_t i = 0; i < curSlots.size(); ++i) {
    InventorySlot* slot = curSlots[i].Get();
    if (!slot) continue;
    // Slots beyond the end of the list are emptied, which also hides their icon.
    slot->curItem = i < cs.size() ? cs[i] : nullptr;
    slot->Refresh();
  }
}

void CharacterCustomizer::Equip(const CosmeticItemPtr& item) {
  if (!item) return;
  DataCarrier& carried = DataCarrier::Of(context());
  if (int* choice = WornChoice(carried, item->itemType)) {
    const int n = ItemDatabase::Of(context()).IndexOf(item);
    // Putting on an item not owned yet buys it; without the coins it stays off.
    if (*choice != n && !Wearable(context(), *item, n) &&
        !BuyCosmetic(context().Get<platform::PrefStore>(), item->itemType, n, item->price)) {
      if (platform::GameObject* popup = getCoinsPopup.Get()) popup->SetActive(true);
      return;
    }
    *choice = *choice == n ? -1 : n;
    if (item->itemType == CosmeticType::Hat) ColorChack(true);
  }
  RefreshSlots();
  RefreshPreview();
}

void CharacterCustomizer::RandCust() {
  if (CosmeticsManager* dress = previewDress()) dress->RandomCustomise();
  TakeOffUnownedCosmetics(context());
  if (CosmeticsManager* dress = previewDress()) dress->Refresh(CarriedCosmetics(context()));
  RefreshSlots();  // the marks follow the new choices
}

void CharacterCustomizer::ColorChange() {
  if (CosmeticsManager* dress = previewDress()) dress->ColorChanged();
}

void CharacterCustomizer::ColorChack(bool mind) {
  platform::GameObject* panel = ColorW.Get();
  if (!panel) return;
  const int hat = DataCarrier::Of(context()).chosenHat;
  // With mind true, hats 3, 4 and 5 hide the panel; hat 2, hat 6 and no hat (-1) show it.
  panel->SetActive(!mind || !(hat >= 3 && hat <= 5));
}

}  // namespace Morvet
