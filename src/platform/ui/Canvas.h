#pragma once
// The root of a UI tree, drawn over the scene in screen space. Its layout
// runs in canvas units: with ScaleWithScreenSize one canvas unit is
// screen / referenceResolution pixels, blending the width and height ratios
// logarithmically by matchWidthOrHeight (0 = width, 1 = height), so the same
// layout fits every window size. Higher sortingOrder draws (and is hit) on top.
// The tree reads in layoutDirection; Inherit follows the client's
// UiLayoutDirection, so every canvas mirrors with the language.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/LayoutDirection.h"

namespace platform {

class World;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  float constantScaleFactor = 1;  // ConstantPixelSize only
  int sortingOrder = 0;
  LayoutDirection layoutDirection = LayoutDirection::Inherit;

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // Canvas size in canvas units (the screen divided by the scale factor).
  Vec2 size() const;
  // Whether the tree is laid out right to left (layoutDirection resolved).
  bool rightToLeft() const;

  // Creates the event system of the client, so pointers reach this canvas.
  void Awake() override;
};

// An object with a Canvas and its full-screen RectTransform.
GameObject* CreateCanvas(World& world, std::string name = "Canvas", Vec2 referenceResolution = {1280, 720});

}  // namespace platform
