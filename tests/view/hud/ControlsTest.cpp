// The on-screen stick's maths and the controls manager in both control modes.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "sim/character/PlayerControls.h"
#include "view/hud/ControlsManager.h"
#include "view/hud/Joystick.h"

namespace {
using Morvet::ReadStick;
using platform::Vec2;

// The travel is 80 in every case of the table. An offset of (300, 400) is 500 long and shrinks to
// (48, 64), which reads 0.6 and 0.8; (40, 30) is 50 long, so its progress is 50 / 80 = 0.625.
TEST(JoystickTest, ReadingIsTheClampedOffsetOverTheTravel) {
  struct Case {
    Vec2 input;
    bool holding, snapsBack;
    float x, y, progress;
  } cases[] = {
      {{40, 0}, true, true, 0.5f, 0, 0.5f},
      {{0, -80}, true, true, 0, -1, 1},
      {{300, 400}, true, true, 0.6f, 0.8f, 1},         // clamped to the travel radius
      {{40, 30}, false, true, 0, 0, 0},                // released: back to the centre
      {{40, 30}, false, false, 0.5f, 0.375f, 0.625f},  // no snap back: keeps walking
  };
  for (const Case& c : cases) {
    const Morvet::StickReading r = ReadStick(c.input, c.holding, c.snapsBack, 80);
    EXPECT_NEAR(r.xValue, c.x, 1e-5f);
    EXPECT_NEAR(r.yValue, c.y, 1e-5f);
    EXPECT_NEAR(r.progress, c.progress, 1e-5f) << c.input.x << "," << c.input.y;
  }
  const Morvet::StickReading none = ReadStick({10, 0}, true, true, 0);
  EXPECT_EQ(none.xValue, 0) << "a stick without travel reads centred instead of dividing by zero";
}

// Builds a canvas with two sticks and a controls manager in a context of its own. Tests set the
// control mode, hold sticks or press keys, run frames and then read the manager's fields.
class ControlsTest : public ::testing::Test {
 protected:
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  // Declared after `ctx` so that it ends before the context is destroyed.
  platform::ContextScope scope{ctx};
  // Shared with the Input service, so keys pressed here are what the controls read.
  std::shared_ptr<platform::ScriptedInputSource> source = std::make_shared<platform::ScriptedInputSource>();
  Morvet::ControlsManager* controls = nullptr;
  Morvet::Joystick* move = nullptr;
  Morvet::Joystick* aim = nullptr;
  int jumps = 0;

  void SetUp() override {
    ctx.Get<platform::Input>().SetSource(source);
    platform::GameObject* canvas = platform::CreateCanvas(ctx.world(), "HUD");
    move = MakeStick(canvas, {200, 200});
    aim = MakeStick(canvas, {1000, 200});
    controls = ctx.world().CreateObject("Controls")->AddComponent<Morvet::ControlsManager>();
    controls->moveStick = move;
    controls->shotButton = aim;
    // With a travel of 80 this is reached at 40 pixels: the firing test holds 30 (0.375) and then
    // 70 (0.875).
    controls->shootingThreshold = 0.5f;
    controls->jumpingYStart = 0.5f;
    controls->jumpingThreshold = 0.6f;
    // Counts jump events rather than reading a flag, so repeated jumps in successive frames show
    // up.
    ctx.Get<Morvet::PlayerControls>().jump.Add([this] { ++jumps; });
    Frame();
  }
  Morvet::Joystick* MakeStick(platform::GameObject* canvas, Vec2 at) {
    platform::GameObject* o = platform::CreateUIObject(ctx.world(), "Stick", &canvas->transform());
    auto* rect = o->GetComponent<platform::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = at;
    rect->sizeDelta = {220, 220};
    auto* stick = o->AddComponent<Morvet::Joystick>();
    stick->restriction = 80;
    return stick;
  }
  // A finger held on `stick` at an offset from its centre (screen pixels of
  // the 1280 x 720 reference canvas).
  void Hold(Morvet::Joystick* stick, Vec2 offset) {
    // Takes the centre from the current screen rectangle, so offsets mean the same wherever the
    // stick is placed. Nothing releases the finger: the stick stays held until OnPointerUp, and
    // another Hold moves it.
    const platform::Rect r = stick->GetComponent<platform::RectTransform>()->ScreenRect();
    platform::PointerEventData e;
    e.position = r.center() + offset;
    stick->OnPointerDown(e);
  }
  void Frame() { ctx.Tick(1.0f / 50); }
};

TEST_F(ControlsTest, TouchModeReadsTheSticksWithRawSignsStickJumpsAndFire) {
  controls->mobileControls = true;
  Hold(move, {0, 0});
  Frame();
  Frame();  // the character's feed reads the stick's values of the previous frame
  EXPECT_EQ(controls->horizontalRaw, 0) << "an exactly centred stick";
  // Half a pixel of 80 reads about 0.006, yet the raw value must jump to 1.
  Hold(move, {0.5f, 0});
  Frame();
  Frame();
  EXPECT_GT(controls->horizontal, 0);
  EXPECT_EQ(controls->horizontalRaw, 1) << "any deflection is a full raw step";
  EXPECT_EQ(ctx.Get<Morvet::PlayerControls>().horizontalRaw, 1) << "the character reads the same values";

  // Discards whatever was counted before, so only the upward hold matters.
  jumps = 0;
  // Reads y 0.875 and progress about 0.88 (length 70.7 of 80), above the 0.5 and 0.6 from SetUp.
  Hold(move, {10, 70});  // up and far enough
  Frame();
  Frame();
  // At least one, because the stick is held up over two frames and may jump in both.
  EXPECT_GE(jumps, 1);

  // The move stick is still held up here, so aiming and firing are checked with both sticks in
  // use.
  Hold(aim, {30, 0});  // below the firing threshold: aims only
  Frame();
  Frame();
  EXPECT_FALSE(controls->shoot);
  EXPECT_GT(controls->aimX, 0);
  // Pulled to the left: firing depends on how far the stick is pushed, not on a positive x.
  Hold(aim, {-70, 0});
  Frame();
  Frame();
  EXPECT_TRUE(controls->shoot);
  EXPECT_TRUE(ctx.Get<Morvet::PlayerControls>().shoot);
  aim->OnPointerUp({});
  Frame();
  Frame();
  EXPECT_FALSE(controls->shoot) << "a released stick does not fire";
}

TEST_F(ControlsTest, KeyboardJumpRepeatsEveryFrameWhileHeldAndTabShowsTheScoreboard) {
  controls->mobileControls = false;
  source->Press(platform::Key::Space);
  source->Press(platform::Key::Tab);
  // Reset after the key presses and before the loop, so the count covers exactly the five frames
  // below.
  jumps = 0;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(jumps, 5) << "not only on the press";
  EXPECT_TRUE(controls->showScoreboard);
  source->Release(platform::Key::Space);
  source->Release(platform::Key::Tab);
  source->Press(platform::Key::D);
  Frame();
  // Still 5 after a sixth frame: releasing Space ends the repeats at once.
  EXPECT_EQ(jumps, 5);
  EXPECT_FALSE(controls->showScoreboard);
  EXPECT_EQ(controls->horizontalRaw, 1);
}

}  // namespace
