#pragma once
// Settings for a whole UI subtree: its opacity (multiplied into the colours
// the backend draws), whether its widgets react, and whether it catches
// pointers at all. Nested groups combine (alpha multiplies, flags AND).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class GameObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Combined values of the enabled groups on `o` and its parents.
float GroupAlpha(const GameObject& o);
bool GroupInteractable(const GameObject& o);
bool GroupBlocksRaycasts(const GameObject& o);

}  // namespace platform
