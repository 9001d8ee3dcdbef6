#pragma once
// Draws a world-space character on the UI: every visible sprite layer under
// `target` becomes an image child of this element, at the layer's place
// relative to the target's feet, in drawing order. The menu has no camera;
// this is how its preview character is seen on the menu canvas.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class Image;
}  // namespace platform

namespace Morvet {

class PreviewMirror : public platform::Component {
 public:
  platform::Ref<platform::GameObject> target;
  float unitsToCanvas = 200;  // canvas units per world unit

  void LateUpdate() override;

 private:
  std::vector<platform::Ref<platform::Image>> images_;
};

}  // namespace Morvet
