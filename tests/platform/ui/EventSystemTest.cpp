// Pointer routing: clicks by position, covering elements and canvases,
// bubbling to the handling parent, touches, drags and handlers that destroy
// their own object.
#include "platform/ui/UIEventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

using namespace platform;
using platform::testing::UiFixture;

namespace {

// Feeds mouse and touch input through the UI event system and checks which object receives it. The
// constructor places one 200 x 100 button in the middle of the screen and counts its clicks; gtest
// builds a new fixture for each test, so the count starts at zero. Tests then cover, disable,
// regroup or destroy elements and repeat the input. Mouse helpers act directly, while touches are
// set on the input source and take effect when Frame() runs. Positions have y up.
struct EventSystemTest : UiFixture, ::testing::Test {
  Button* button = nullptr;
  int clicks = 0;
  const Vec2 centre{640, 360};  // the button is 200x100 around it
  EventSystemTest() {
    button = Widget<Button>("play", {0, 0}, {200, 100});
    button->onClick.Add([this] { ++clicks; });
  }
};

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOverTheSameButton) {
  // The button reaches 100 to each side and 50 up and down from the centre, so an offset of (99,
  // 49) is just inside its corner.
  Click(centre + Vec2{99, 49});
  EXPECT_EQ(clicks, 1);
  Click(centre + Vec2{101, 0});  // just outside
  EXPECT_EQ(clicks, 1);

  MouseDown(centre);
  EXPECT_TRUE(button->isPressed());
  MouseTo({10, 10});
  EXPECT_TRUE(button->isPressed());  // still held while the pointer wanders
  MouseUp({10, 10});
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(clicks, 1);  // released elsewhere: no click

  MouseDown({10, 10});
  MouseUp(centre);  // pressed elsewhere: no click either
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TopmostElementTakesThePointer) {
  // The cover spans x 590..790 and the button 540..740. An offset of +60 gives x = 700, which both
  // contain, and -60 gives 580, which only the button contains. The cover has no click handler,
  // and as a sibling of the button it does not pass the click on to it.
  auto* cover = Element("cover", {50, 0}, {200, 100})->AddComponent<Image>();  // later sibling: on top
  Click(centre + Vec2{60, 0});
  EXPECT_EQ(clicks, 0);
  Click(centre + Vec2{-60, 0});  // the uncovered part still works
  EXPECT_EQ(clicks, 1);
  cover->raycastTarget = false;
  Click(centre + Vec2{60, 0});
  EXPECT_EQ(clicks, 2);
  cover->raycastTarget = true;
  cover->gameObject().SetActive(false);
  Click(centre + Vec2{60, 0});
  EXPECT_EQ(clicks, 3);

  // A canvas with a higher sorting order is on top wherever it was created.
  GameObject* popup = CreateCanvas(ctx.world(), "Popup");
  auto* blocker = popup->AddComponent<Image>();
  popup->GetComponent<Canvas>()->sortingOrder = 5;
  Click(centre);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(events().Raycast(centre), popup);
  // Below the fixture's canvas the popup no longer gets the pointer first, so the same click
  // reaches the button again.
  popup->GetComponent<Canvas>()->sortingOrder = -1;
  Click(centre);
  EXPECT_EQ(clicks, 4);
  (void)blocker;
}

TEST_F(EventSystemTest, LabelInsideAButtonPassesTheClickToIt) {
  GameObject* label = Element("label", {0, 0}, {100, 40}, &button->gameObject());
  label->AddComponent<Text>()->text = "Play";
  // The raycast reports the label, the topmost graphic, not the button. The click then finds its
  // handler by going up to the parent.
  EXPECT_EQ(events().Raycast(centre), label);
  Click(centre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, DisabledButtonsBlockWithoutClicking) {
  button->interactable = false;
  Click(centre);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->isPressed());
  // A button that is not interactable still occupies its place: the pointer counts as over the UI
  // and does not fall through.
  EXPECT_TRUE(events().IsPointerOverUI());
  button->interactable = true;
  button->SetEnabled(false);  // the Image still catches the pointer, nobody handles it
  Click(centre);
  EXPECT_EQ(clicks, 0);
  button->gameObject().SetActive(false);
  // No frame runs between hiding the button and this question, so the answer has to follow the
  // current state of the hierarchy.
  EXPECT_FALSE(events().IsPointerOverUI());
}

TEST_F(EventSystemTest, CanvasGroupsSwitchAWholePanelOff) {
  GameObject* panel = Element("panel", {0, 0}, {400, 400});
  // The button must be a descendant of the panel for the groups to apply to it. Both are centred
  // on the same point, so clicks at the centre still aim at the button.
  button->transform().SetParent(&panel->transform());
  auto* group = panel->AddComponent<CanvasGroup>();
  group->interactable = false;
  Click(centre);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(events().IsPointerOverUI());
  group->interactable = true;
  group->blocksRaycasts = false;  // pointers pass through to what lies below
  // The panel has no graphic of its own, so once the group lets pointers through there is nothing
  // left to hit.
  EXPECT_EQ(events().Raycast(centre), nullptr);
  group->blocksRaycasts = true;
  group->alpha = 0.5f;
  // A second group on the same object multiplies with the first: 0.5 * 0.5 = 0.25. The click that
  // follows shows that a faded panel still takes input.
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  EXPECT_FLOAT_EQ(GroupAlpha(button->gameObject()), 0.25f);
  Click(centre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TouchesPressButtonsIndependently) {
  auto* other = Widget<Button>("other", {-400, 0}, {100, 100});
  int otherClicks = 0;
  other->onClick.Add([&] { ++otherClicks; });
  src->Touch(0, centre);
  // The other button is 400 left of the centre: 640 - 400 = 240. Each finger has its own id, so
  // lifting 1 clicks that button while 0 goes on holding the first.
  src->Touch(1, {240, 360});
  Frame();
  EXPECT_TRUE(button->isPressed());
  EXPECT_TRUE(other->isPressed());
  EXPECT_TRUE(events().IsPointerOverUI(1));
  src->Lift(1);
  Frame();
  EXPECT_EQ(otherClicks, 1);
  EXPECT_EQ(clicks, 0);
  src->Lift(0);
  Frame();
  EXPECT_EQ(clicks, 1);
}

// A finger that lands beside a small control, on the panel holding it, takes
// the nearest control whose rectangle grown to 44 pixels holds the touch; a
// mouse, a touch on nothing and a touch on another control do not.
TEST_F(EventSystemTest, AFingerBesideASmallControlOnItsPanelPressesIt) {
  GameObject* panel = Element("panel", {0, -250}, {400, 160});
  panel->AddComponent<Image>();
  int small = 0, near = 0;
  auto* tiny = Widget<Button>("tiny", {-40, 0}, {30, 30}, panel);  // screen x 585..615, y 95..125 (y up)
  tiny->onClick.Add([&] { ++small; });
  auto* next = Widget<Button>("next", {40, 0}, {30, 30}, panel);  // x 665..695
  next->onClick.Add([&] { ++near; });
  auto tap = [&](int finger, Vec2 at) {
    src->Touch(finger, at);
    Frame();
    src->Lift(finger);
    Frame();
  };
  const Vec2 tinyCentre{600, 110};
  tap(0, tinyCentre + Vec2{0, 20});  // 5 px above its edge: within 44 px about its centre
  EXPECT_EQ(small, 1);
  tap(0, tinyCentre + Vec2{-21, 0});
  EXPECT_EQ(small, 2);
  tap(0, tinyCentre + Vec2{-25, 0});  // beyond 22 px from the centre
  EXPECT_EQ(small, 2);
  Click(tinyCentre + Vec2{0, 20});  // a mouse points exactly
  EXPECT_EQ(small, 2);

  // Two close controls: the touch goes to the nearer one.
  next->GetComponent<RectTransform>()->anchoredPosition = {-5, 0};  // x 620..650, centre 635
  tap(1, {617, 110});                                               // 17 px from its centre, 18 from the other
  EXPECT_EQ(small, 3);
  tap(1, {622, 110});  // on `next` itself
  EXPECT_EQ(near, 1);
  next->interactable = false;
  tap(1, {622, 110});
  EXPECT_EQ(near, 1) << "a disabled control takes nothing";
  EXPECT_EQ(small, 3) << "and hands nothing on: the touch was on it";

  // Nothing under the finger, or a cover over the panel: nothing is pressed.
  tap(2, tinyCentre + Vec2{0, 100});  // off the panel
  Element("cover", {0, 0}, {1280, 720})->AddComponent<Image>();
  tap(2, tinyCentre + Vec2{0, 20});
  EXPECT_EQ(small, 3);
  EXPECT_EQ(clicks, 0);
}

// A touch area that records what it receives, in its own coordinates.
class Pad : public Component, public PointerHandler {
 public:
  void OnPointerDown(const PointerEventData& e) override { Log("down", e); }
  void OnBeginDrag(const PointerEventData& e) override { Log("begin", e); }
  void OnDrag(const PointerEventData& e) override { Log("drag", e); }
  void OnEndDrag(const PointerEventData& e) override { Log("end", e); }
  void OnPointerUp(const PointerEventData& e) override { Log("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Log("click", e); }
  // Tells the event system that this element takes part in dragging.
  bool WantsDrag() const override { return true; }
  void Log(const char* what, const PointerEventData& e) {
    // Local coordinates start at the middle of the area, so a touch 10 to the right of it is
    // logged as (10,0). The casts below cut off fractions to keep the entries exact text.
    Vec2 p = GetComponent<RectTransform>()->ScreenPointToLocalPoint(e.position);
    journal.push_back(std::string(what) + "(" + std::to_string(static_cast<int>(p.x)) + "," +
                      std::to_string(static_cast<int>(p.y)) + ")");
  }
  std::vector<std::string> journal;
};

TEST_F(EventSystemTest, DragKeepsGoingToThePressedElementOutsideIt) {
  GameObject* area = Element("stick", {-500, -200}, {200, 200});
  area->AddComponent<Image>();
  auto* pad = area->AddComponent<Pad>();
  Vec2 c{140, 160};
  src->Touch(7, c + Vec2{10, 0});
  Frame();
  Frame();  // stationary: no drag
  // The area reaches only 100 from its middle, so this point is far outside, yet the drag still
  // goes to the pad that was pressed. One move yields both "begin" and "drag". On release "up"
  // comes before "end", and no click follows.
  src->Touch(7, c + Vec2{300, 40});
  Frame();
  src->Lift(7);
  Frame();
  EXPECT_EQ(pad->journal,
            (std::vector<std::string>{"down(10,0)", "begin(300,40)", "drag(300,40)", "up(300,40)", "end(300,40)"}));
}

TEST_F(EventSystemTest, HandlerMayDestroyItsOwnObject) {
  // Runs after the counting listener, so the first click is counted and the object is then
  // destroyed while its own event is being handled. From here on the button pointer must not be
  // used.
  button->onClick.Add([this] { ctx.world().Destroy(&button->gameObject()); });
  Click(centre);
  EXPECT_EQ(clicks, 1);
  Click(centre);
  EXPECT_EQ(clicks, 1);
  auto* again = Widget<Button>("again", {0, 0}, {200, 100});
  again->onClick.Add([this] { ++clicks; });
  src->Touch(0, centre);
  Frame();
  // Here the object goes away between press and release. Lifting the finger must neither reach the
  // destroyed button nor add a click, so the count stays at 1.
  ctx.world().Destroy(&again->gameObject());  // destroyed while pressed
  src->Lift(0);
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, DisabledEventSystemIgnoresPointers) {
  events().enabled = false;
  Click(centre);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
