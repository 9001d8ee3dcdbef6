// Layout groups placing children, content size for scroll lists, and
// scrolling with hidden rows masked out.
#include "platform/ui/LayoutGroup.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"

using namespace platform;
using platform::testing::UiFixture;

namespace {

struct LayoutTest : UiFixture, ::testing::Test {};

TEST_F(LayoutTest, VerticalGroupStacksActiveChildrenFromTheTop) {
  GameObject* list = Element("list", {0, 0}, {200, 400});  // canvas x 540..740, y 160..560
  auto* group = list->AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 10, 5, 5};
  group->spacing = 4;
  auto* a = Element("a", {}, {50, 30}, list)->GetComponent<RectTransform>();
  auto* hidden = Element("hidden", {}, {50, 99}, list);
  hidden->SetActive(false);
  auto* b = Element("b", {}, {50, 30}, list)->GetComponent<RectTransform>();
  b->gameObject().AddComponent<LayoutElement>()->preferredHeight = 40;
  auto* free = Element("free", {33, 33}, {10, 10}, list);
  free->AddComponent<LayoutElement>()->ignoreLayout = true;

  group->LayoutNow();
  EXPECT_EQ(a->CanvasRect(), (Rect{{550, 525}, {180, 30}}));  // stretched across, under the top padding
  EXPECT_EQ(b->CanvasRect(), (Rect{{550, 481}, {180, 40}}));
  EXPECT_EQ(group->contentSize(), 5 + 30 + 4 + 40 + 5);
  EXPECT_EQ(free->GetComponent<RectTransform>()->anchoredPosition, Vec2(33, 33));

  group->fitContent = true;
  ctx.Tick(0.016f);  // layout also runs every frame
  EXPECT_EQ(list->GetComponent<RectTransform>()->size().y, 84);
}

TEST_F(LayoutTest, HorizontalGroupAlignsChildrenItDoesNotStretch) {
  GameObject* row = Element("row", {0, 0}, {300, 100});  // x 490..790, y 310..410
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  group->controlChildCrossSize = false;
  group->crossAlignment = LayoutAlignment::Center;
  group->spacing = 10;
  auto* a = Element("a", {}, {40, 20}, row)->GetComponent<RectTransform>();
  auto* b = Element("b", {}, {60, 50}, row)->GetComponent<RectTransform>();
  b->pivot = {0, 0};  // placement does not depend on the child's pivot
  group->LayoutNow();
  EXPECT_EQ(a->CanvasRect(), (Rect{{490, 350}, {40, 20}}));
  EXPECT_EQ(b->CanvasRect(), (Rect{{540, 335}, {60, 50}}));
  EXPECT_EQ(group->contentSize(), 110);
}

TEST_F(LayoutTest, ScrollListMovesContentWithinRangeAndMasksHiddenRows) {
  GameObject* view = Element("view", {0, 0}, {200, 300});  // y 210..510
  view->AddComponent<Image>();
  view->AddComponent<RectMask>();
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = Element("content", {}, {200, 0}, view);
  auto* crt = content->GetComponent<RectTransform>();
  crt->anchorMin = crt->anchorMax = {0.5f, 1};
  crt->pivot = {0.5f, 1};
  auto* group = content->AddComponent<VerticalLayoutGroup>();
  group->fitContent = true;
  int lastClicked = -1;
  for (int i = 0; i < 10; ++i) {
    auto* row = Widget<Button>("row" + std::to_string(i), {}, {200, 100}, content);
    row->onClick.Add([&lastClicked, i] { lastClicked = i; });
  }
  scroll->content = crt;
  group->LayoutNow();
  EXPECT_EQ(crt->size().y, 1000);
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 1);

  Click({640, 150});  // row 3 lies there, but outside the viewport
  EXPECT_EQ(lastClicked, -1);
  Click({640, 450});
  EXPECT_EQ(lastClicked, 0);

  scroll->SetVerticalNormalizedPosition(0);  // to the bottom: rows 7..9 visible
  EXPECT_EQ(crt->CanvasRect().min.y, 210);
  Click({640, 250});
  EXPECT_EQ(lastClicked, 9);

  src->MoveMouse({640, 400});
  src->Scroll(3);  // 60 units back up
  Frame();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 640.0f / 700, 1e-4f);
  src->Scroll(-100);  // far past the end: clamped
  Frame();
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 0);

  // Dragging over a row scrolls the list and the row is not clicked.
  lastClicked = -1;
  MouseDown({640, 450});
  MouseTo({640, 350});
  MouseUp({640, 350});
  EXPECT_EQ(lastClicked, -1);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 600.0f / 700, 1e-4f);
}

}  // namespace
