#pragma once
// The local player's controls in a match: the on-screen sticks with touch
// controls, else the keyboard, mouse and gamepad bindings of the input
// service. Each frame it fills its fields and hands them to the character's
// controls (PlayerControls), so the character reads this frame's values.
// Keyboard jumps repeat every frame while the button is held; touch jumps
// come from pushing the move stick up far enough, or the jump button.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Morvet {

class GameManager;
class Joystick;
class PlayerControls;

class ControlsManager : public platform::Component {
 public:
  bool mobileControls = false;
  platform::Ref<Joystick> moveStick;
  platform::Ref<Joystick> shotButton;
  float shootingThreshold = 0.5f;
  bool enableMoveStickJumping = true;
  float jumpingYStart = 0.5f;
  float jumpingThreshold = 0.6f;

  float horizontal = 0;
  float vertical = 0;
  float horizontalRaw = 0;
  float verticalRaw = 0;
  platform::Event<> jump;
  bool shoot = false;
  float aimX = 0;
  float aimY = 0;
  bool showScoreboard = false;

  // The match manager whose control mode this follows (the scene's when unset).
  platform::Ref<GameManager> gm;

  // Raises jump (the on-screen jump button).
  void Jump() { jump.Raise(); }
  // The on-screen scoreboard button.
  void ShowScoreBoard(bool show) { showScoreboard = show; }
  // Reads the devices for this frame into the fields (raising jump).
  void Sample();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Feed(PlayerControls& controls);
  platform::ListenerId modeListener_ = 0;
  platform::ListenerId jumpForward_ = 0;
  PlayerControls* fed_ = nullptr;
};

}  // namespace Morvet
