#pragma once
// Base of the visible widgets (texts, images): a colour and whether the
// element catches pointers. A graphic that catches pointers hides whatever
// lies under it from the event system, also when fully transparent.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
};

}  // namespace platform
