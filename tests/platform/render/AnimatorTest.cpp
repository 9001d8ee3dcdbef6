// Animator: parameter-driven transitions, triggers, exit times, events at
// frames (across loops and at the end of one-shot clips), speed and bad input.
#include "platform/render/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteRenderer.h"

using namespace platform;

namespace {

// Drives an Animator with a small hand-built controller and checks the state, frame, events and
// sprite that result. The fixture puts renderer and animator on one object and records fired
// events and state changes, in order, in two lists that the tests compare whole. Time moves only
// by what a test passes to Advance, except in the last test, which ticks the context so that
// component updates take part. Clip numbers its frames from 0, so "idle1.png" is the second frame
// of the idle clip.
AnimationClip Clip(const std::string& name, int frames, float fps, bool loop, std::vector<AnimationEvent> events = {}) {
  AnimationClip c;
  for (int i = 0; i < frames; ++i) c.frames.push_back(Sprite{.path = name + std::to_string(i) + ".png"});
  c.fps = fps;
  c.loop = loop;
  c.events = std::move(events);
  return c;
}

std::shared_ptr<AnimatorController> CharacterController() {
  auto c = std::make_shared<AnimatorController>();
  using T = AnimatorParameterType;
  c->parameters = {{"Moving", T::Bool}, {"Dead", T::Bool}, {"Attack", T::Trigger}, {"Speed", T::Float}};
  // Sprint and Dead list no way out, so only an any-state transition or Play leaves them. Attack
  // goes back to Idle without a condition, once its exit time of one full cycle is reached. Its
  // End event sits at frame 3 of a clip with frames 0 to 2, which means the clip's end: 3 / 8 fps
  // = 0.375 s.
  c->states = {
      {"Idle", Clip("idle", 2, 10, true), 1, {{"Run", {{"Moving", ConditionMode::If}}}}},
      {"Run",
       Clip("run", 4, 8, true, {{2, "Step"}}),
       1,
       {{"Idle", {{"Moving", ConditionMode::IfNot}}}, {"Sprint", {{"Speed", ConditionMode::Greater, 2}}}}},
      {"Sprint", Clip("sprint", 2, 10, true), 1, {}},
      {"Attack", Clip("attack", 3, 8, false, {{1, "Hit"}, {3, "End"}}), 1, {{"Idle", {}, true, 1}}},
      {"Dead", Clip("dead", 1, 10, false), 1, {}},
  };
  // These apply whatever state is current, so neither Idle nor Run has to list Attack or Dead
  // itself.
  c->anyStateTransitions = {{"Dead", {{"Dead", ConditionMode::If}}}, {"Attack", {{"Attack", ConditionMode::If}}}};
  return c;
}

// The members initialise in the order they are declared, and each pointer is made from the one
// before it, so this order must stay.
struct AnimatorTest : ::testing::Test {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  GameObject* obj = ctx.world().CreateObject("hero");
  SpriteRenderer* renderer = obj->AddComponent<SpriteRenderer>();
  Animator* anim = obj->AddComponent<Animator>();
  std::vector<std::string> events, states;
  AnimatorTest() {
    // The listeners come after the controller, so nothing reported while the start state is
    // entered could land in the lists.
    anim->SetController(CharacterController());
    anim->onAnimationEvent.Add([this](const std::string& e) { events.push_back(e); });
    anim->onStateChanged.Add([this](const std::string& s) { states.push_back(s); });
  }
};

TEST_F(AnimatorTest, ParametersDriveTransitionsAndTheRendererShowsTheFrame) {
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_EQ(renderer->sprite.path, "idle0.png");
  // At 10 fps a frame lasts 0.1 s, so this step just reaches the second one.
  anim->Advance(0.1f);
  EXPECT_EQ(renderer->sprite.path, "idle1.png");
  anim->SetBool("Moving", true);
  anim->Advance(0.01f);
  EXPECT_EQ(anim->currentState(), "Run");
  EXPECT_EQ(renderer->sprite.path, "run0.png");
  anim->SetFloat("Speed", 2.0f);  // Greater is strict
  anim->Advance(0.01f);
  EXPECT_EQ(anim->currentState(), "Run");
  anim->SetBool("Moving", false);
  anim->Advance(0.01f);
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_EQ(states, (std::vector<std::string>{"Run", "Idle"}));
}

TEST_F(AnimatorTest, TriggerIsConsumedAndExitTimeReturnsAfterOneCycle) {
  anim->SetTrigger("Attack");
  anim->Advance(0.01f);
  EXPECT_EQ(anim->currentState(), "Attack");
  // 0.25 s at 8 fps is two of the three frames, hence 2/3 below.
  anim->Advance(0.25f);                       // a new state starts at 0: the 0.01 s are not carried over
  EXPECT_EQ(anim->currentState(), "Attack");  // the trigger did not fire again
  EXPECT_NEAR(anim->normalizedTime(), 2.0f / 3.0f, 1e-4f);
  // The total is now 0.375 s, one whole cycle, so the exit time is met.
  anim->Advance(0.125f);
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->Advance(0.1f);
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnTarget) {
  anim->SetBool("Dead", true);
  // The bool stays true, so the any-state condition holds on all five steps; a single entry in the
  // list shows that Dead was entered once.
  for (int i = 0; i < 5; ++i) anim->Advance(0.1f);
  EXPECT_EQ(anim->currentState(), "Dead");
  EXPECT_EQ(states, (std::vector<std::string>{"Dead"}));
}

TEST_F(AnimatorTest, EventsFireOncePerPassIncludingLoopsAndClipEnd) {
  // Without this, Run's own IfNot transition would lead back to Idle on the first step.
  anim->SetBool("Moving", true);
  anim->Play("Run");                                  // Step at 0.25 s of a 0.5 s loop
  for (int i = 0; i < 8; ++i) anim->Advance(0.125f);  // to 1.0 s: 0.25, 0.75
  EXPECT_EQ(events, (std::vector<std::string>{"Step", "Step"}));
  events.clear();
  anim->Advance(1.25f);  // one long frame over three cycles: 1.25, 1.75 (2.25 is the end, excluded)
  EXPECT_EQ(events, (std::vector<std::string>{"Step", "Step"}));

  events.clear();
  anim->Play("Attack");  // one-shot: Hit at 0.125 s, End at its end, 0.375 s
  anim->Advance(0.05f);
  EXPECT_TRUE(events.empty());
  // Far longer than the clip, yet each event fires once, because a one-shot clip does not wrap.
  anim->Advance(5.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"Hit", "End"}));
}

TEST_F(AnimatorTest, EndEventOfAOneShotClipFiresExactlyAtItsEnd) {
  anim->Play("Attack");
  anim->Advance(0.25f);
  // End has to fire before the state is left, or the switch to Idle in this same step would
  // swallow it.
  anim->Advance(0.125f);  // exactly at the end: End fires and the exit time leaves the state
  EXPECT_EQ(events, (std::vector<std::string>{"Hit", "End"}));
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, SwitchingStateInsideAnEventStopsTheRestOfThatPass) {
  // Runs after the fixture's recorder, which was added first. The 1 s step also covers End at
  // 0.375 s, but by then Attack is no longer the current state.
  anim->onAnimationEvent.Add([this](const std::string& e) {
    if (e == "Hit") anim->Play("Dead");
  });
  anim->Play("Attack");
  anim->Advance(1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"Hit"}));
  EXPECT_EQ(anim->currentState(), "Dead");
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroFreezes) {
  anim->SetBool("Moving", true);
  anim->Play("Run");
  anim->speed = 2;
  // 0.125 s at double speed is 0.25 s of clip time, which at 8 fps is frame 2; normal speed would
  // give frame 1.
  anim->Advance(0.125f);
  EXPECT_EQ(anim->currentFrame(), 2);
  anim->speed = 0;
  anim->Advance(1.0f);
  EXPECT_EQ(anim->currentFrame(), 2);
  anim->speed = -1;  // never runs backwards
  anim->Advance(1.0f);
  EXPECT_EQ(anim->currentFrame(), 2);
}

TEST_F(AnimatorTest, BadNamesAreLoggedAndIgnored) {
  std::vector<std::string> lines;
  auto old = log::SetSink([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
  anim->SetBool("Flying", true);
  anim->SetBool("Flying", true);  // reported once
  anim->SetBool("Attack", true);  // a trigger, not a bool
  EXPECT_FALSE(anim->GetBool("Attack"));
  EXPECT_EQ(anim->GetInteger("Moving"), 0);
  anim->Play("Swim");
  // Restored before the list that the sink writes to goes out of scope.
  log::SetSink(old);
  EXPECT_EQ(anim->currentState(), "Idle");
  // Six calls but four lines, which fits one per distinct name: Flying, Attack, Moving and Swim.
  EXPECT_EQ(lines.size(), 4u);
  Animator bare;  // no controller: everything is a no-op
  bare.Advance(1.0f);
  EXPECT_EQ(bare.currentState(), "");
  EXPECT_EQ(bare.currentSprite(), nullptr);
}

class MoveOnUpdate : public Component {
 public:
  void Update() override { GetComponent<Animator>()->SetBool("Moving", true); }
};

// One tick is enough, so the animator reads its parameters after Update has run, although this
// component was added later than the animator.
TEST_F(AnimatorTest, ParametersSetInUpdateApplyInTheSameFrame) {
  obj->AddComponent<MoveOnUpdate>();
  ctx.Tick(0.016f);
  EXPECT_EQ(anim->currentState(), "Run");
}

}  // namespace
