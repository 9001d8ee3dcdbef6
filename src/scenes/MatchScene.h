#pragma once
// The game scene: every map of the catalogue (one is switched on by the
// match manager) and the match manager itself, with its values from the
// settings table and the multikill table from content/data/multikills.json.
#include <string>
#include <vector>

#include "sim/match/KillData.h"

namespace platform {
class Context;
class Resources;
}  // namespace platform

namespace Morvet {

class GameManager;

// The settings of a match ("match.gameLength", ...), for --help and --set.
void DeclareMatchSettings();
// Reads the multikill table; an unreadable file is logged and gives none.
std::vector<KillData> LoadMultikillTable(const platform::Resources& resources,
                                         const std::string& path = "data/multikills.json");
// Applies the settings table to a match manager.
void ApplyMatchSettings(platform::Context& ctx, GameManager& gm);
// Registers the game scene under `sceneName`.
void RegisterMatchScene(platform::Context& ctx, const std::string& sceneName);

}  // namespace Morvet
