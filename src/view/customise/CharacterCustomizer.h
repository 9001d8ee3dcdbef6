#pragma once
// The customisation screen: a live preview of the player's character, a grid
// of item slots for one cosmetic kind at a time, a colour wheel and a random
// button. Every choice goes straight into the carried selections; the
// preview's refresh saves them. Items with a price are bought (once) when
// first put on.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "view/customise/ItemDatabase.h"

namespace platform {
class Context;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace platform

namespace Morvet {

class CharacterCustomizer;

// Takes off every worn item that has a price and was not bought (a random
// look, or a choice saved before items were charged), and saves the change.
void TakeOffUnownedCosmetics(platform::Context& ctx);
class ColorWheelControl;
class CosmeticsManager;
class PlayerController;

// One slot of the grid.
class InventorySlot : public platform::Component {
 public:
  CosmeticItemPtr curItem;
  platform::Ref<platform::Image> iconImage;
  platform::Ref<platform::GameObject> check;  // the equipped mark
  platform::Ref<platform::Text> price;        // empty when the item is free or owned
  platform::Ref<platform::GameObject> coin;   // shown with a price
  platform::Ref<CharacterCustomizer> cc;

  void Refresh();
  void Select();
};

class CharacterCustomizer : public platform::Component {
 public:
  // Makes slot `index` of the grid under `parent`.
  using SlotBlueprint = std::function<InventorySlot*(platform::Transform& parent, int index)>;

  std::string playerPrefab = "Player";  // blueprint of the preview character
  SlotBlueprint slotPrefab;
  platform::Ref<platform::GameObject> playerPreviewHandler;
  platform::Ref<platform::GameObject> slotHandler;
  CosmeticList cs;  // the list shown now
  platform::Ref<ColorWheelControl> ColorWheel;
  platform::Ref<platform::GameObject> ColorW;  // the wheel's panel
  std::vector<platform::Ref<InventorySlot>> curSlots;
  platform::Ref<PlayerController> preview;
  platform::Ref<platform::GameObject> getCoinsPopup;  // shown when an item costs more than the balance

  // Rebuilds the preview and refreshes it from the carried selections.
  void Open();
  // Shows one kind in the grid (0 bodys .. 9 pupil).
  void MenuChange(int index);
  // Puts an item on, or takes it off when it is already on.
  void Equip(const CosmeticItemPtr& item);
  void RandCust();
  void ColorChange();
  // Shows the wheel's panel (mind false), or hides it for the hats the
  // extra layer draws untinted (mind true).
  void ColorChack(bool mind);
  void ChangeSlots();
  void RefreshSlots();

  void Start() override;

 private:
  void CreatePreview();
  void RefreshPreview();
  CosmeticsManager* previewDress() const;
};

}  // namespace Morvet
