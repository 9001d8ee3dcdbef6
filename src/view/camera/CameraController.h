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
// larger than the area the lower bound wins.
platform::Vec2 ClampToMapBounds(platform::Vec2 position, platform::Vec2 viewSize, platform::Vec2 bounds,
                                platform::Vec2 boundOffset);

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
