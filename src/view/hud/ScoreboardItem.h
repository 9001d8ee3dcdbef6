#pragma once
// One row of the full scoreboard: a participant's name, kills, deaths and
// score. The row names the local player in `you` and everyone else in `others`.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "sim/room/PlayerInstance.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace Morvet {

class ScoreboardItem : public platform::Component {
 public:
  platform::Color others = platform::Color::White();
  platform::Color you{0, 1, 1, 1};
  platform::Ref<platform::Image> bgPanel;
  platform::Ref<platform::Text> nameText;
  platform::Ref<platform::Text> killsText;
  platform::Ref<platform::Text> deathsText;
  platform::Ref<platform::Text> scoreText;
  PlayerInstancePtr represented;

  void Start() override;
};

}  // namespace Morvet
