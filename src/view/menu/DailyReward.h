#pragma once
// The daily reward panel: a claim gives RewardToEarn coins once, then a
// countdown runs until the next claim is allowed (24 hours). The claim is
// kept in the carried settings: the day/hour/minute/second record that
// stored files have always held, and beside it the claim's wall-clock moment,
// from which the countdown is measured (so a month's end or a clock set
// backwards cannot give a wrong or negative remainder).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace platform {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace platform

namespace Morvet {

class DataCarrier;

inline constexpr int kRewardPeriod = 24 * 60 * 60;

// Seconds until the next claim, 0..kRewardPeriod, or nothing when a reward
// is available. A claim moment later than `now` (the clock was set back)
// moves to `now`; a record from before claim moments were stored is read by
// its day of month (claimed today or yesterday; any other day: available)
// and given a claim moment. Either change is written into `carried`.
std::optional<int> RewardRemaining(DataCarrier& carried, const platform::LocalDateTime& now);
// "H:M:S" without leading zeros.
std::string RewardCountdownText(int seconds);

class DailyReward : public platform::Component {
 public:
  platform::Ref<platform::Text> timeLabel;
  platform::Ref<platform::Button> timerButton;
  platform::Ref<platform::Image> _progress;  // filled: the remaining share of the day
  int hours = 0, minutes = 0, seconds = 0;   // kept for the panel; the countdown uses the carried record
  std::array<platform::Ref<platform::RectTransform>, 2> dailyanim;  // turning decorations
  std::array<platform::Ref<platform::GameObject>, 2> dailyanim1;    // shown while a reward is available
  int RewardToEarn = 60;
  bool rewardRefresh = false;
  // Captions of the two states (either may be absent).
  platform::Ref<platform::GameObject> readyCaption;
  platform::Ref<platform::GameObject> waitCaption;

  // The claim button: adds the coins and starts the countdown.
  void rewardClicked();
  // Makes a reward available again.
  void EnableReward();

  void Update() override;
  void FixedUpdate() override;

 private:
  void ShowAvailable(bool available);
};

}  // namespace Morvet
