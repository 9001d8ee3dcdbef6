/*
 * Samples touch sticks or desktop bindings and passes the result to the character's
 * PlayerControls. While enabled, this component is the feed of that service: the service calls
 * Feed, which samples and then copies the fields over, while jumps travel separately as events.
 * The control mode follows GameManager through a listener that lives from Awake to OnDestroy.
 */
#include "view/hud/ControlsManager.h"

#include "platform/core/Context.h"
#include "platform/input/Input.h"
#include "sim/character/PlayerControls.h"
#include "sim/match/GameManager.h"
#include "view/hud/Joystick.h"

namespace Morvet {

namespace {
float SignOrZero(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
}  // namespace

void ControlsManager::Awake() {
  if (!gm) gm = GameManager::instance(context());
  if (GameManager* g = gm.Get()) {
    mobileControls = g->useMobileControls;
    modeListener_ = g->onControlsChanged.Add([this](bool touch) { mobileControls = touch; });
  }
}

void ControlsManager::OnEnable() {
  fed_ = &context().Get<PlayerControls>();
  fed_->SetFeed([this](PlayerControls& c) { Feed(c); });
  jumpForward_ = jump.Add([this] {
    if (fed_) fed_->jump.Raise();
  });
}

void ControlsManager::OnDisable() {
  // The feed and the jump listener both capture `this`, so they must be taken back before the
  // component goes away.
  if (fed_) fed_->SetFeed({});
  fed_ = nullptr;
  jump.Remove(jumpForward_);
  jumpForward_ = 0;
}

void ControlsManager::OnDestroy() {
  if (GameManager* g = gm.Get(); g && modeListener_) g->onControlsChanged.Remove(modeListener_);
  modeListener_ = 0;
}

void ControlsManager::Feed(PlayerControls& c) {
  // Jumps are raised inside Sample, before the fields are copied, so a jump listener still sees
  // the previous values in PlayerControls.
  Sample();
  c.horizontal = horizontal;
  c.horizontalRaw = horizontalRaw;
  c.aimX = aimX;
  c.aimY = aimY;
  c.shoot = shoot;
}

void ControlsManager::Sample() {
  const auto& input = context().Get<platform::Input>();
  Joystick* move = moveStick.Get();
  Joystick* aim = shotButton.Get();
  if (mobileControls) {
    horizontal = move ? move->xValue : 0;
    vertical = move ? move->yValue : 0;
    // A stick has no raw axis, so only its direction is kept: 0.3 becomes 1 and -0.3 becomes -1.
    horizontalRaw = SignOrZero(horizontal);
    verticalRaw = SignOrZero(vertical);
    if (enableMoveStickJumping && move && move->yValue >= jumpingYStart && move->progress >= jumpingThreshold)
      jump.Raise();
  } else {
    horizontal = input.GetAxis("Horizontal");
    vertical = input.GetAxis("Vertical");
    horizontalRaw = input.GetAxisRaw("Horizontal");
    verticalRaw = input.GetAxisRaw("Vertical");
    if (input.GetButton("Jump")) jump.Raise();
  }
  aimX = aim ? aim->xValue : 0;
  aimY = aim ? aim->yValue : 0;
  // A resting right stick leaves the aim from the shot stick in place.
  if (!mobileControls && input.gamepadConnected() && input.HasAxis("AimX") && input.HasAxis("AimY")) {
    // The gamepad's right stick aims when it is pushed.
    const float gx = input.GetAxis("AimX"), gy = input.GetAxis("AimY");
    if (gx != 0 || gy != 0) {
      aimX = gx;
      aimY = gy;
    }
  }
  // With touch controls ShowScoreBoard sets this flag, and reading the button here would overwrite
  // it.
  if (!mobileControls) showScoreboard = input.GetButton("Scoreboard");
  shoot = mobileControls ? (aim && aim->isHolding && aim->progress >= shootingThreshold) : input.GetButton("Fire1");
}

}  // namespace Morvet
