#pragma once
// An orthographic 2D camera. It looks along +z from its transform's position
// (rotation about z is honoured); orthographicSize is half the visible height
// in world units. Screen points are pixels from the bottom-left corner of the
// screen, with z = the point's distance in front of the camera.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class World;

class Camera : public Component {
 public:
  float orthographicSize = 5;
  // Part of the screen drawn into, normalized (0..1) from the bottom left.
  Vec2 viewportOrigin{0, 0};
  Vec2 viewportSize{1, 1};
  // Width / height; 0 derives it from the pixel viewport.
  float aspectOverride = 0;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;  // cameras draw in increasing depth

  // The camera tagged "MainCamera" that is active and enabled, else the first
  // active and enabled camera, else nullptr.
  static Camera* main(World& world);

  float aspect() const;
  float pixelWidth() const;
  float pixelHeight() const;
  // Visible world size.
  float worldHeight() const { return 2 * orthographicSize; }
  float worldWidth() const { return worldHeight() * aspect(); }

  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // Whether a world point falls inside the visible rectangle.
  bool IsVisible(Vec3 world) const;
};

}  // namespace platform
