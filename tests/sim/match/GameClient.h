#pragma once
// What a game client needs to play the match in a room of the test harness:
// by default the simulation's match scene and character alone, no view (no
// test framework here: the fuzz targets use it too).
#include <string>

#include "localization/Locale.h"
#include "net/Protocol.h"
#include "persistence/LoadingScreenManager.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/settings/Settings.h"
#include "sim/character/CharacterBlueprint.h"
#include "sim/match/MatchSetup.h"
#include "sim/room/RoomKeys.h"

namespace test {

// Registers a client's match scene "Game" and character blueprint.
using SceneSetup = void (*)(platform::Context&);

// The simulation's half of both: what a headless client or a bot match plays.
inline void RegisterSimulationScene(platform::Context& ctx) {
  Morvet::PrepareMatchSimulation(ctx);
  ctx.scenes().Register("Game", [&ctx](platform::World& w) { Morvet::BuildMatchSimulation(ctx, w); });
  Morvet::RegisterCharacterSimulation(ctx.world());
}

// Makes a client able to play: the match scene "Game" and the character
// blueprint from `scene`, the loading screen, a bare main menu, English texts
// and a match of `gameLength` seconds. Empty, or why the length was refused.
inline std::string PrepareGameScene(platform::Context& ctx, int gameLength,
                                    SceneSetup scene = RegisterSimulationScene) {
  scene(ctx);
  Morvet::RegisterLoadingScreen(ctx.scenes());
  ctx.scenes().Register("MainMenu", [](platform::World& w) { w.CreateObject("menu"); });
  std::string error;
  ctx.Get<platform::Settings>().Set("match.gameLength", std::to_string(gameLength), &error);
  Morvet::Localization::Locale::Of(ctx).SetCurrentLanguage("English");
  return error;
}

// The player properties a client publishes on joining a room.
inline net::Properties JoiningSelections() {
  return {{"score", std::int32_t{-1}},
          {"kills", std::int32_t{0}},
          {"deaths", std::int32_t{0}},
          {"otherScore", std::int32_t{0}},
          {"character", std::int32_t{0}},
          {"chosenWeapon", std::int32_t{0}},
          {"cosmetics", std::vector<std::int32_t>{-1, -1, -1, -1, -1}},
          {"cosmeticsColor", std::vector<float>(9, 0.5f)}};
}

// Room options of a quick-match room of `maxPlayers`.
inline net::RoomOptions QuickMatchRoom(int maxPlayers) {
  net::RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.initial = {{Morvet::RoomKeys::started, false},
               {Morvet::RoomKeys::map, std::int32_t{0}},
               {Morvet::RoomKeys::isInMatchmaking, true}};
  return o;
}

}  // namespace test
