// The order in which the world calls component hooks, including objects made
// and destroyed while a frame runs, and Refs to destroyed objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Context.h"

using namespace platform;

namespace {

// Builds small object trees in a real Context, drives frames with explicit Tick calls and compares
// what the component hooks did with the expected order. Probes append a text line from their hooks
// to the Journal they were given, and Joined() turns the lines into one string that a test can
// compare whole. Tests clear the journal between phases, so each comparison covers just the calls
// since the last clear. Refs, object counts and lookups are checked where the state of the world
// matters more than the order of hooks.
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  std::string Joined() const {
    std::string out;
    // The space goes in front of a line only once there is text, so an untouched journal gives ""
    // and two lines give "a b".
    for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
    return out;
  }
};

// Update and LateUpdate are journalled on request only, because they would otherwise add lines in
// every frame. Fixed steps are counted instead of logged.
class Probe : public Component {
 public:
  Probe(Journal& j, std::string id) : j_(j), id_(std::move(id)) {}
  void Awake() override { j_.Add(id_ + ".Awake"); }
  void OnEnable() override { j_.Add(id_ + ".OnEnable"); }
  void Start() override { j_.Add(id_ + ".Start"); }
  void Update() override {
    if (logUpdates) j_.Add(id_ + ".Update");
    // The callback is tested first, since calling an empty std::function throws. It runs after the
    // log line, so whatever it creates or destroys is journalled behind this probe's own Update.
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override { ++fixedSteps; }
  void LateUpdate() override {
    if (logUpdates) j_.Add(id_ + ".LateUpdate");
  }
  void OnDisable() override { j_.Add(id_ + ".OnDisable"); }
  void OnDestroy() override { j_.Add(id_ + ".OnDestroy"); }
  bool logUpdates = false;
  int fixedSteps = 0;
  std::function<void()> onUpdate;

 private:
  Journal& j_;
  std::string id_;
};

// Records whether a Probe was already on the same object when Awake ran, which reveals whether
// waking was held back until later components had been added.
class Sibling : public Component {
 public:
  void Awake() override { sawProbe = GetComponent<Probe>() != nullptr; }
  bool sawProbe = false;
};

struct LifecycleTest : ::testing::Test {
  Journal j;  // outlives the context: components write to it when destroyed
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  // Bound to the world inside ctx, so it has to be declared after ctx.
  World& w = ctx.world();
};

TEST_F(LifecycleTest, HooksRunInOrderAcrossAFrame) {
  GameObject* o = w.CreateObject("a");
  Probe* p = o->AddComponent<Probe>(j, "a");
  p->logUpdates = true;
  // No frame has run yet: adding the component to an active object calls Awake and OnEnable at
  // once, while Start waits for the next Tick.
  EXPECT_EQ(j.Joined(), "a.Awake a.OnEnable");
  ctx.Tick(0.016f);
  EXPECT_EQ(j.Joined(), "a.Awake a.OnEnable a.Start a.Update a.LateUpdate");
  j.lines.clear();
  p->logUpdates = false;
  w.Destroy(o);
  // The pointer is still readable here, because Destroy marks the object and the following Tick
  // removes it. After that Tick o must not be used.
  EXPECT_TRUE(o->IsDestroyed());
  ctx.Tick(0.016f);
  EXPECT_EQ(j.Joined(), "a.OnDisable a.OnDestroy");
  EXPECT_EQ(w.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ActivationTogglesEnableAndDisableForTheSubtree) {
  GameObject* parent = w.CreateObject("p");
  GameObject* child = w.CreateObject("c", &parent->transform());
  child->AddComponent<Probe>(j, "c");
  ctx.Tick(0.016f);
  j.lines.clear();
  parent->SetActive(false);
  // Activity in the hierarchy takes the parent's state into account, while the child's own flag
  // stays as it was. That is why activating the parent again is enough to bring the child back.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  EXPECT_EQ(j.Joined(), "c.OnDisable c.OnEnable");

  // A component added to an inactive object wakes only on activation.
  j.lines.clear();
  GameObject* sleeper = w.CreateObject("s");
  // The object is deactivated before the component is added. In the other order Awake and OnEnable
  // would run at once, as in the first test.
  sleeper->SetActive(false);
  sleeper->AddComponent<Probe>(j, "s");
  ctx.Tick(0.016f);
  EXPECT_EQ(j.Joined(), "");
  sleeper->SetActive(true);
  ctx.Tick(0.016f);
  EXPECT_EQ(j.Joined(), "s.Awake s.OnEnable s.Start");
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyWhenEnabled) {
  GameObject* o = w.CreateObject("a");
  Probe* p = o->AddComponent<Probe>(j, "a");
  // Awake and OnEnable have already run inside AddComponent, so disabling adds OnDisable and only
  // Start is still outstanding. It stays so through any frame in which the component is disabled.
  p->SetEnabled(false);
  ctx.Tick(0.016f);
  EXPECT_EQ(j.Joined(), "a.Awake a.OnEnable a.OnDisable");
  EXPECT_FALSE(p->started());
  p->SetEnabled(true);
  ctx.Tick(0.016f);
  // Enabling again calls OnEnable but no second Awake, and the held-back Start follows in the next
  // frame.
  EXPECT_EQ(j.Joined(), "a.Awake a.OnEnable a.OnDisable a.OnEnable a.Start");
}

TEST_F(LifecycleTest, ObjectsMadeDuringUpdateStartNextFrameAndDestroyedOnesAreAbsent) {
  GameObject* spawner = w.CreateObject("spawner");
  Probe* p = spawner->AddComponent<Probe>(j, "spawner");
  Ref<GameObject> made;
  Ref<Probe> madeProbe;
  p->onUpdate = [&] {
    // The callback runs in every frame, and this check limits it to one object for as long as the
    // first one exists.
    if (made) return;
    GameObject* o = w.CreateObject("made");
    madeProbe = o->AddComponent<Probe>(j, "made");
    // Set on the new probe only, so the spawner's own updates stay out of the journal.
    madeProbe->logUpdates = true;
    made = o;
  };
  ctx.Tick(0.016f);
  // Woken at once, started before its first update (the next frame's).
  EXPECT_EQ(j.Joined(),
            "spawner.Awake spawner.OnEnable spawner.Start made.Awake made.OnEnable made.Start made.LateUpdate");
  j.lines.clear();
  ctx.Tick(0.016f);
  EXPECT_EQ(j.Joined(), "made.Update made.LateUpdate");

  // Destroyed during a frame: absent through every Ref at once, swept at the end.
  j.lines.clear();
  p->onUpdate = [&] {
    if (made) w.Destroy(made.Get());
  };
  ctx.Tick(0.016f);
  EXPECT_FALSE(made);
  EXPECT_FALSE(madeProbe);
  // There is no made.Update or made.LateUpdate in this frame: the spawner updates first and
  // destroys the object before its turn comes.
  EXPECT_EQ(j.Joined(), "made.OnDisable made.OnDestroy");
}

TEST_F(LifecycleTest, DestroyParentDestroysChildrenAndDelayedDestroyWaits) {
  GameObject* parent = w.CreateObject("p");
  GameObject* child = w.CreateObject("c", &parent->transform());
  child->AddComponent<Probe>(j, "c");
  // A Ref and not a raw pointer, because it is read after the object has gone.
  Ref<GameObject> childRef = child;
  // The delay is in seconds: after 0.05 the tree still exists, and the second Tick brings the time
  // to 0.11, past the limit. The third Tick gives the removal a further frame to complete.
  w.Destroy(parent, 0.1f);
  ctx.Tick(0.05f);
  EXPECT_TRUE(childRef);
  ctx.Tick(0.06f);
  ctx.Tick(0.01f);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(w.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingOnlyAComponentKeepsTheObject) {
  GameObject* o = w.CreateObject("a");
  Probe* p = o->AddComponent<Probe>(j, "a");
  Ref<Probe> ref = p;
  w.Destroy(p);
  // The lookup stops finding the component at once, before any Tick. The object's component list
  // is checked only after the frame in which the component is removed.
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  ctx.Tick(0.016f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->components().size(), 0u);
  EXPECT_EQ(w.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, BlueprintWakesAfterTheWholeTreeIsBuilt) {
  w.RegisterBlueprint("pair", [&](World& world) {
    GameObject* root = world.CreateObject("root");
    // Added ahead of the Probe, so an Awake called immediately would find none. sawProbe is true
    // below because waking waits until the builder has returned.
    Sibling* s = root->AddComponent<Sibling>();
    (void)s;
    root->AddComponent<Probe>(j, "root");
    GameObject* kid = world.CreateObject("kid", &root->transform());
    kid->tag = "Player";
    return root;
  });
  GameObject* copy = w.Instantiate("pair", Vec3{3, 4, 0}, 90);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->GetComponent<Sibling>()->sawProbe);
  EXPECT_EQ(copy->transform().position(), (Vec3{3, 4, 0}));
  EXPECT_EQ(copy->transform().Find("kid")->gameObject().tag, "Player");
  // Compares addresses: the tag lookup must give the very object that sits under the copy.
  EXPECT_EQ(w.FindWithTag("Player"), &copy->transform().Find("kid")->gameObject());
  // A name that was never registered gives null, so callers have to check the result.
  EXPECT_EQ(w.Instantiate("missing"), nullptr);
}

TEST_F(LifecycleTest, DressersAddToACopyBeforeItWakes) {
  w.RegisterBlueprint("body", [&](World& world) {
    GameObject* root = world.CreateObject("root");
    root->AddComponent<Probe>(j, "sim");
    return root;
  });
  w.AddDresser("body", [&](GameObject& root) {
    j.Add("dress1");
    root.AddComponent<Probe>(j, "view");
  });
  w.AddDresser("body", [&](GameObject&) { j.Add("dress2"); });
  GameObject* copy = w.Instantiate("body", Vec3{1, 2, 0});
  ASSERT_NE(copy, nullptr);
  // Both dressers ran in order before any component woke, so the view's part
  // wakes with the simulation's.
  EXPECT_EQ(j.Joined(), "dress1 dress2 sim.Awake sim.OnEnable view.Awake view.OnEnable");
  EXPECT_EQ(copy->GetComponents<Probe>().size(), 2u);
  // A copy made from the function itself, not by name, is not dressed.
  j.lines.clear();
  w.Instantiate(Blueprint([&](World& world) { return world.CreateObject("plain"); }));
  EXPECT_EQ(j.Joined(), "");
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulator) {
  GameObject* o = w.CreateObject("a");
  Probe* p = o->AddComponent<Probe>(j, "a");
  ctx.Tick(0.01f);
  EXPECT_EQ(p->fixedSteps, 0);
  ctx.Tick(0.01f);  // 0.02 accumulated
  EXPECT_EQ(p->fixedSteps, 1);
  ctx.Tick(0.1f);  // a slow frame runs several steps
  // One step at 0.02 s of accumulated time means that 0.1 s adds five, and 1 + 5 = 6.
  EXPECT_EQ(p->fixedSteps, 6);
  ctx.Tick(5.0f);  // clipped to the maximum frame time, capped steps
  // At 0.02 s a step, five seconds would need 250 steps. The test allows eight more at most.
  EXPECT_LE(p->fixedSteps, 6 + 8);
}

TEST_F(LifecycleTest, LookupsInParentsChildrenAndScene) {
  GameObject* root = w.CreateObject("root");
  GameObject* mid = w.CreateObject("mid", &root->transform());
  GameObject* leaf = w.CreateObject("leaf", &mid->transform());
  Probe* top = root->AddComponent<Probe>(j, "top");
  Sibling* low = leaf->AddComponent<Sibling>();
  // The search passes mid, which has no Probe, and goes on up to root.
  EXPECT_EQ(leaf->GetComponentInParent<Probe>(), top);
  EXPECT_EQ(root->GetComponentInChildren<Sibling>(), low);
  // Leaf becomes inactive through its parent, without a change to its own flag. Searches then skip
  // it unless true is passed to include inactive objects.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Sibling>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Sibling>(true), low);
  EXPECT_EQ(w.FindObjectOfType<Sibling>(), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Sibling>(true), low);
  EXPECT_EQ(w.FindObjectOfType<Probe>(), top);
}

TEST(TransformTest, WorldAndLocalConversion) {
  Context ctx;
  GameObject* parent = ctx.world().CreateObject("p");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localRotation = 90;
  parent->transform().localScale = {2, 2, 1};
  GameObject* child = ctx.world().CreateObject("c", &parent->transform());
  child->transform().localPosition = {1, 0, 0};
  // Scale comes first, then rotation, then translation: (1, 0) doubled is (2, 0), turned by 90
  // degrees is (0, 2), and moved by the parent's 10 is (10, 2). No Tick is needed for the fields
  // set above to take effect.
  Vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_FLOAT_EQ(child->transform().rotation(), 90);
  Vec3 back = parent->transform().InverseTransformPoint(p);
  EXPECT_NEAR(back.x, 1, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);
  // Re-parenting keeps the world position.
  child->transform().SetParent(nullptr);
  EXPECT_NEAR(child->transform().position().y, 2, 1e-4);
  child->transform().SetParent(&parent->transform());
  // The local position is worked out anew from the kept world position: (10, 2) under the same
  // parent is x = 1 again.
  EXPECT_NEAR(child->transform().localPosition.x, 1, 1e-4);
  EXPECT_NEAR(child->transform().position().y, 2, 1e-4);
  // A facing flip (negative x scale) mirrors directions.
  parent->transform().localRotation = 0;
  parent->transform().localScale = {-1, 1, 1};
  // The parent's rotation is back at 0, so the sign comes from its x scale alone.
  EXPECT_NEAR(child->transform().right().x, -1, 1e-4);
}

}  // namespace
