// The simulation runs with no view attached: a match manager on a headless
// client with no service steps its frames, and nothing listens to the
// character events.
#include <gtest/gtest.h>

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "sim/character/CharacterEvents.h"
#include "sim/match/GameManager.h"

TEST(SimAlone, AMatchManagerRunsHeadlessWithNoViewAndNoService) {
  platform::Context ctx;
  platform::GameObject* manager = ctx.world().CreateObject("GameManager");
  auto* gm = manager->AddComponent<Morvet::GameManager>();
  for (int i = 0; i < 30; ++i) ctx.Tick(1.0f / 60);
  EXPECT_EQ(Morvet::GameManager::instance(ctx), gm);
  EXPECT_FALSE(gm->gameStarted);
  EXPECT_TRUE(gm->players.empty());
  EXPECT_TRUE(Morvet::CharacterEvents::Of(ctx).hurt.Empty());
}
