#pragma once
// Builds the game scene's presentation: the camera rig, the controls, the
// HUD canvas with every panel, and the blueprints of its copied parts
// (countdown numbers, message lines, scoreboard rows, floating bars, the
// emote bubble). It wires them to the match manager and picks the control
// mode of the device.
namespace platform {
class World;
}

namespace Morvet {

class GameManager;
class UIManager;

inline constexpr const char* kCountdownTextBlueprint = "HudCountdownText";
inline constexpr const char* kMessageTextBlueprint = "HudMessageText";
inline constexpr const char* kScoreboardRowBlueprint = "HudScoreboardRow";
inline constexpr const char* kFloatingBarBlueprint = "HudFloatingBar";

// Registers the HUD's blueprints (each once).
void RegisterHudBlueprints(platform::World& world);
// Builds the camera rig, the controls and the HUD of `gm`'s scene; returns the HUD.
UIManager* BuildMatchHud(platform::World& world, GameManager& gm);

}  // namespace Morvet
