#pragma once
// The menu on a tall (phone held upright) and a wide canvas alike.
namespace platform {
class GameObject;
}

namespace Morvet {

class MenuBuilder;

// Made last: the upright places of the menu's controls and every overlay's
// panel fitted to the canvas (see MenuOrientation).
void LayOutForEveryShape(MenuBuilder& ui, platform::GameObject* canvas);

}  // namespace Morvet
