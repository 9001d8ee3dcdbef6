#pragma once
// The menu's ways out: a quit button with its question, and Escape closing
// the panel on top (see MenuPanels).
namespace platform {
class GameObject;
}

namespace Morvet {

class MenuBuilder;
class SampleMainMenu;

// Made after every other panel: the quit button on `canvas`, the quit
// question over everything, and Escape over every overlay `ui` has made.
// `settingsSheet` is the settings layer, which hides by its canvas group.
void BuildMenuExits(MenuBuilder& ui, platform::GameObject* canvas, SampleMainMenu& menu,
                    platform::GameObject* settingsSheet);

}  // namespace Morvet
