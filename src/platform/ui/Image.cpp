/*
 * Stores the fill fraction and cuts a rectangle down to it for straight fills.
 */
#include "platform/ui/Image.h"

#include <cmath>

namespace platform {

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount); }

Rect Image::FilledRect(Rect full) const {
  if (type != ImageType::Filled || fillMethod == FillMethod::Radial360) return full;
  Rect r = full;
  if (fillMethod == FillMethod::Horizontal) {
    r.size.x = full.size.x * fillAmount_;
    // Shrinking keeps the left edge, so a right origin moves it: 0..100 at fill 0.25 becomes
    // 75..100.
    if (fillOrigin == 1) r.min.x = full.max().x - r.size.x;
  } else {
    r.size.y = full.size.y * fillAmount_;
    if (fillOrigin != 0) r.min.y = full.max().y - r.size.y;
  }
  return r;
}

}  // namespace platform
