#pragma once
// Everything a match needs with no view: the match rules' settings, the
// multikill table and the simulation's half of the game scene (every map of
// the catalogue, one switched on by the match manager, with its fixtures;
// the match manager with its settings and table; combat; the bot spawner).
// A server's referee, a test or the game's match scene builds it the same.
#include <string>
#include <vector>

#include "sim/room/KillData.h"

namespace platform {
class Context;
class Resources;
class World;
}  // namespace platform

namespace Morvet {

class GameManager;

// The settings of the match rules ("match.gameLength", ...) and the bots',
// for --help and --set.
void DeclareMatchRuleSettings();
// Reads the multikill table; an unreadable file is logged and gives none.
std::vector<KillData> LoadMultikillTable(const platform::Resources& resources,
                                         const std::string& path = "data/multikills.json");
// Applies the settings table to a match manager.
void ApplyMatchSettings(platform::Context& ctx, GameManager& gm);
// Declares the settings and registers the blueprints that a client needs
// before any match scene loads (the map fixtures, which the room may create
// while the scene loads).
void PrepareMatchSimulation(platform::Context& ctx);
// Builds the simulation's half of a match scene in `world`; returns its
// match manager.
GameManager* BuildMatchSimulation(platform::Context& ctx, platform::World& world);

}  // namespace Morvet
