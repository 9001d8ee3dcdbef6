// Named axes and buttons over keyboard, mouse and gamepad, press edges across
// frames, smoothed and raw axes, touches and the scripted source.
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/ScriptedInputSource.h"

using namespace platform;

namespace {

// Feeds made-up key, pad, mouse and touch states into the input service and checks what it reports
// frame by frame. A test changes src, calls Frame to tick the context, then reads the result
// through input; a change to src shows up with the next tick, not before. The fixture keeps its
// own share of the source, so a test can go on scripting it after the constructor has handed it
// over. Members are built in declaration order, so ctx has to stay above input, which is a
// reference obtained from it.
struct InputTest : ::testing::Test {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  std::shared_ptr<ScriptedInputSource> src = std::make_shared<ScriptedInputSource>();
  Input& input = ctx.Get<Input>();
  InputTest() { input.SetSource(src); }
  // The default of 0.1 s matters to the axis tests, whose expected values are a rate multiplied by
  // this step.
  void Frame(float dt = 0.1f) { ctx.Tick(dt); }
};

struct ButtonCase {
  const char* button;
  std::function<void(ScriptedInputSource&)> press, release;
};

TEST_F(InputTest, ButtonsGoDownHeldUpAcrossFramesFromEveryDevice) {
  // Builds a case for a plain key with an empty button name, which named() then fills in on its
  // own copy.
  auto key = [](Key k) {
    return ButtonCase{"", [k](ScriptedInputSource& s) { s.Press(k); }, [k](ScriptedInputSource& s) { s.Release(k); }};
  };
  auto named = [](const char* name, ButtonCase c) {
    c.button = name;
    return c;
  };
  std::vector<ButtonCase> cases = {
      named("Jump", key(Key::Space)),
      named("Jump", key(Key::W)),
      named("Fire2", key(Key::E)),
      named("Fire3", key(Key::G)),
      named("Cancel", key(Key::Escape)),
      {"Fire1", [](auto& s) { s.Press(MouseButton::Left); }, [](auto& s) { s.Release(MouseButton::Left); }},
      {"Fire2", [](auto& s) { s.Press(MouseButton::Right); }, [](auto& s) { s.Release(MouseButton::Right); }},
      {"Jump", [](auto& s) { s.Press(GamepadButton::South); }, [](auto& s) { s.Release(GamepadButton::South); }},
      {"Fire3", [](auto& s) { s.Press(GamepadButton::North); }, [](auto& s) { s.Release(GamepadButton::North); }},
      // Triggers count as held from half travel.
      {"Fire1", [](auto& s) { s.SetAxis(GamepadAxis::RightTrigger, 0.5f); },
       [](auto& s) { s.SetAxis(GamepadAxis::RightTrigger, 0.49f); }},
  };
  // The cases share one fixture and several use the same button in a row, so each must leave its
  // button fully released. A leftover hold would hide the next case's down edge.
  for (auto& c : cases) {
    SCOPED_TRACE(c.button);
    c.press(*src);
    Frame();
    EXPECT_TRUE(input.GetButtonDown(c.button));
    EXPECT_TRUE(input.GetButton(c.button));
    EXPECT_FALSE(input.GetButtonUp(c.button));
    // Nothing changes in the source here: the down edge must vanish after one frame while the held
    // state stays.
    Frame();
    EXPECT_FALSE(input.GetButtonDown(c.button));
    EXPECT_TRUE(input.GetButton(c.button));
    c.release(*src);
    Frame();
    EXPECT_FALSE(input.GetButton(c.button));
    EXPECT_TRUE(input.GetButtonUp(c.button));
    // One more idle frame clears the up edge, which also gives the next case a clean start.
    Frame();
    EXPECT_FALSE(input.GetButtonUp(c.button));
  }
}

TEST_F(InputTest, ButtonStaysHeldWhileAnyOfItsKeysIs) {
  src->Press(Key::Space);
  Frame();
  // Both changes fall between the same two frames. Jump is held if one of its keys is, so it reads
  // held before and after, and neither edge may fire.
  src->Press(Key::UpArrow);
  src->Release(Key::Space);
  Frame();
  EXPECT_TRUE(input.GetButton("Jump"));
  EXPECT_FALSE(input.GetButtonDown("Jump"));
  EXPECT_FALSE(input.GetButtonUp("Jump"));
}

TEST_F(InputTest, KeyboardAxisIsSmoothedAndRawIsImmediate) {
  src->Press(Key::D);
  // The smoothed value climbs 3 units per second, so one 0.1 s frame gives 0.3, while the raw
  // value jumps straight to 1.
  Frame(0.1f);
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
  // Six frames in total would reach 1.8 without the clamp, hence the exact comparison with 1.
  for (int i = 0; i < 5; ++i) Frame(0.1f);
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);  // clamped at full

  src->Release(Key::D);
  // Gravity also works at 3 units per second: 1.0 - 0.3 = 0.7.
  Frame(0.1f);
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.7f, 1e-5f);  // falls back by gravity
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);

  // Snap: the opposite direction starts from 0 instead of crossing slowly.
  src->Press(Key::LeftArrow);
  // The axis stood at 0.7. Snap drops it to 0 first, so one frame gives -0.3; without it the
  // result would be 0.4.
  Frame(0.1f);
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.3f, 1e-5f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);

  // Both directions at once cancel.
  src->Press(Key::D);
  // LeftArrow is still down from the step above, so the two directions add up to -1 + 1 = 0.
  Frame(0.1f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, GamepadSticksHaveDeadZoneAndNoSmoothing) {
  struct Case {
    GamepadAxis axis;
    float stick;
    const char* name;
    float expected;
  };
  // The half-way rows fit a dead zone of 0.19 with the rest stretched to the full range: (0.595 -
  // 0.19) / (1 - 0.19) = 0.5, with the sign kept.
  const Case cases[] = {
      {GamepadAxis::LeftX, 0.1f, "Horizontal", 0.0f},      // inside the dead zone
      {GamepadAxis::LeftX, 1.0f, "Horizontal", 1.0f},      // full at once, no ramp
      {GamepadAxis::LeftX, -0.595f, "Horizontal", -0.5f},  // rescaled past the dead zone
      {GamepadAxis::LeftY, 1.0f, "Vertical", 1.0f},       {GamepadAxis::RightX, -1.0f, "AimX", -1.0f},
      {GamepadAxis::RightY, 0.595f, "AimY", 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the stick set by the previous case so that it cannot add to this one.
    src->ReleaseAll();
    src->SetAxis(c.axis, c.stick);
    Frame();
    // Smoothed and raw must agree after a single frame, which shows that sticks skip the keyboard
    // ramp.
    EXPECT_NEAR(input.GetAxis(c.name), c.expected, 1e-4f);
    EXPECT_NEAR(input.GetAxisRaw(c.name), c.expected, 1e-4f);
  }
  // A pad that is not connected reads as centred.
  src->SetGamepadConnected(false);
  Frame();
  // RightY is still scripted at 0.595 from the last case, so the zero comes from the disconnection
  // and not from a centred stick.
  EXPECT_EQ(input.GetAxis("AimY"), 0.0f);
}

TEST_F(InputTest, NumberKeysAndTabAreReadAsKeys) {
  src->Press(AlphaKey(1));
  src->Press(Key::Tab);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::Alpha1));
  EXPECT_FALSE(input.GetKeyDown(Key::Alpha2));
  EXPECT_TRUE(input.GetButton("Scoreboard"));
  Frame();
  EXPECT_FALSE(input.GetKeyDown(Key::Alpha1));
  EXPECT_TRUE(input.GetKey(Key::Alpha1));
  src->Release(Key::Alpha1);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(Key::Alpha1));
  // There is no digit key for 10, so the lookup gives Key::None instead of running on into a
  // neighbouring key.
  EXPECT_EQ(AlphaKey(10), Key::None);
  // Lookup accepts the mixed-case spelling although KeyName returns lower case.
  EXPECT_EQ(KeyFromName("Alpha3"), Key::Alpha3);
  EXPECT_EQ(KeyName(Key::LeftArrow), "leftarrow");
  EXPECT_FALSE(KeyFromName("nokey").has_value());
}

TEST_F(InputTest, TapBetweenTwoFramesReadsAsOneFrameHeld) {
  // Press and release both happen before the tick. Sampling the final state alone would lose the
  // tap, so it must read as down in one frame and up in the next.
  src->Tap(Key::Space);
  src->Tap(MouseButton::Left);
  Frame();
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Left));
  Frame();
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
  Frame();
  EXPECT_FALSE(input.GetButton("Jump"));
}

TEST_F(InputTest, UnknownNamesReadZeroAndAreLoggedOnce) {
  std::vector<std::string> lines;
  // The sink captures a local vector by reference, so the old sink is put back before the ASSERT
  // below, which may leave the function early.
  auto old = log::SetSink([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
  Frame();
  EXPECT_FALSE(input.GetButton("Fly"));
  EXPECT_FALSE(input.GetButtonDown("Fly"));
  EXPECT_EQ(input.GetAxis("Roll"), 0.0f);
  log::SetSink(old);
  // Three reads but two unknown names: "Fly" is asked for twice and logged once, "Roll" adds the
  // second line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Fly"), std::string::npos);
}

TEST_F(InputTest, RebindingReplacesTheNamedBinding) {
  input.SetButton({.name = "Jump", .keys = {Key::J}});
  src->Press(Key::Space);
  Frame();
  EXPECT_FALSE(input.GetButton("Jump"));
  // Space is still held here, yet J gives a fresh down edge, because the new binding no longer
  // looks at Space.
  src->Press(Key::J);
  Frame();
  EXPECT_TRUE(input.GetButtonDown("Jump"));
}

TEST_F(InputTest, TouchesGoThroughBeganMovedStationaryEnded) {
  src->Touch(3, {10, 20});
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0)->phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0)->fingerId, 3);
  Frame();
  EXPECT_EQ(input.GetTouch(0)->phase, TouchPhase::Stationary);
  // Finger 3 goes from x = 10 to 15, so its delta is (5, 0). Finger 4 is new and takes index 1; an
  // index is a place in the list, not a finger id.
  src->Touch(3, {15, 20});
  src->Touch(4, {100, 100});
  Frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0)->phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0)->deltaPosition, Vec2(5, 0));
  EXPECT_EQ(input.GetTouch(1)->phase, TouchPhase::Began);
  src->Lift(3);
  // The finger still on the screen moves up to index 0 and the ended one is listed after it, so an
  // index must not be kept across frames.
  Frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(1)->phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(1)->position, Vec2(15, 20));  // last known place
  Frame();
  EXPECT_EQ(input.touchCount(), 1);  // an ended finger is reported once
  EXPECT_EQ(input.GetTouch(1), nullptr);
}

// Records the frame numbers in which Update sees the Jump edge. It appends inputString on every
// update, so text that lasted longer than one frame would show up twice in typed.
class JumpReader : public Component {
 public:
  void Update() override {
    if (context().Get<Input>().GetButtonDown("Jump")) jumpFrames.push_back(time().frameCount);
    typed += context().Get<Input>().inputString();
  }
  std::vector<std::uint64_t> jumpFrames;
  std::string typed;
};

TEST_F(InputTest, ScriptedFramesReachComponentsInTheSameFrame) {
  auto* reader = ctx.world().CreateObject("reader")->AddComponent<JumpReader>();
  // Scripted steps run before components update in the same tick, so the press at frame 2 is
  // recorded as 2. The release at 3 is needed for the press at 4 to make a new edge.
  src->At(2, [](ScriptedInputSource& s) {
    s.Press(Key::Space);
    s.Type("hé");
  });
  src->At(3, [](ScriptedInputSource& s) { s.Release(Key::Space); });
  src->At(4, [](ScriptedInputSource& s) { s.Press(Key::Space); });
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(reader->jumpFrames, (std::vector<std::uint64_t>{2, 4}));
  EXPECT_EQ(reader->typed, "hé");  // typed text reaches one frame only
}

TEST_F(InputTest, NoSourceReadsAsNothingHeld) {
  src->Press(Key::Space);
  Frame();
  input.SetSource(nullptr);
  // Losing the source counts as letting go: the held key still yields its up edge, so code waiting
  // for a release is not left hanging.
  Frame();
  EXPECT_FALSE(input.GetButton("Jump"));
  EXPECT_TRUE(input.GetButtonUp("Jump"));
}

}  // namespace
