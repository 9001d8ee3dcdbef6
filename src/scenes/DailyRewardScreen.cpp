/*
 * Lays out the daily reward panel and its opening button, and wires the drawn parts into one
 * DailyReward component on the overlay layer. That component gets the amount, rays, sparkles,
 * radial picture, captions and claim button through its fields; the code here only places them and
 * leaves the timing and claiming to it. The panel goes on the builder's screens canvas and the
 * opening button on the canvas passed in, so the button callbacks reach the panel through a
 * checked reference.
 */
#include "scenes/DailyRewardScreen.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/settings/Settings.h"
#include "scenes/MenuBuilder.h"
#include "scenes/ShopScreen.h"
#include "view/menu/DailyReward.h"

namespace Morvet {

using platform::GameObject;
using platform::Vec2;

void BuildDailyRewardScreen(MenuBuilder& ui, GameObject* canvas) {
  platform::World& w = canvas->world();
  // Read once per build: RewardToEarn and the "+" label below take their amount from this same
  // copy, so they agree.
  const MenuScreenSettings settings = ReadMenuScreenSettings(w.context().Get<platform::Settings>());
  GameObject* controls = ui.Fill(canvas, "DailyRewardButton");

  constexpr Vec2 kPanel{600, 500};
  GameObject* panel = nullptr;
  GameObject* layer = ui.Overlay(ui.ScreensCanvas(), "DailyReward", kPanel, &panel);
  ui.Face(panel, kPanel);
  auto* reward = layer->AddComponent<DailyReward>();
  reward->RewardToEarn = settings.dailyReward;
  ui.Label(panel, "Header", "daily_reward_header", {0, 200}, {520, 50}, 34);

  // Two rays turning opposite ways behind the gift, and two sparkles while a
  // reward waits to be claimed.
  for (int i = 0; i < 2; ++i) {
    // Both rays share the gift's centre; the sizes are 240 and 190, so the second, stronger one
    // lies inside the first.
    GameObject* ray = ui.Node(panel, "Rays" + std::to_string(i), {0, 60}, {240.0f - i * 50, 240.0f - i * 50});
    ui.Picture(ray, "ui/star", {1, 0.85f, 0.3f, i == 0 ? 0.25f : 0.4f})->raycastTarget = false;
    reward->dailyanim[static_cast<std::size_t>(i)] = ray->GetComponent<platform::RectTransform>();
  }
  // The remaining share of the day, round the gift.
  reward->_progress =
      ui.Picture(ui.Node(panel, "Progress", {0, 60}, {190, 190}), "ui/reward_ring", {1, 0.8f, 0.2f, 0.9f});
  reward->_progress->type = platform::ImageType::Filled;
  reward->_progress->fillMethod = platform::FillMethod::Radial360;
  reward->_progress->fillOrigin = static_cast<int>(platform::FillOrigin::Top);
  reward->_progress->raycastTarget = false;
  ui.Picture(ui.Node(panel, "Gift", {0, 60}, {130, 130}), "ui/gift")->raycastTarget = false;
  for (int i = 0; i < 2; ++i) {
    GameObject* sparkle = ui.Node(panel, "Sparkle" + std::to_string(i), {i == 0 ? -110.0f : 110.0f, 120}, {44, 44});
    ui.Picture(sparkle, "ui/star", {1, 0.95f, 0.5f, 1})->raycastTarget = false;
    reward->dailyanim1[static_cast<std::size_t>(i)] = sparkle;
  }
  GameObject* amount = ui.Node(panel, "Amount", {0, -60}, {200, 44});
  ui.Picture(ui.Node(amount, "Coin", {-50, 0}, {36, 36}), "ui/coin")->raycastTarget = false;
  // The label gets an empty text key and its text directly, since the amount is a number and not a
  // translated phrase.
  ui.Label(amount, "Coins", "", {20, 0}, {110, 40}, 28, kCentre, platform::TextAlignment::MiddleLeft)->text =
      "+" + std::to_string(settings.dailyReward);
  // This caption and the "Waiting" row below occupy the same spot, so showing both at once would
  // draw one over the other.
  reward->readyCaption = &ui.Label(panel, "Ready", "daily_reward_ready", {0, -105}, {520, 36}, 24)->gameObject();
  GameObject* wait = ui.Node(panel, "Waiting", {0, -105}, {520, 36});
  ui.Label(wait, "Caption", "daily_reward_next", {-70, 0}, {300, 36}, 24, kCentre,
           platform::TextAlignment::MiddleRight);
  reward->timeLabel = ui.Label(wait, "Time", "", {180, 0}, {180, 36}, 26, kCentre, platform::TextAlignment::MiddleLeft);
  reward->waitCaption = wait;
  platform::Ref<DailyReward> r(reward);
  reward->timerButton = ui.Button(panel, "Claim", "green", "daily_reward_claim", {-110, -180}, {200, 56}, [r] {
    if (DailyReward* d = r.Get()) d->rewardClicked();
  });
  platform::Ref<GameObject> layerRef(layer);
  ui.Button(panel, "Close", "red", "menu_close", {110, -180}, {200, 56}, [layerRef] {
    if (GameObject* o = layerRef.Get()) o->SetActive(false);
  });

  ui.Button(controls, "Reward", "blue", "daily_reward_header", {130, 100}, {220, 56},
            [layerRef] {
              if (GameObject* o = layerRef.Get()) o->SetActive(true);
            },
            {0, 0});
  // Lets the settings open the menu with this panel already showing.
  if (settings.openScreen == "reward") layer->SetActive(true);
}

}  // namespace Morvet
