// Scenes by name: builders, persistent objects, asynchronous loads, unknown
// names; and two complete clients side by side in one process.
#include <gtest/gtest.h>

#include "platform/core/Context.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

// Registers two scenes by name, asks for loads and checks which objects exist once the frame has
// ended. A load requested between frames is applied inside Tick, so the tests request, tick and
// then look objects up by name. Markers report their destruction through a pointer to the
// fixture's counter. The remaining tests run two Contexts in one process to show that their state
// is separate, and check the bounds of the random ranges.
class Marker : public Component {
 public:
  explicit Marker(int* destroyed = nullptr) : destroyed_(destroyed) {}
  void OnDestroy() override {
    if (destroyed_) ++*destroyed_;
  }

 private:
  // Not owned, and null means that nobody counts. The integer must outlive the component.
  int* destroyed_;
};

// Never registered anywhere: Get makes a default one for a context on first request, hence the 0
// read from the second client.
struct Counter {
  int value = 0;
};

struct SceneTest : ::testing::Test {
  // Declared before ctx and so destroyed after it, which keeps the markers' pointer valid while
  // the context is torn down.
  int destroyed = 0;
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  void SetUp() override {
    ctx.scenes().Register("Menu", [this](World& w) { w.CreateObject("menu")->AddComponent<Marker>(&destroyed); });
    int* steps = &stepsRun;
    // Two preparatory steps and then the builder. The steps only count themselves, which lets the
    // asynchronous test see that each ran once.
    ctx.scenes().Register("Game", SceneDefinition{{[steps] { ++*steps; }, [steps] { ++*steps; }}, [this](World& w) {
                                                    w.CreateObject("game")->AddComponent<Marker>(&destroyed);
                                                  }});
  }
  int stepsRun = 0;
};

TEST_F(SceneTest, LoadReplacesSceneObjectsButKeepsPersistentOnes) {
  ctx.scenes().LoadScene("Menu");
  ctx.Tick(0.016f);
  ASSERT_NE(ctx.world().Find("menu"), nullptr);
  GameObject* keeper = ctx.world().CreateObject("keeper");
  GameObject* keeperChild = ctx.world().CreateObject("keeperChild", &keeper->transform());
  ctx.world().DontDestroyOnLoad(keeperChild);  // keeps the whole tree
  ctx.scenes().LoadScene("Game");
  EXPECT_NE(ctx.world().Find("menu"), nullptr);  // applied at the end of the frame
  ctx.Tick(0.016f);
  EXPECT_EQ(ctx.world().Find("menu"), nullptr);
  EXPECT_NE(ctx.world().Find("game"), nullptr);
  EXPECT_NE(ctx.world().Find("keeper"), nullptr);
  // Only the Menu marker has been destroyed: the keeper tree carries none, and the one in Game is
  // alive.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(ctx.scenes().activeScene(), "Game");
}

TEST_F(SceneTest, AsyncLoadReportsProgressAndWaitsForActivation) {
  auto op = ctx.scenes().LoadSceneAsync("Game");
  ASSERT_NE(op, nullptr);
  // Set before the first Tick, so the scene cannot become active while progress is being measured.
  op->allowSceneActivation = false;
  ctx.Tick(0.016f);
  // Loading fills the range up to 0.9, and one of two steps done gives 0.9 / 2 = 0.45. The rest,
  // up to 1.0, comes with activation.
  EXPECT_FLOAT_EQ(op->progress(), 0.45f);
  ctx.Tick(0.016f);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  ctx.Tick(0.016f);
  ctx.Tick(0.016f);
  // Two extra frames with activation held back change nothing: the steps are complete, but the
  // builder has not run.
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(ctx.world().Find("game"), nullptr);
  op->allowSceneActivation = true;
  ctx.Tick(0.016f);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(stepsRun, 2);
  EXPECT_NE(ctx.world().Find("game"), nullptr);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndChangesNothing) {
  ctx.scenes().LoadScene("Menu");
  ctx.Tick(0.016f);
  std::string logged;
  // SetSink hands back the previous sink. It is restored below because this lambda refers to a
  // local string.
  auto old = log::SetSink([&](LogLevel, std::string_view line) { logged += line; });
  ctx.scenes().LoadScene("Nowhere");
  EXPECT_EQ(ctx.scenes().LoadSceneAsync("Nowhere"), nullptr);
  log::SetSink(old);
  ctx.Tick(0.016f);
  EXPECT_NE(logged.find("Nowhere"), std::string::npos);
  EXPECT_EQ(ctx.scenes().activeScene(), "Menu");
  EXPECT_NE(ctx.world().Find("menu"), nullptr);
}

TEST(ContextTest, TwoClientsRunSideBySideWithTheirOwnState) {
  auto clock = std::make_shared<VirtualClock>();
  Context a{ContextOptions{"a", 7, clock}};
  Context b{ContextOptions{"b", 7, clock}};
  // Per-client "singletons" are separate.
  a.Get<Counter>().value = 5;
  EXPECT_EQ(b.Get<Counter>().value, 0);
  // Same seed, same numbers; separate sources.
  EXPECT_EQ(a.random().RangeExclusive(0, 1000), b.random().RangeExclusive(0, 1000));
  // Moves only the first source on, so the two are one draw apart and their next numbers differ.
  a.random().NextU64();
  EXPECT_NE(a.random().NextU64(), b.random().NextU64());

  struct WhoAmI : Component {
    Context* seen = nullptr;
    void Update() override { seen = Context::Current(); }
  };
  auto* wa = a.world().CreateObject("x")->AddComponent<WhoAmI>();
  auto* wb = b.world().CreateObject("x")->AddComponent<WhoAmI>();
  a.Tick(0.02f);
  b.Tick(0.02f);
  b.Tick(0.02f);
  EXPECT_EQ(wa->seen, &a);
  EXPECT_EQ(wb->seen, &b);
  EXPECT_EQ(a.time().frameCount, 1u);
  EXPECT_EQ(b.time().frameCount, 2u);
  // Current is set while a context ticks and is null again outside, so code running between frames
  // cannot rely on it.
  EXPECT_EQ(Context::Current(), nullptr);
  EXPECT_EQ(a.world().ObjectCount(), 1u);
}

TEST(RandomTest, BoundsAreAsDocumented) {
  Random r(42);
  bool sawMaxInclusive = false;
  for (int i = 0; i < 2000; ++i) {
    int ex = r.RangeExclusive(0, 3);
    EXPECT_GE(ex, 0);
    EXPECT_LT(ex, 3);
    int in = r.RangeInclusive(0, 3);
    EXPECT_GE(in, 0);
    EXPECT_LE(in, 3);
    // Checks that the upper bound is really reached. With 2000 draws from four values, missing it
    // by chance is practically impossible, and the fixed seed repeats the same draws in each run.
    sawMaxInclusive = sawMaxInclusive || in == 3;
    float f = r.Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawMaxInclusive);
  EXPECT_EQ(r.RangeExclusive(5, 5), 5);
  // An empty or reversed range gives the lower argument back and does not fail.
  EXPECT_EQ(r.RangeInclusive(5, 2), 5);
}

}  // namespace
