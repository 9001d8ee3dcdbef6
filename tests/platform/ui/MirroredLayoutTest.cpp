// Right-to-left layout: every element's horizontal placement reflected in its
// parent, subtrees that keep their sides, rows, hit testing, dragging,
// sliders and label alignment under mirroring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutDirection.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace platform;
using platform::testing::UiFixture;

namespace {

struct MirroredLayoutTest : UiFixture, ::testing::Test {
  void SetRightToLeft(bool on) { ctx.Get<UiLayoutDirection>().rightToLeft = on; }
};

void ExpectRect(Rect r, Rect want) {
  EXPECT_NEAR(r.min.x, want.min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, want.min.y, 1e-3f);
  EXPECT_NEAR(r.size.x, want.size.x, 1e-3f);
  EXPECT_NEAR(r.size.y, want.size.y, 1e-3f);
}

// `r` reflected inside `within` (left edges become right edges).
Rect Reflected(Rect r, Rect within) { return {{within.min.x + within.max().x - r.max().x, r.min.y}, r.size}; }

TEST_F(MirroredLayoutTest, EveryAnchoringIsReflectedInsideItsMirroredParent) {
  // A parent off centre with an off-centre pivot and a scale, so a reflection
  // about the wrong point, the unmirrored pivot or a lost scale shows.
  GameObject* parent = Element("parent", {50, 60}, {400, 300});
  auto* prt = parent->GetComponent<RectTransform>();
  prt->anchorMin = prt->anchorMax = {0, 0};
  prt->pivot = {0.25f, 0};
  parent->transform().localScale = {1.5f, 1, 1};
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  } cases[] = {
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}},
      {"left edge, left pivot", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {30, 5}, {80, 40}},
      {"centre, moved right", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {60, 60}},
      {"uneven stretch", {0.2f, 0}, {0.5f, 1}, {0.3f, 0.5f}, {12, 0}, {-20, -40}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
  };
  std::vector<RectTransform*> children;
  for (const Case& c : cases) {
    auto* rt = Element(c.name, c.position, c.sizeDelta, parent)->GetComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    children.push_back(rt);
  }
  const Rect screen{{0, 0}, {1280, 720}};
  const Rect parentLtr = prt->CanvasRect();
  std::vector<Rect> ltr;
  for (RectTransform* rt : children) ltr.push_back(rt->CanvasRect());

  SetRightToLeft(true);  // a live switch: nothing is rebuilt
  const Rect parentRtl = prt->CanvasRect();
  ExpectRect(parentRtl, Reflected(parentLtr, screen));
  for (std::size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Inside the parent, which is mirrored too: the whole tree's mirror image.
    ExpectRect(children[i]->CanvasRect(), Reflected(ltr[i], screen));
    EXPECT_EQ(children[i]->anchorMin, cases[i].anchorMin) << "the stored layout stays left to right";
  }
  SetRightToLeft(false);
  for (std::size_t i = 0; i < children.size(); ++i) ExpectRect(children[i]->CanvasRect(), ltr[i]);
}

TEST_F(MirroredLayoutTest, SubtreesThatKeepTheirSidesAndCanvasesThatChooseTheirOwnDirection) {
  GameObject* hud = Element("hud", {0, 0}, {0, 0});
  hud->GetComponent<RectTransform>()->Stretch();
  GameObject* stick = Element("stick", {-60, 100}, {200, 200}, hud);
  auto* stickRt = stick->GetComponent<RectTransform>();
  stickRt->anchorMin = stickRt->anchorMax = stickRt->pivot = {1, 0};
  auto* knob = Element("knob", {30, 0}, {40, 40}, stick)->GetComponent<RectTransform>();
  auto* score = Element("score", {20, -20}, {120, 40}, hud)->GetComponent<RectTransform>();
  score->anchorMin = score->anchorMax = score->pivot = {0, 1};
  const Rect stickLtr = stickRt->CanvasRect(), knobLtr = knob->CanvasRect(), scoreLtr = score->CanvasRect();

  stickRt->direction = LayoutDirection::LeftToRight;
  SetRightToLeft(true);
  ExpectRect(stickRt->CanvasRect(), stickLtr);
  ExpectRect(knob->CanvasRect(), knobLtr);  // inherits its parent's choice
  EXPECT_FALSE(knob->rightToLeft());
  ExpectRect(score->CanvasRect(), Reflected(scoreLtr, {{0, 0}, {1280, 720}}));

  // A canvas that sets its direction ignores the client's.
  canvas->GetComponent<Canvas>()->layoutDirection = LayoutDirection::LeftToRight;
  ExpectRect(score->CanvasRect(), scoreLtr);
  SetRightToLeft(false);
  canvas->GetComponent<Canvas>()->layoutDirection = LayoutDirection::RightToLeft;
  EXPECT_TRUE(score->rightToLeft());
}

TEST_F(MirroredLayoutTest, ARowReadsFromTheRightAndItsWidgetsAreHitWhereTheyAreDrawn) {
  SetRightToLeft(true);
  GameObject* row = Element("row", {0, 0}, {300, 60});
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  std::vector<std::string> pressed;
  for (const char* name : {"first", "second"}) {
    auto* b = Widget<Button>(name, {}, {100, 60}, row);
    b->onClick.Add([&pressed, name] { pressed.push_back(name); });
  }
  group->LayoutNow();
  auto rectOf = [&](const char* name) { return ctx.world().Find(name)->GetComponent<RectTransform>()->CanvasRect(); };
  // The row spans x 490..790: the first child at its right end.
  ExpectRect(rectOf("first"), {{690, 330}, {100, 60}});
  ExpectRect(rectOf("second"), {{580, 330}, {100, 60}});
  Click({740, 360});
  Click({600, 360});
  EXPECT_EQ(pressed, (std::vector<std::string>{"first", "second"}));

  // Dragging puts the pivot under the pointer, and moving right moves right.
  auto* drag = Element("drag", {0, 0}, {20, 20})->GetComponent<RectTransform>();
  drag->pivot = {0, 0.5f};
  drag->SetScreenPosition({100, 200});
  EXPECT_NEAR(drag->CanvasRect().max().x, 100, 1e-3f) << "the mirrored pivot sits on the point";
  EXPECT_NEAR(drag->ScreenPointToLocalPoint({100, 200}).x, 0, 1e-3f);
  drag->MoveBy({30, 0});
  EXPECT_NEAR(drag->CanvasRect().max().x, 130, 1e-3f);
}

TEST_F(MirroredLayoutTest, SlidersAndGaugesFillFromTheRightAndAPressMeansWhatItShows) {
  SetRightToLeft(true);
  auto* slider = Widget<Slider>("slider", {0, 0}, {400, 20});  // x 440..840
  auto* fill = Element("fill", {}, {}, &slider->gameObject())->GetComponent<RectTransform>();
  fill->pivot = {0, 0.5f};
  slider->fillRect = fill;
  Click({540, 360});  // a quarter from the left: three quarters from the right
  EXPECT_NEAR(slider->normalizedValue(), 0.75f, 1e-3f);
  const Rect shown = fill->CanvasRect();
  EXPECT_NEAR(shown.min.x, 540, 1e-3f);
  EXPECT_NEAR(shown.max().x, 840, 1e-3f);

  // Kept left to right, it reads from the left again.
  slider->GetComponent<RectTransform>()->direction = LayoutDirection::LeftToRight;
  Click({540, 360});
  EXPECT_NEAR(slider->normalizedValue(), 0.25f, 1e-3f);
  EXPECT_NEAR(fill->CanvasRect().min.x, 440, 1e-3f);

  // A filled picture (a gauge) fills from the right the same way.
  auto* gauge = Element("gauge", {0, 100}, {200, 20})->AddComponent<Image>();
  gauge->type = ImageType::Filled;
  gauge->SetFillAmount(0.25f);
  const Rect full{{0, 0}, {200, 20}};
  EXPECT_EQ(gauge->FilledRect(full), (Rect{{150, 0}, {50, 20}}));
  gauge->fillOrigin = static_cast<int>(FillOrigin::Right);
  EXPECT_EQ(gauge->FilledRect(full), (Rect{{0, 0}, {50, 20}}));
  gauge->rectTransform()->direction = LayoutDirection::LeftToRight;
  EXPECT_EQ(gauge->FilledRect(full), (Rect{{150, 0}, {50, 20}}));
}

TEST_F(MirroredLayoutTest, LabelsAlignFromTheRightInARightToLeftLayoutOrForRightToLeftText) {
  auto* label = Element("label", {}, {200, 40})->AddComponent<Text>();
  label->alignment = TextAlignment::MiddleLeft;
  EXPECT_FALSE(label->alignsFromRight());
  label->rightToLeft = true;  // Arabic text in a left-to-right tree
  EXPECT_TRUE(label->alignsFromRight());
  label->rightToLeft = false;
  SetRightToLeft(true);  // a number in an Arabic layout
  EXPECT_TRUE(label->alignsFromRight());
  label->rectTransform()->direction = LayoutDirection::LeftToRight;
  EXPECT_FALSE(label->alignsFromRight());
}

}  // namespace
