#pragma once
// The client set-up of the assembled game for tests of what a match shows:
// the full match scene (the simulation with the view on top) and the dressed
// character blueprint (no test framework here: the fuzz targets use it too).
#include "platform/core/Context.h"
#include "scenes/CharacterBlueprint.h"
#include "scenes/MatchScene.h"
#include "sim/match/GameClient.h"

namespace test {

inline void RegisterDressedScene(platform::Context& ctx) {
  Morvet::RegisterMatchScene(ctx, "Game");
  Morvet::RegisterCharacterBlueprint(ctx.world());
}

}  // namespace test
