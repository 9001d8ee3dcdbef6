// Finding a shown widget by its name path (scripted input clicks it).
#include "platform/ui/WidgetLookup.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"

using namespace platform;

namespace {

// Checks that a slash-separated name path resolves to the centre, in screen points, of a widget
// that is currently shown, or to nothing. Four widgets share a parent chain or a name across two
// canvases, so the results depend on ancestors, canvas order, size and active state.
TEST(WidgetLookupTest, APathPicksTheShownWidgetUnderItsAncestors) {
  platform::testing::UiFixture ui;
  GameObject* settings = ui.Element("Settings", {0, 0}, {600, 400});
  GameObject* panel = ui.Element("Panel", {0, 0}, {600, 400}, settings);
  ui.Element("Close", {0, -150}, {200, 50}, panel);
  GameObject* shop = ui.Element("Shop", {300, 0}, {400, 300});
  ui.Element("Close", {0, 100}, {100, 40}, shop);
  GameObject* top = CreateCanvas(ui.ctx.world(), "Screens", {1280, 720});
  // Places this canvas above the fixture's, which decides the bare "Close" lookup below.
  top->GetComponent<Canvas>()->sortingOrder = 5;
  GameObject* reward = ui.Element("Reward", {-300, 0}, {300, 300}, top);
  ui.Element("Close", {0, -100}, {100, 40}, reward);
  ui.Element("Flat", {0, 0}, {0, 40});
  ui.Frame();

  auto centre = [&](std::string_view path) { return ShownWidgetCentre(ui.ctx.world(), path); };
  // Panel lies between the two names, so a path may skip ancestors. The centre is 360 - 150 = 210
  // high.
  EXPECT_EQ(centre("Settings/Close"), Vec2(640, 210));
  EXPECT_EQ(centre("Settings/Panel/Close"), Vec2(640, 210));
  EXPECT_EQ(centre("Shop/Close"), Vec2(940, 460));
  EXPECT_EQ(centre("Close"), Vec2(340, 260)) << "the one on the canvas drawn on top";
  EXPECT_EQ(centre("Panel/Settings/Close"), std::nullopt) << "ancestors in order from the top";
  EXPECT_EQ(centre("Missing"), std::nullopt);
  EXPECT_EQ(centre("Flat"), std::nullopt) << "an empty rectangle is not shown";
  // Waiting for a control means waiting until it takes input.
  auto* button = ui.Element("Go", {0, 300}, {100, 40})->AddComponent<Button>();
  button->interactable = false;
  EXPECT_EQ(centre("Go"), Vec2(640, 660));
  // The last argument also requires a control to be interactable; without it the disabled button
  // is still found.
  EXPECT_EQ(ShownWidgetCentre(ui.ctx.world(), "Go", true), std::nullopt);
  button->interactable = true;
  EXPECT_EQ(ShownWidgetCentre(ui.ctx.world(), "Go", true), Vec2(640, 660));
  EXPECT_EQ(ShownWidgetCentre(ui.ctx.world(), "Settings/Close", true), Vec2(640, 210)) << "not a control";
  reward->SetActive(false);
  shop->SetActive(false);
  EXPECT_EQ(centre("Shop/Close"), std::nullopt);
  // Hiding a parent hides its Close too, so the one under Settings is the only match left.
  EXPECT_EQ(centre("Close"), Vec2(640, 210));
}

}  // namespace
