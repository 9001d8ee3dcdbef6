#pragma once
// Clips the elements under its object to its rectangle: outside it they are
// not drawn and do not catch pointers (scroll list viewports).
#include "platform/core/Component.h"

namespace platform {

class RectMask : public Component {};

}  // namespace platform
