#pragma once
// A harness client that runs the real menu scene: rooms of `roomSize`, no
// bots, and a bare "Game" scene to be sent to.
#include <functional>
#include <string>

#include "platform/core/World.h"
#include "platform/settings/Settings.h"
#include "scenes/MainMenuScene.h"
#include "sim/online/OnlineSettings.h"
#include "support/NetHarness.h"

namespace test {

inline NetHarness::Peer& AddMenuClient(NetHarness& h, const std::string& name, int roomSize,
                                       const std::function<void(platform::Context&)>& prepare = {}) {
  NetHarness::Peer& p = h.AddClient(name);
  platform::Context& ctx = *p.context;
  Morvet::DeclareOnlineSettings();
  auto& settings = ctx.Get<platform::Settings>();
  settings.Set("online.requiredPlayers", std::to_string(roomSize));
  settings.Set("online.createBots", "false");
  settings.Set("online.gameScene", "Game");
  ctx.scenes().Register("Game", [](platform::World& w) { w.CreateObject("GameMarker"); });
  Morvet::RegisterMainMenuScene(ctx);
  if (prepare) prepare(ctx);
  ctx.scenes().LoadScene(Morvet::kMainMenuScene);
  h.Step(2);  // the scene is built at the end of the first frame and starts in the second
  return p;
}

}  // namespace test
