#pragma once
// Finds a shown widget by name for scripted input: "Close" is any active
// element named Close; "Settings/Close" is a Close with an object named
// Settings somewhere above it (each name above the one after it). Where
// several are shown, the one on the canvas drawn on top wins.
#include <optional>
#include <string_view>

#include "platform/core/Math.h"

namespace platform {

class RectTransform;
class World;

// An active element with a non-empty rectangle and a visible group alpha;
// with `ready`, a button or other control among them must also take input
// (a Find Match button waits for the connection).
RectTransform* FindShownWidget(const World& world, std::string_view path, bool ready = false);
// Its centre in screen pixels (y up).
std::optional<Vec2> ShownWidgetCentre(const World& world, std::string_view path, bool ready = false);

}  // namespace platform
