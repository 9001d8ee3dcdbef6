#pragma once
// The menu's character list and weapon shop: their panels, the purchase and
// get-coins popups, and the menu buttons that open them. The selector becomes
// the connector's source of the player's character and weapon.
namespace platform {
class GameObject;
}

namespace Morvet {

class Connector;
class MenuBuilder;
class SampleMainMenu;

// Builds both screens on `canvas`; the menu's characterSelectionPanel,
// characterIconPresenter and coinsmain are set here.
void BuildCharacterAndShopScreens(MenuBuilder& ui, platform::GameObject* canvas, SampleMainMenu& menu,
                                  Connector* connector);

}  // namespace Morvet
