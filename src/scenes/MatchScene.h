#pragma once
// The game scene: the simulation's match (sim/match/MatchSetup.h) with the
// presentation on top: the combat and effects dressing, the characters'
// presentation, the HUD and the keep-awake.
#include <string>

namespace platform {
class Context;
}  // namespace platform

namespace Morvet {

// The settings of a match, the rules' and the presentation's, for --help and --set.
void DeclareMatchSettings();
// Registers the game scene under `sceneName`.
void RegisterMatchScene(platform::Context& ctx, const std::string& sceneName);

}  // namespace Morvet
