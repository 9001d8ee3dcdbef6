#include "platform/ui/Image.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

namespace platform {

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount); }

bool Image::FillsMirrored() const {
  const RectTransform* rt = rectTransform();
  return rt && rt->rightToLeft();
}

Rect Image::FilledRect(Rect full) const {
  if (type != ImageType::Filled || fillMethod == FillMethod::Radial360) return full;
  Rect r = full;
  if (fillMethod == FillMethod::Horizontal) {
    r.size.x = full.size.x * fillAmount_;
    // A right-to-left layout fills from the other edge, as its sliders do.
    if ((fillOrigin == 1) != FillsMirrored()) r.min.x = full.max().x - r.size.x;
  } else {
    r.size.y = full.size.y * fillAmount_;
    if (fillOrigin != 0) r.min.y = full.max().y - r.size.y;
  }
  return r;
}

}  // namespace platform
