// The customisation screen in the real menu: equipping and taking off, the
// equipped marks, the colour wheel's maths and its hit areas, the preview.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "MenuClient.h"
#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "sim/character/PlayerController.h"
#include "view/customise/CharacterCustomizer.h"
#include "view/customise/ColorWheelControl.h"
#include "view/customise/ItemDatabase.h"
#include "view/dressing/CosmeticsManager.h"

namespace {

using Morvet::CharacterCustomizer;
using Morvet::ColorWheelControl;
using Morvet::CosmeticType;
using Morvet::DataCarrier;
using platform::Color;
namespace keys = Morvet::PreferenceKeys;
constexpr float kPi = platform::math::kPi;

class CustomiseTest : public ::testing::Test {
 protected:
  void Open(const std::function<void(platform::Context&)>& prepare = {}) {
    peer = &test::AddMenuClient(h, "ann", 2, prepare);
    world().Find("Customise")->GetComponent<platform::Button>()->Click();
    h.Step(2);
    cc = world().FindObjectOfType<CharacterCustomizer>();
    ASSERT_NE(cc, nullptr);
    wheel = cc->ColorWheel.Get();
  }
  // A balance that buys every item of the catalogue.
  static void Rich(platform::Context& ctx) { ctx.Get<platform::PrefStore>().SetInt(keys::Coins, 100000); }
  platform::World& world() { return peer->context->world(); }
  int Coins() { return peer->context->Get<platform::PrefStore>().GetInt(keys::Coins); }
  DataCarrier& carried() { return DataCarrier::Of(*peer->context); }
  const Morvet::ItemDatabase& db() { return Morvet::ItemDatabase::Of(*peer->context); }
  void Tab(int i) {
    world().Find("Tab" + std::to_string(i))->GetComponent<platform::Button>()->Click();
    h.Step();
  }
  // Which slots show their equipped mark, as a string of '+' and '-'.
  std::string Marks() {
    std::string s;
    for (auto& slot : cc->curSlots) s += slot && slot->check->activeSelf() ? '+' : '-';
    return s;
  }
  bool WheelShown() { return cc->ColorW->activeSelf(); }
  Morvet::CosmeticsManager* Dress() { return cc->preview->GetComponent<Morvet::CosmeticsManager>(); }

  test::NetHarness h{[] {
    test::HarnessOptions o;
    o.frameSeconds = 1.0 / 30;
    return o;
  }()};
  test::NetHarness::Peer* peer = nullptr;
  CharacterCustomizer* cc = nullptr;
  ColorWheelControl* wheel = nullptr;
};

TEST_F(CustomiseTest, EquipTakeOffAndTheEquippedMarks) {
  Open(Rich);
  ASSERT_NE(cc->preview.Get(), nullptr) << "a live preview";
  EXPECT_TRUE(cc->preview->forPreview);
  EXPECT_EQ(cc->curSlots.size(), db().bodys.size()) << "bodies first";

  // Per tab: its list, the carried choice an item writes, and whether it has marks.
  struct Row {
    int tab;
    int DataCarrier::*choice;  // null: ears, worn by nobody
    bool marks;
  };
  const std::vector<Row> rows{
      {0, &DataCarrier::chosenBody, true},       {1, &DataCarrier::chosenEye, true},
      {2, &DataCarrier::chosenMouths, true},     {3, nullptr, false},
      {4, &DataCarrier::chosenHairs, false},     {5, &DataCarrier::chosenGlasses, true},
      {6, &DataCarrier::chosenMasks, false},     {7, &DataCarrier::chosenHat, true},
      {8, &DataCarrier::chosenCosmetics, false}, {9, &DataCarrier::chosenPupil, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("tab " + std::to_string(r.tab));
    Tab(r.tab);
    ASSERT_GE(cc->curSlots.size(), 3u);
    const std::string none(cc->curSlots.size(), '-');
    if (r.choice) carried().*r.choice = -1;
    cc->RefreshSlots();
    const DataCarrier before = carried();
    cc->curSlots[1]->Select();
    if (!r.choice) {
      EXPECT_EQ(carried().chosenHat, before.chosenHat);
      EXPECT_EQ(carried().chosenEars, before.chosenEars) << "ears change nothing";
      EXPECT_EQ(Marks(), none);
      continue;
    }
    EXPECT_EQ(carried().*r.choice, 1);
    std::string one = none;
    if (r.marks) one[1] = '+';
    EXPECT_EQ(Marks(), one);
    cc->curSlots[1]->Select();
    EXPECT_EQ(carried().*r.choice, -1) << "selecting the equipped item takes it off";
    EXPECT_EQ(Marks(), none);
    cc->curSlots[2]->Select();
    EXPECT_EQ(carried().*r.choice, 2);
  }
  // Every choice reached the store (the preview's refresh saves), pupils included.
  auto& store = peer->context->Get<platform::PrefStore>();
  EXPECT_EQ(store.GetInt(keys::ChosenPupil), 2);
  EXPECT_EQ(store.GetInt(keys::ChosenHairs), 2);
  EXPECT_EQ(store.GetInt(keys::ChosenMask), 2);
  carried().LoadData();
  EXPECT_EQ(carried().chosenPupil, 2);
  EXPECT_EQ(carried().chosenMasks, 2);
}

TEST_F(CustomiseTest, HatsDrawnUntintedHideTheWheelAndBodyZeroDrawsSpriteOne) {
  Open(Rich);
  Tab(7);
  EXPECT_TRUE(WheelShown());
  for (int hat : {3, 4, 5}) {
    carried().chosenHat = -1;
    cc->Equip(db().hats[static_cast<std::size_t>(hat)]);
    EXPECT_FALSE(WheelShown()) << hat;
  }
  cc->Equip(db().hats[5]);  // off again
  EXPECT_EQ(carried().chosenHat, -1);
  EXPECT_TRUE(WheelShown());
  cc->Equip(db().hats[2]);
  EXPECT_TRUE(WheelShown());
  Tab(4);
  EXPECT_FALSE(WheelShown()) << "hair has no colour";

  carried().chosenBody = -1;
  cc->Equip(db().bodys[0]);
  EXPECT_EQ(carried().chosenBody, 0);
  EXPECT_EQ(Dress()->body->sprite, Dress()->bodySprites[1]);
  cc->Equip(db().bodys[0]);
  EXPECT_EQ(Dress()->body->sprite, Dress()->bodySprites[0]);

  // A pupil item is kept, but the preview shows pupils by the eye rule.
  carried().chosenEye = 0;
  cc->Equip(db().pupil[3]);
  EXPECT_EQ(carried().chosenPupil, 3);
  EXPECT_EQ(Dress()->pupil->sprite, Dress()->pupilSprites[0]);
}

TEST_F(CustomiseTest, AnItemWithAPriceIsBoughtOnceWhenPutOnAndNotWornWithoutTheCoins) {
  Open([](platform::Context& ctx) {
    ctx.Get<platform::PrefStore>().SetInt(keys::Coins, 120);
    ctx.Get<platform::PrefStore>().SetInt(keys::ChosenHat, 4);  // saved before items were charged
  });
  EXPECT_EQ(carried().chosenHat, -1) << "an unbought hat saved earlier is taken off";
  Tab(7);
  ASSERT_GE(db().hats.size(), 3u);
  ASSERT_EQ(db().hats[1]->price, 100);
  ASSERT_EQ(db().hats[2]->price, 150);
  EXPECT_EQ(cc->curSlots[0]->price->text, "") << "a free item shows no price";
  EXPECT_FALSE(cc->curSlots[0]->coin->activeSelf());
  EXPECT_EQ(cc->curSlots[2]->price->text, "150");

  cc->curSlots[2]->Select();
  EXPECT_EQ(carried().chosenHat, -1) << "120 coins do not buy a 150-coin hat";
  EXPECT_EQ(Coins(), 120);
  EXPECT_TRUE(cc->getCoinsPopup->activeSelf()) << "the player is told why";
  cc->getCoinsPopup->SetActive(false);

  cc->curSlots[1]->Select();
  EXPECT_EQ(carried().chosenHat, 1);
  EXPECT_EQ(Coins(), 20);
  EXPECT_EQ(cc->curSlots[1]->price->text, "") << "a bought item shows no price";
  cc->curSlots[1]->Select();  // off
  cc->curSlots[1]->Select();  // on again, owned
  EXPECT_EQ(carried().chosenHat, 1);
  EXPECT_EQ(Coins(), 20) << "an item is paid for once";
  EXPECT_FALSE(cc->getCoinsPopup->activeSelf());

  // A random look never puts on what was not bought.
  for (int i = 0; i < 30; ++i) {
    cc->RandCust();
    for (auto [list, choice] : {std::pair{&db().hats, carried().chosenHat},
                                {&db().bodys, carried().chosenBody},
                                {&db().eyes, carried().chosenEye},
                                {&db().mouths, carried().chosenMouths},
                                {&db().glasses, carried().chosenGlasses}}) {
      if (choice < 0 || choice >= static_cast<int>(list->size())) continue;
      const auto& item = (*list)[static_cast<std::size_t>(choice)];
      EXPECT_TRUE(item->price == 0 || item == db().hats[1]) << "choice " << choice;
    }
  }
  EXPECT_EQ(Coins(), 20);
}

TEST(ColorWheelMaths, HueRingWhitenessBlacknessAndPickColor) {
  struct Hue {
    float degrees;
    Color expected;
  } hues[] = {{0, {1, 0, 0, 1}},   {60, {1, 1, 0, 1}},  {120, {0, 1, 0, 1}},  {180, {0, 1, 1, 1}},
              {240, {0, 0, 1, 1}}, {300, {1, 0, 1, 1}}, {30, {1, 0.5f, 0, 1}}};
  for (const Hue& h : hues) {
    const Color c = Morvet::HueColor(h.degrees * kPi / 180);
    EXPECT_NEAR(c.r, h.expected.r, 1e-4) << h.degrees;
    EXPECT_NEAR(c.g, h.expected.g, 1e-4) << h.degrees;
    EXPECT_NEAR(c.b, h.expected.b, 1e-4) << h.degrees;
  }
  const Color grey = Morvet::WheelColor(0, 0.5f, 0.5f);  // red, half white, then half black
  EXPECT_NEAR(grey.r, 0.5f, 1e-4);
  EXPECT_NEAR(grey.g, 0.25f, 1e-4);
  EXPECT_NEAR(grey.b, 0.25f, 1e-4);

  // PickColor finds the hue and shades back: colours without both white and
  // black come back, exactly on the ring's 30-degree marks and within a few
  // hundredths between them (its hue formula is the hexagonal one); greys
  // read as all white.
  platform::Context ctx;
  platform::World::ConstructionScope scope(ctx.world());
  auto* w = ctx.world().CreateObject("Wheel")->AddComponent<ColorWheelControl>();
  for (float degrees : {0.0f, 30.0f, 90.0f, 150.0f, 270.0f, 10.0f, 75.0f, 140.0f, 200.0f, 290.0f}) {
    const float tolerance = std::fmod(degrees, 30.0f) == 0 ? 1e-3f : 0.03f;
    for (auto [white, black] : {std::pair{0.0f, 0.0f}, {0.4f, 0.0f}, {0.0f, 0.3f}}) {
      const float a = degrees * kPi / 180;
      const Color c = Morvet::WheelColor(a, white, black);
      w->PickColor(c);
      const Color back = Morvet::WheelColor(w->outer, w->inner.x, w->inner.y);
      SCOPED_TRACE(std::to_string(degrees) + " " + std::to_string(white) + " " + std::to_string(black));
      EXPECT_NEAR(back.r, c.r, tolerance);
      EXPECT_NEAR(back.g, c.g, tolerance);
      EXPECT_NEAR(back.b, c.b, tolerance);
      EXPECT_NEAR(w->inner.y, black, 1e-3);
    }
  }
  w->PickColor({0.3f, 0.3f, 0.3f, 1});
  EXPECT_EQ(w->inner.x, 1);
  EXPECT_NEAR(w->inner.y, 0.7f, 1e-5);
}

// A press on the ring drags the hue, a press inside the shades, a press
// beyond the ring nothing, in any window size.
TEST_F(CustomiseTest, TheWheelsHitAreasFollowItsDrawnRectangle) {
  Open();
  Tab(0);
  for (auto [width, height] : {std::pair{1280, 720}, {450, 800}, {1920, 1080}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    peer->context->Get<platform::Screen>().Resize(width, height);
    h.Step();
    const platform::Rect r = wheel->RectTrans->ScreenRect();
    const platform::Vec2 centre = r.center();
    const float radius = r.size.x / 2;
    auto press = [&](float share, float degrees) {
      const float a = degrees * kPi / 180;
      // Screen points: y grows upwards in the UI's screen space, as angles do.
      platform::PointerEventData e;
      e.position = {centre.x + std::cos(a) * radius * share, centre.y + std::sin(a) * radius * share};
      wheel->OnPointerDown(e);
      const bool dragging = wheel->dragOuter || wheel->dragInner;
      wheel->OnPointerUp(e);
      return dragging;
    };
    carried().selectedColor = {0, 0, 0, 1};
    EXPECT_TRUE(press(0.85f, 200));
    EXPECT_NEAR(std::remainder(wheel->outer - 200 * kPi / 180, 2 * kPi), 0, 0.01);
    const Color body = carried().selectedColor;
    const Color hue = Morvet::WheelColor(wheel->outer, wheel->inner.x, wheel->inner.y);
    EXPECT_NEAR(body.b, hue.b, 1e-4) << "the body colour follows the wheel";
    EXPECT_NEAR(Dress()->body->color.g, body.g, 1e-4) << "and the preview is re-tinted";
    EXPECT_FALSE(press(1.15f, 30)) << "beyond the ring";
    EXPECT_NEAR(std::remainder(wheel->outer - 200 * kPi / 180, 2 * kPi), 0, 0.01);
    // Inside: the top-left corner of the square is no white and no black.
    EXPECT_TRUE(press(0.71f, 135));
    EXPECT_NEAR(wheel->inner.x, 0, 1e-3);
    EXPECT_NEAR(wheel->inner.y, 0, 1e-3);
    EXPECT_TRUE(press(0.2f, -90));  // a little below the centre
    EXPECT_NEAR(wheel->inner.x, 0.5f, 1e-3);
    EXPECT_GT(wheel->inner.y, 0.55f);
  }
}

}  // namespace
