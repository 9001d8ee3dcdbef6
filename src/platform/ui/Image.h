#pragma once
// A picture widget (panels, icons, bars). A Filled image shows only
// fillAmount (0..1) of its sprite: a horizontal or vertical part from its
// origin edge, or a radial sector. A Sliced image of a sprite with a border
// is drawn nine-sliced (see SpriteBorder); without one it is stretched.
// Panels are images with a background sprite or none (a plain colour).
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"

namespace platform {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: Left/Right; Vertical: Bottom/Top; Radial360: the start angle
// Bottom, Right, Top, Left.
enum class FillOrigin { Left = 0, Bottom = 0, Right = 1, Top = 2 };

class Image : public Graphic {
 public:
  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // see FillOrigin
  bool fillClockwise = true;
  bool preserveAspect = false;
  // A simple picture that keeps its shape while filling the rectangle, cut
  // where it passes the edges (a background on any screen shape).
  bool coverAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; NaN reads as 0, so a ratio over a zero maximum is safe.
  void SetFillAmount(float amount);

  // The shown part of `full` for Horizontal/Vertical fills (the whole rect
  // for other types; radial fills are drawn by the backend from fillAmount).
  // In a right-to-left layout a horizontal fill starts at the other edge.
  Rect FilledRect(Rect full) const;
  bool FillsMirrored() const;

 private:
  float fillAmount_ = 1;
};

}  // namespace platform
