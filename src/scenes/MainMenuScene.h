#pragma once
// The "MainMenu" scene: the menu canvas (1280 x 720 reference) with every
// control of the main menu bound to its controller, the menu's audio, and the
// connector to the room service. Its values a host may change are the
// "frontend.*" settings.
#include <string>

namespace platform {
class Context;
class World;
}  // namespace platform

namespace Morvet {

inline constexpr const char* kMainMenuScene = "MainMenu";

// Declares the "frontend.*" settings table (privacy-policy address, ...).
void DeclareFrontendSettings();
// Builds the menu scene's objects into `world`.
void BuildMainMenu(platform::World& world);
// Registers the scene under `name`.
void RegisterMainMenuScene(platform::Context& ctx, const std::string& name = kMainMenuScene);

}  // namespace Morvet
