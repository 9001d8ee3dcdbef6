#pragma once
// "Showcase": a map of the catalogue drawn with its theme's tiles and
// backgrounds, characters running about on it, and a few HUD widgets (rich
// text, a right-to-left label, bars, a radial fill, a button) on a canvas.
// Something to look at in the window until the menu and the HUD exist; the
// render benchmark draws it too.
namespace platform {
class Context;
}

namespace arena {

inline constexpr const char* kShowcaseScene = "Showcase";

void DeclareShowcaseSettings();
void RegisterShowcaseScene(platform::Context& ctx);

}  // namespace arena
