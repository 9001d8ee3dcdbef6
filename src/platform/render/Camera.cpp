/*
 * Maps points between world units, the normalized viewport and screen pixels, and picks a world's
 * main camera. Position, rotation and zoom are handled in the world/viewport pair, which must stay
 * inverses of each other; the screen pair only adds the viewport's pixel offset and size on top.
 * The Screen service is read at each call, so a resize counts from the next one.
 */
#include "platform/render/Camera.h"

#include "platform/core/Context.h"
#include "platform/render/Screen.h"

namespace platform {

Camera* Camera::main(World& world) {
  Camera* first = nullptr;
  for (Camera* c : world.FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

float Camera::pixelWidth() const { return static_cast<float>(context().Get<Screen>().width) * viewportSize.x; }

float Camera::pixelHeight() const { return static_cast<float>(context().Get<Screen>().height) * viewportSize.y; }

float Camera::aspect() const {
  if (aspectOverride > 0) return aspectOverride;
  float h = pixelHeight();
  return h > 0 ? pixelWidth() / h : 1.0f;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Transform& t = transform();
  Vec3 eye = t.position();
  Vec2 local = math::Rotate((world - eye).xy(), -t.rotation());
  float h = worldHeight(), w = worldWidth();
  // With a visible area of 16 by 10 units, local (4, -5) becomes (0.75, 0). A view without size
  // gives the centre instead of dividing by zero.
  return {h > 0 && w > 0 ? local.x / w + 0.5f : 0.5f, h > 0 ? local.y / h + 0.5f : 0.5f, world.z - eye.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Transform& t = transform();
  Vec3 eye = t.position();
  Vec2 local{(viewport.x - 0.5f) * worldWidth(), (viewport.y - 0.5f) * worldHeight()};
  Vec2 world = eye.xy() + math::Rotate(local, t.rotation());
  return {world.x, world.y, eye.z + viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  const Screen& s = context().Get<Screen>();
  // On a 1280 pixel wide screen, origin 0.5 and size 0.5 start the view at 640, so viewport x 0.25
  // lands on pixel 800.
  float ox = viewportOrigin.x * static_cast<float>(s.width), oy = viewportOrigin.y * static_cast<float>(s.height);
  return {ox + v.x * pixelWidth(), oy + v.y * pixelHeight(), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Screen& s = context().Get<Screen>();
  float ox = viewportOrigin.x * static_cast<float>(s.width), oy = viewportOrigin.y * static_cast<float>(s.height);
  float pw = pixelWidth(), ph = pixelHeight();
  Vec3 v{pw > 0 ? (screen.x - ox) / pw : 0.5f, ph > 0 ? (screen.y - oy) / ph : 0.5f, screen.z};
  return ViewportToWorldPoint(v);
}

// The edges count as inside, and depth is not tested.
bool Camera::IsVisible(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

}  // namespace platform
