// The emote bubble's cooldown, picture and closes on a virtual clock.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"
#include "view/effects/EmotePopup.h"

namespace {

class EmotePopupTest : public ::testing::Test {
 protected:
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  platform::ContextScope scope{ctx};
  Morvet::EmotePopup* popup = nullptr;
  platform::GameObject* root = nullptr;
  double now = 0;

  void SetUp() override {
    Morvet::RegisterEmotePopupBlueprint(ctx.world());
    popup = ctx.world().Instantiate(Morvet::kEmotePopupBlueprint)->GetComponent<Morvet::EmotePopup>();
    root = popup->rootFlipper.Get();
    Run(0.1);
    now = 0;
  }
  // Runs until `at` seconds after the first show.
  void RunTo(double at) { Run(at - now); }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) ctx.Tick(0.01f);
    now += seconds;
  }
  // What the character's "Emote" handler does.
  bool Receive(int id) {
    if (!popup->isReady()) return false;
    popup->Show(id);
    return true;
  }
};

TEST_F(EmotePopupTest, CooldownDropsEarlyEmotesAndPendingClosesAreNotCancelled) {
  EXPECT_FALSE(root->activeSelf()) << "idle bubbles are hidden";
  ASSERT_TRUE(Receive(0));
  EXPECT_TRUE(root->activeSelf());
  EXPECT_EQ(popup->emoteRend->sprite, popup->emotes[0]);

  RunTo(1.0);
  EXPECT_FALSE(Receive(1)) << "one second after a show the bubble is not ready";
  EXPECT_EQ(popup->emoteRend->sprite, popup->emotes[0]);

  RunTo(2.5);
  ASSERT_TRUE(Receive(2));
  EXPECT_EQ(popup->emoteRend->sprite, popup->emotes[2]) << "the new picture replaces the shown one";
  EXPECT_FALSE(popup->isReady()) << "and restarts the cooldown";

  RunTo(3.5);  // the first show's close (at 3 s) still comes
  EXPECT_FALSE(root->activeSelf());
  RunTo(5.3);
  EXPECT_FALSE(root->activeSelf());
  ASSERT_TRUE(Receive(1));
  RunTo(5.4);
  EXPECT_TRUE(root->activeSelf());
  RunTo(5.9);  // the second show's close (at 5.5 s) comes too, over the third show
  EXPECT_FALSE(root->activeSelf());
}

TEST_F(EmotePopupTest, AnIndexOutsideTheListIsIgnored) {
  popup->Show(99);
  popup->Show(-1);
  EXPECT_FALSE(root->activeSelf());
  EXPECT_TRUE(popup->isReady());
}

}  // namespace
