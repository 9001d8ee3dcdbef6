#pragma once
// The menu's custom-game screens: the lobby browser with the creation form,
// and the room screen with its player list, settings, chat and start button.
namespace platform {
class GameObject;
}

namespace Morvet {

class Connector;
class MenuBuilder;
class SampleMainMenu;

// Declares the lobby's settings ("online.chatAppId").
void DeclareLobbySettings();
// Builds both screens under `canvas`; the menu's custom-game button opens the
// browser and the menu shows the room screen while in a custom game.
void BuildLobbyScreens(MenuBuilder& ui, platform::GameObject* canvas, SampleMainMenu& menu, Connector& connector);

}  // namespace Morvet
