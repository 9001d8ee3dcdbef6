#pragma once
// The match camera rig: after every other update it follows the local
// player's character, looking ahead toward its aim point by the held
// weapon's sight range, zooms out with the character's speed and the
// weapon's range, shakes when asked, and keeps the view inside the active
// map's playing area. `theCamera` is a child of the rig's object.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
}

namespace Morvet {

class GameManager;
class PlayerController;

// The rig position clamped so that a view of `viewSize` stays inside the
// area centred on `boundOffset` with half extents `bounds`. When the view is
// larger than the area the lower bound wins. `sink` lets the view go that
// far below the area's floor (the part of the view the touch controls hide).
platform::Vec2 ClampToMapBounds(platform::Vec2 position, platform::Vec2 viewSize, platform::Vec2 bounds,
                                platform::Vec2 boundOffset, float sink = 0);

// The follow goal's height lowered, where needed, so that the followed
// character stands above the bottom `bottomInset` of a view `viewHeight` tall
// (looking ahead toward an aim above put it behind the touch controls).
float KeepAboveCover(float goalY, float targetY, float viewHeight, float bottomInset);

class CameraController : public platform::Component {
 public:
  float xFollowSpeed = 7;
  float yFollowSpeed = 7;
  platform::Vec2 followOffset{0, 1};
  float normalZoom = 7;
  float noPlayerZoom = 10;
  float zoomChangeFactor = 0.05f;
  float zoomSpeed = 2;
  float shakeDamping = 1;
  // Fraction of the view's height hidden at the bottom (touch controls on a
  // tall screen): the view may sink that far below the map's floor, so a
  // character on the lowest ground stands above the controls, not behind them.
  float bottomInset = 0;
  platform::Ref<platform::Camera> theCamera;
  // The character followed. With none, the rig takes the local player's
  // current character from the match manager once it is alive.
  platform::Ref<PlayerController> target;
  platform::Ref<GameManager> gm;

  float zPos = 0;
  platform::Vec3 curPos;
  float camWidth = 0;
  float camHeight = 0;
  platform::Vec3 lastPlayerPos;
  platform::Vec3 lastMousePos;
  platform::Vec3 initCamPos;
  float shakeAmount = 0;
  float curShakeDur = 0;

  // Shakes the camera with `amount` for `duration` seconds.
  void DoShake(float amount, float duration) {
    shakeAmount = amount;
    curShakeDur = duration;
  }

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  bool zTaken_ = false;
};

}  // namespace Morvet
