#include "view/camera/CameraController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Weapon.h"
#include "sim/match/GameManager.h"

namespace Morvet {

using platform::Vec2;
using platform::Vec3;

// The bounds are half extents measured from the offset. With bounds.x 20, a view 16 wide and
// offset 0, the centre may move from -12 to 12. The sink lowers only the bottom limit.
Vec2 ClampToMapBounds(Vec2 p, Vec2 view, Vec2 bounds, Vec2 offset, float sink) {
  auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  const float halfW = bounds.x - view.x / 2, halfH = bounds.y - view.y / 2;
  return {clamp(p.x, offset.x - halfW, offset.x + halfW), clamp(p.y, offset.y - halfH - sink, offset.y + halfH)};
}

float KeepAboveCover(float goalY, float targetY, float viewHeight, float bottomInset) {
  if (bottomInset <= 0) return goalY;
  // The character's centre stays a little over the covered strip (its feet too).
  constexpr float kMargin = 0.08f;
  return std::min(goalY, targetY + (0.5f - bottomInset - kMargin) * viewHeight);
}

namespace {
const Weapon* HeldWeapon(const PlayerController* pc) { return pc ? pc->curWeapon.Get() : nullptr; }

// Draws points in a cube and discards those outside the sphere, which keeps the spread even in all
// directions.
Vec3 InsideUnitSphere(platform::Random& random) {
  for (;;) {
    Vec3 r{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
    if (r.Length() <= 1) return r;
  }
}
}  // namespace

void CameraController::Awake() {
  if (!gm) gm = GameManager::instance(context());
  if (!theCamera) theCamera = gameObject().GetComponentInChildren<platform::Camera>(true);
}

void CameraController::OnEnable() {
  if (platform::Camera* cam = theCamera.Get()) initCamPos = cam->transform().localPosition;
  // Taken only once, so enabling the component again does not adopt a depth or position from later
  // movement. The camera's rest position above is read at every enable.
  if (!zTaken_) {
    zTaken_ = true;
    zPos = transform().position().z;
    curPos = transform().position();
  }
}

void CameraController::LateUpdate() {
  const float dt = time().deltaTime;
  GameManager* g = gm.Get();
  if (!target && g) {
    PlayerController* ours = g->ourPlayer.Get();
    if (ours && !ours->isDead) target = ours;
  }
  PlayerController* t = target.Get();
  if (t && t->isDead) {
    target.Reset();
    return;
  }
  if (t) {
    lastPlayerPos = t->transform().position();
    lastMousePos = t->mousePos;
  }
  const bool started = g && g->gameStarted;
  const bool countdown = g && g->countdownStarted();
  const Vec3 p = t ? t->transform().position() : lastPlayerPos;
  const Vec3 a = t ? (started ? t->mousePos : transform().position()) : lastMousePos;

  platform::Camera* cam = theCamera.Get();
  const float size = cam ? cam->orthographicSize : noPlayerZoom;
  camHeight = 2 * size;
  camWidth = camHeight * (cam ? cam->aspect() : 16.0f / 9.0f);

  float zoom = noPlayerZoom;
  if (t && countdown) {
    zoom = normalZoom;
    if (started) {
      float speed = 0;
      if (const MovementController* mc = t->movementController.Get()) speed = mc->velocity().Length();
      const Weapon* w = HeldWeapon(t);
      zoom = normalZoom + zoomChangeFactor * speed + 0.4f * (w ? w->stats.sightRange : 0);
    }
  }
  if (cam) cam->orthographicSize = platform::math::Lerp(cam->orthographicSize, zoom, dt * zoomSpeed);

  if (cam) {
    if (curShakeDur > 0) {
      curShakeDur -= dt * shakeDamping;
      const Vec3 r = InsideUnitSphere(context().presentationRandom());
      const Vec3 goal{initCamPos.x + r.x * shakeAmount, initCamPos.y + r.y * shakeAmount, 0};
      cam->transform().localPosition =
          Vec3::Lerp(cam->transform().localPosition, goal, platform::math::Clamp01(dt * shakeAmount * 40));
    } else {
      cam->transform().localPosition = initCamPos;
    }
  }

  if (countdown) {
    const Weapon* w = HeldWeapon(t);
    const float look = w ? w->stats.sightRange : 1.0f;
    const Vec2 d = Vec2{a.x - p.x, a.y - p.y}.Normalized();
    const Vec2 goal{p.x + followOffset.x + d.x * look,
                    KeepAboveCover(p.y + followOffset.y + d.y * look, p.y, camHeight, bottomInset)};
    curPos.x = platform::math::Lerp(curPos.x, goal.x, dt * xFollowSpeed);
    curPos.y = platform::math::Lerp(curPos.y, goal.y, dt * yFollowSpeed);
    curPos.z = zPos;
    transform().SetPosition(curPos);
  }

  if (const GameMap* map = g ? g->getActiveMap() : nullptr) {
    const Vec3 at = transform().position();
    const Vec2 c =
        ClampToMapBounds({at.x, at.y}, {camWidth, camHeight}, map->bounds, map->boundOffset, bottomInset * camHeight);
    transform().SetPosition({c.x, c.y, zPos});
  }
}

}  // namespace Morvet
