#pragma once
// The menu's daily reward: its panel (gift, decorations, countdown with its
// radial fill, claim button) and the menu button that opens it.
namespace platform {
class GameObject;
}

namespace Morvet {

class MenuBuilder;

// `canvas` takes the menu button; the panel goes on the screens' canvas.
void BuildDailyRewardScreen(MenuBuilder& ui, platform::GameObject* canvas);

}  // namespace Morvet
