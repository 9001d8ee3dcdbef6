/*
 * Works out each frame how much of the waiting period is left and shows the panel as either ready
 * or counting down. The carried settings hold the whole state: an all-zero record means a reward
 * is ready, and a claim fills the record and saves it. When the countdown reaches zero, Update has
 * EnableReward clear the record, and the next frame takes the ready branch.
 */
#include "view/menu/DailyReward.h"

#include <algorithm>

#include "persistence/Coins.h"
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Morvet {

namespace {

// A claim at midnight has zero hours, minutes and seconds but still counts as one, since its day
// and its moment are not zero.
bool NoClaim(const DataCarrier& c) {
  return c.day == 0 && c.hours == 0 && c.minutes == 0 && c.seconds == 0 && c.rewardClaimUnix == 0;
}

// Called every frame, so it touches the object only when its state really changes.
void Show(const platform::Ref<platform::GameObject>& o, bool on) {
  if (platform::GameObject* g = o.Get(); g && g->activeSelf() != on) g->SetActive(on);
}

}  // namespace

std::optional<int> RewardRemaining(DataCarrier& c, const platform::LocalDateTime& now) {
  if (NoClaim(c)) return std::nullopt;
  if (c.rewardClaimUnix == 0) {
    // A record without its moment: today's or yesterday's claim by the day of month.
    const int h = now.hour, m = now.minute, s = now.second, d = now.day;
    std::int64_t r = 0;
    // The stored day is the claim's day plus one, so this branch is a claim made today. Claimed at
    // 10:00:00 and read at 12:00:00, it gives 86400 - 2 * 3600 = 79200, or 22 hours. The next
    // branch is yesterday's claim: read at 09:00:00 it gives 3600.
    if (c.day == d + 1) r = kRewardPeriod - s + c.seconds + (c.hours - h) * 3600 + (c.minutes - m) * 60;
    else if (c.day == d) r = (c.hours - h) * 3600 + (c.minutes - m) * 60 + (c.seconds - s);
    else return 0;
    r = std::clamp<std::int64_t>(r, 0, kRewardPeriod);
    // Dates the claim back so that the ordinary path below yields the same remainder: 79200 left
    // means claimed 7200 seconds ago.
    c.rewardClaimUnix = now.unixSeconds - (kRewardPeriod - r);
    c.SaveData();
    return static_cast<int>(r);
  }
  if (c.rewardClaimUnix > now.unixSeconds) {
    platform::log::Warn("DailyReward: the clock is earlier than the last claim; the countdown starts again from now");
    // Otherwise the countdown would stand at the full period until the clock had caught up with
    // the old moment.
    c.rewardClaimUnix = now.unixSeconds;
    c.SaveData();
  }
  const std::int64_t elapsed = now.unixSeconds - c.rewardClaimUnix;
  return static_cast<int>(std::clamp<std::int64_t>(kRewardPeriod - elapsed, 0, kRewardPeriod));
}

std::string RewardCountdownText(int r) {
  // 3725 seconds become "1:2:5".
  return std::to_string(r / 3600) + ":" + std::to_string((r / 60) % 60) + ":" + std::to_string(r % 60);
}

void DailyReward::ShowAvailable(bool available) {
  for (const auto& o : dailyanim1) Show(o, available);
  Show(readyCaption, available);
  Show(waitCaption, !available);
  if (platform::Button* b = timerButton.Get()) b->interactable = available;
}

void DailyReward::Update() {
  DataCarrier& carried = DataCarrier::Of(context());
  if (NoClaim(carried)) {
    ShowAvailable(true);
    if (platform::Text* t = timeLabel.Get()) t->text.clear();
    if (platform::Image* i = _progress.Get()) i->SetFillAmount(0);
    return;
  }
  const std::optional<int> remaining = RewardRemaining(carried, context().clock().LocalNow());
  const int r = remaining.value_or(0);
  if (r < 1) {
    // Clears the record and saves once, not every frame, because the next Update finds no claim
    // and returns earlier.
    EnableReward();
    return;
  }
  ShowAvailable(false);
  if (platform::Text* t = timeLabel.Get()) t->text = RewardCountdownText(r);
  // The cast avoids integer division, which would give 0 for anything below the full period; 43200
  // seconds left fill half.
  if (platform::Image* i = _progress.Get()) i->SetFillAmount(static_cast<float>(r) / kRewardPeriod);
}

void DailyReward::FixedUpdate() {
  if (platform::RectTransform* r = dailyanim[0].Get()) r->transform().localRotation -= 1.0f / 3;
  if (platform::RectTransform* r = dailyanim[1].Get()) r->transform().localRotation += 1.0f / 3;
}

void DailyReward::rewardClicked() {
  DataCarrier& carried = DataCarrier::Of(context());
  const platform::LocalDateTime now = context().clock().LocalNow();
  platform::log::Debug("DailyReward: claimed at minute ", now.minute);
  // The button is off while waiting; a claim from code then gives nothing either.
  if (!NoClaim(carried) && RewardRemaining(carried, now).value_or(0) >= 1) return;
  AddCoins(context().Get<platform::PrefStore>(), RewardToEarn);
  // RewardRemaining expects the day after the claim here. On the 31st this stores 32, which does
  // no harm to the countdown because the moment is stored as well.
  carried.day = now.day + 1;
  carried.hours = now.hour;
  carried.minutes = now.minute;
  carried.seconds = now.second;
  carried.rewardClaimUnix = now.unixSeconds;
  carried.SaveData();
  if (platform::Button* b = timerButton.Get()) b->interactable = false;
}

void DailyReward::EnableReward() {
  DataCarrier& carried = DataCarrier::Of(context());
  carried.day = carried.hours = carried.minutes = carried.seconds = 0;
  carried.rewardClaimUnix = 0;
  carried.SaveData();
  if (platform::Text* t = timeLabel.Get()) t->text.clear();
  if (platform::Button* b = timerButton.Get()) b->interactable = true;
}

}  // namespace Morvet
