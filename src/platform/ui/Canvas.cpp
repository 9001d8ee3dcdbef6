#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Context.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"

namespace platform {

float Canvas::scaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const Screen& s = context().Get<Screen>();
  float logW = std::log2(static_cast<float>(s.width) / referenceResolution.x);
  float logH = std::log2(static_cast<float>(s.height) / referenceResolution.y);
  // Blending the logarithms gives a geometric mean: 2560x720 against 1280x720 has logs 1 and 0, so
  // a match of 0.5 blends to 0.5 and a factor of about 1.41.
  return std::exp2(math::Lerp(logW, logH, math::Clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::size() const {
  const Screen& s = context().Get<Screen>();
  float f = scaleFactor();
  return Vec2{static_cast<float>(s.width), static_cast<float>(s.height)} / f;
}

bool Canvas::rightToLeft() const {
  if (layoutDirection != LayoutDirection::Inherit) return layoutDirection == LayoutDirection::RightToLeft;
  const UiLayoutDirection* d = context().Find<UiLayoutDirection>();
  return d && d->rightToLeft;
}

void Canvas::Awake() { context().Get<UIEventSystem>(); }

GameObject* CreateCanvas(World& world, std::string name, Vec2 referenceResolution) {
  GameObject* o = world.CreateObject(std::move(name));
  o->AddComponent<RectTransform>();
  o->AddComponent<Canvas>()->referenceResolution = referenceResolution;
  return o;
}

}  // namespace platform
