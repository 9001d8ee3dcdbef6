#pragma once
// The menu's customisation screen: the kind tabs, the item grid, the live
// preview, the colour wheel and the random button, and the menu button that
// opens it.
namespace platform {
class GameObject;
}

namespace Morvet {

class MenuBuilder;

// `canvas` takes the menu button; the screen goes on the screens' canvas.
void BuildCustomiseScreen(MenuBuilder& ui, platform::GameObject* canvas);

}  // namespace Morvet
