// The daily reward on a fake wall clock: the claim, the countdown and its
// fill, the old day-of-month records, a month's end and a clock set back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "view/menu/DailyReward.h"

namespace {

using Morvet::DailyReward;
using Morvet::DataCarrier;
namespace keys = Morvet::PreferenceKeys;

// 2027-01-10 10:00:00 (the virtual clock's local time is UTC).
constexpr std::int64_t kTenOClock = 1799575200;
constexpr std::int64_t kHour = 3600, kDay = 24 * kHour;

class DailyRewardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::World& w = ctx.world();
    platform::World::ConstructionScope scope(w);
    platform::GameObject* panel = w.CreateObject("DailyReward");
    reward = panel->AddComponent<DailyReward>();
    reward->RewardToEarn = 150;
    reward->timeLabel = w.CreateObject("Time", &panel->transform())->AddComponent<platform::Text>();
    reward->timerButton = w.CreateObject("Claim", &panel->transform())->AddComponent<platform::Button>();
    reward->_progress = w.CreateObject("Progress", &panel->transform())->AddComponent<platform::Image>();
    for (auto& o : reward->dailyanim1) o = w.CreateObject("Sparkle", &panel->transform());
    reward->timerButton->onClick.Add([this] { reward->rewardClicked(); });
  }
  void At(std::int64_t unix) {
    clock->SetWallClock(unix);
    ctx.Tick(0.02f);
  }
  std::string Label() const { return reward->timeLabel->text; }
  bool Claimable() const { return reward->timerButton->interactable; }
  int Coins() { return ctx.Get<platform::PrefStore>().GetInt(keys::Coins, 0); }
  DataCarrier& carried() { return DataCarrier::Of(ctx); }

  std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>(kTenOClock);
  platform::Context ctx{platform::ContextOptions{"test", 1, clock}};
  DailyReward* reward = nullptr;
};

TEST_F(DailyRewardTest, AClaimPaysOnceThenCountsDownADay) {
  At(kTenOClock);
  EXPECT_TRUE(Claimable());
  EXPECT_EQ(Label(), "");
  EXPECT_TRUE(reward->dailyanim1[0]->activeSelf());

  reward->timerButton->Click();
  EXPECT_EQ(Coins(), 150);
  EXPECT_EQ(carried().day, 11);
  EXPECT_EQ(carried().hours, 10);
  EXPECT_EQ(carried().minutes + carried().seconds, 0);
  EXPECT_EQ(ctx.Get<platform::PrefStore>().GetInt(keys::RewardDay), 11) << "the four keys are still written";

  At(kTenOClock + 5);
  EXPECT_EQ(Label(), "23:59:55");
  EXPECT_FLOAT_EQ(reward->_progress->fillAmount(), 86395.0f / 86400);
  EXPECT_FALSE(Claimable());
  EXPECT_FALSE(reward->dailyanim1[1]->activeSelf());
  reward->rewardClicked();  // from code while waiting
  EXPECT_EQ(Coins(), 150) << "no second reward before the day is over";

  At(kTenOClock + kDay - 1);
  EXPECT_EQ(Label(), "0:0:1");
  At(kTenOClock + kDay);
  EXPECT_TRUE(Claimable());
  EXPECT_EQ(carried().day + carried().hours, 0);
  EXPECT_EQ(carried().rewardClaimUnix, 0);
}

// Records stored before claim moments were kept: read by their day of month.
TEST_F(DailyRewardTest, OldRecordsCountByTheirDayOfMonth) {
  struct Row {
    int day, hour;      // the record (day of month + 1, hour)
    std::int64_t now;   // the time looked at
    const char* label;  // empty: available
  } rows[] = {
      {11, 10, kTenOClock + 5, "23:59:55"},   // today at 10:00:00, five seconds later
      {10, 10, kTenOClock - kHour, "1:0:0"},  // yesterday at 10:00:00, today at 09:00:00
      {10, 10, kTenOClock, ""},               // yesterday at 10:00:00, today at 10:00:00
      {10, 10, kTenOClock + kHour, ""},       // ... or later
      {9, 10, kTenOClock - 5 * kHour, ""},    // two days ago
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.day) + " " + std::to_string(r.hour) + " at " + std::to_string(r.now));
    carried().day = r.day, carried().hours = r.hour, carried().minutes = 0, carried().seconds = 0;
    carried().rewardClaimUnix = 0;
    At(r.now);
    EXPECT_EQ(Label(), r.label);
    EXPECT_EQ(Claimable(), std::string(r.label).empty());
    if (!std::string(r.label).empty()) {
      EXPECT_GT(carried().rewardClaimUnix, 0) << "the record gains its moment";
    }
  }
}

TEST_F(DailyRewardTest, AMonthsEndAndClocksSetBackOrForward) {
  // Claimed on 31 January at 23:00: on 1 February at 10:00 thirteen hours remain.
  const std::int64_t jan31 = kTenOClock + 21 * kDay + 13 * kHour;
  At(jan31);
  reward->rewardClicked();
  EXPECT_EQ(carried().day, 32);
  At(jan31 + 11 * kHour);
  EXPECT_EQ(Label(), "13:0:0");
  EXPECT_FALSE(Claimable());

  // The clock set back three days: the countdown starts again from now, never above a day.
  At(jan31 - 3 * kDay);
  EXPECT_EQ(Label(), "24:0:0");
  EXPECT_FLOAT_EQ(reward->_progress->fillAmount(), 1);
  At(jan31 - 3 * kDay + kHour);
  EXPECT_EQ(Label(), "23:0:0");
  EXPECT_EQ(Coins(), 150);

  // The countdown survives a restart (the moment is stored), then a clock far ahead frees the reward.
  carried().SaveData();
  carried().rewardClaimUnix = 0;
  carried().LoadData();
  At(jan31 - 3 * kDay + 2 * kHour);
  EXPECT_EQ(Label(), "22:0:0");
  At(jan31 + 400 * kDay);
  EXPECT_TRUE(Claimable());
  reward->timerButton->Click();
  EXPECT_EQ(Coins(), 300);
}

TEST(DailyRewardText, CountdownWithoutLeadingZeros) {
  EXPECT_EQ(Morvet::RewardCountdownText(86395), "23:59:55");
  EXPECT_EQ(Morvet::RewardCountdownText(3600), "1:0:0");
  EXPECT_EQ(Morvet::RewardCountdownText(61), "0:1:1");
}

}  // namespace
