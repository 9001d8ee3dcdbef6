// Delayed calls and routines: timing, cancelling, and ending with their
// component (destroyed) or object (deactivated).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Context.h"

using namespace platform;

namespace {

// Runs delayed calls and coroutine routines on a component and checks, after a set number of 0.1 s
// frames, which of them have run. The routines leave their trace in a log or a counter, and the
// virtual clock makes each wait end in a predictable frame. Invokes and routines both belong to
// the component that started them, but they react differently when it is disabled or its object is
// deactivated, and the tests keep the two apart.
class Host : public Component {
 public:
  std::vector<std::string> log;

  Routine Steps() {
    log.push_back("begin");
    co_await WaitForSeconds{0.5f};
    log.push_back("after 0.5 game s");
    co_await NextFrame{};
    log.push_back("next frame");
    co_await WaitForSecondsRealtime{1.0f};
    log.push_back("after 1 real s");
    // The child's first part runs within the same step, so "child" is logged in the frame that
    // ended the wait before it.
    co_await Child();
    log.push_back("after child");
  }
  Routine Child() {
    log.push_back("child");
    co_await NextFrame{};
    log.push_back("child end");
  }
  // The coroutine keeps the reference between frames, so the caller's integer must live as long as
  // the routine. One count comes from the start itself and one from each frame after it.
  Routine Forever(int& counter) {
    for (;;) {
      ++counter;
      co_await NextFrame{};
    }
  }
};

struct SchedulerTest : ::testing::Test {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  Host* host = ctx.world().CreateObject("host")->AddComponent<Host>();
  void Run(int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) ctx.Tick(dt);
  }
};

TEST_F(SchedulerTest, InvokeOnceRepeatingAndCancel) {
  int once = 0, repeated = 0;
  // 0.25 lies between two frames, so the call comes with the frame that reaches 0.3.
  host->Invoke("Once", 0.25f, [&] { ++once; });
  host->InvokeRepeating("Tick", 0.1f, 0.2f, [&] { ++repeated; });
  EXPECT_TRUE(host->IsInvoking("Once"));
  Run(2);  // t = 0.2
  EXPECT_EQ(once, 0);
  EXPECT_EQ(repeated, 1);
  Run(1);  // t = 0.3
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(host->IsInvoking("Once"));
  Run(2);  // t = 0.5: repeats at 0.1, 0.3, 0.5
  EXPECT_EQ(repeated, 3);
  host->CancelInvoke("Tick");
  Run(5);
  EXPECT_EQ(repeated, 3);
  // Without a name the question covers every pending call of this component.
  EXPECT_FALSE(host->IsInvoking());
}

TEST_F(SchedulerTest, InvokeFollowsGameTimeAndSurvivesDisabling) {
  int calls = 0;
  host->Invoke("Later", 1.0f, [&] { ++calls; });
  host->SetEnabled(false);
  ctx.time().timeScale = 0;  // paused: game time stands still
  // Twenty frames are 2 s of real time, twice the delay, yet no game time passes.
  Run(20);
  EXPECT_EQ(calls, 0);
  ctx.time().timeScale = 1;
  // Ten frames would land right on the delay; the eleventh keeps rounding in the summed times from
  // deciding the result.
  Run(11);
  EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, RoutineWaitsOnGameTimeFramesRealTimeAndChildren) {
  host->StartRoutine(host->Steps());
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin"}));  // runs to its first wait at once
  ctx.time().timeScale = 0.5f;                                // 0.05 game s per frame
  Run(9);
  EXPECT_EQ(host->log.size(), 1u);
  Run(1);  // 0.5 game s
  EXPECT_EQ(host->log.back(), "after 0.5 game s");
  Run(1);
  EXPECT_EQ(host->log.back(), "next frame");
  // Real time ignores the time scale. Game time moves only 0.45 s in these nine frames.
  Run(9);  // 0.9 real s
  EXPECT_EQ(host->log.back(), "next frame");
  Run(1);
  EXPECT_EQ(host->log.back(), "child");
  Run(1);
  // The child ends in one frame and its parent resumes in the next.
  EXPECT_EQ(host->log.back(), "child end");
  Run(1);
  EXPECT_EQ(host->log.back(), "after child");
  EXPECT_EQ(ctx.scheduler().RoutineCount(), 0u);
}

TEST_F(SchedulerTest, RoutinesAndInvokesEndWithTheirComponent) {
  int counter = 0, invoked = 0;
  host->StartRoutine(host->Forever(counter));
  host->InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++invoked; });
  Run(3);
  // One count at the start plus three frames.
  EXPECT_EQ(counter, 4);
  // Deactivating the object stops routines but not delayed calls.
  host->gameObject().SetActive(false);
  Run(3);
  EXPECT_EQ(counter, 4);
  int invokedBefore = invoked;
  EXPECT_GT(invokedBefore, 0);
  host->gameObject().SetActive(true);
  // Activating the object does not revive the stopped routine, so a new one is started. Its first
  // step makes the count 5, and Destroy comes before any second step.
  host->StartRoutine(host->Forever(counter));
  ctx.world().Destroy(&host->gameObject());
  Run(3);
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(ctx.scheduler().RoutineCount(), 0u);
  // A loose upper bound for calls around the destruction. The strict check follows: three more
  // frames must add none.
  EXPECT_LE(invoked, invokedBefore + 4);
  int after = invoked;
  Run(3);
  EXPECT_EQ(invoked, after);
}

TEST_F(SchedulerTest, StopRoutineFromInsideAndOutside) {
  int counter = 0;
  RoutineId id = host->StartRoutine(host->Forever(counter));
  Run(2);
  host->StopRoutine(id);
  Run(2);
  EXPECT_EQ(counter, 3);
  // A routine that stops itself mid-step ends cleanly.
  struct SelfStopper : Component {
    int steps = 0;
    RoutineId me = 0;
    Routine Body() {
      for (;;) {
        // The first step runs inside StartRoutine, before its id has been stored in me, so the
        // second step is the earliest that can stop itself by id.
        if (++steps == 2) StopRoutine(me);
        co_await NextFrame{};
      }
    }
  };
  auto* s = ctx.world().CreateObject("s")->AddComponent<SelfStopper>();
  s->me = s->StartRoutine(s->Body());
  Run(5);
  // The step that called StopRoutine still runs on to its next wait, but the routine is never
  // resumed from there.
  EXPECT_EQ(s->steps, 2);
}

}  // namespace
