#pragma once
// The menu (or the match HUD) laid out for the window's shape: when the
// canvas turns from wide to tall (a phone held upright) or back, the
// registered controls move to their upright or wide places, and every panel
// is scaled down to fit the canvas (its labels then shrink with it).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/LayoutGroup.h"

namespace platform {
class Canvas;
class RectTransform;
}  // namespace platform

namespace Morvet {

class MenuOrientation : public platform::Component {
 public:
  struct Place {
    platform::Vec2 anchor, position, size;
    bool pivotAtAnchor = false;  // the pivot moves with the anchor (the HUD's corner-placed controls)
  };
  // The canvas whose shape decides.
  platform::Ref<platform::Canvas> canvas;

  // `rt` keeps its present place on a wide canvas and takes `upright` on a tall one.
  void Upright(platform::RectTransform* rt, Place upright);
  // A panel scaled to fit the canvas (never enlarged).
  void FitPanel(platform::RectTransform* panel);
  // The layout group on `rt` keeps its axis on a wide canvas and stacks its
  // children vertically, `spacing` apart, on a tall one.
  void Stack(platform::RectTransform* rt, float spacing);

  bool upright() const { return upright_; }
  // Applies the layout for the canvas's present shape.
  void Apply();

  void Start() override { Apply(); }
  void LateUpdate() override;

 private:
  struct Entry {
    platform::Ref<platform::RectTransform> rt;
    Place wide, tall;
  };
  struct StackEntry {
    platform::Ref<platform::LayoutGroup> group;
    platform::LayoutAxis wideAxis;
    float wideSpacing, tallSpacing;
  };
  std::vector<Entry> entries_;
  std::vector<StackEntry> stacks_;
  std::vector<platform::Ref<platform::RectTransform>> panels_;
  bool upright_ = false;
  platform::Vec2 lastSize_{-1, -1};
};

}  // namespace Morvet
