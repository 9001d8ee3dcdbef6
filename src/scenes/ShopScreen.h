#pragma once
// The menu's character list and weapon shop: their panels, the purchase and
// get-coins popups, and the menu buttons that open them. The selector becomes
// the connector's source of the player's character and weapon.
#include <string>

namespace platform {
class GameObject;
class Settings;
}  // namespace platform

namespace Morvet {

class Connector;
class MenuBuilder;
class SampleMainMenu;

// The menu screens' settings ("frontend.dailyReward", "frontend.openScreen").
struct MenuScreenSettings {
  int dailyReward = 60;    // coins one claim gives
  std::string openScreen;  // shown when the menu opens: characters, shop, customise, reward
};
void DeclareMenuScreenSettings();
MenuScreenSettings ReadMenuScreenSettings(const platform::Settings& settings);

// The "not enough coins" popup (hidden) on `canvas`, for whatever sells for coins.
platform::GameObject* BuildGetCoinsPopup(MenuBuilder& ui, platform::GameObject* canvas);

// Builds both screens on `canvas`; the menu's characterSelectionPanel,
// characterIconPresenter and coinsmain are set here.
void BuildCharacterAndShopScreens(MenuBuilder& ui, platform::GameObject* canvas, SampleMainMenu& menu,
                                  Connector* connector);

}  // namespace Morvet
