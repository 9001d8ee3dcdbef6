#pragma once
// The device feed of a window: fed with SDL events, sampled by Input once a
// frame. Positions are converted to the input layer's screen space (pixels
// of the drawing surface, origin bottom-left, y up). Keys are read by their
// physical position (scancodes), so WASD sits in the same place on every
// layout. Gamepads come and go (hot-plug); the first one connected is read.
// Fingers are numbered 0, 1, ... while down; a lifted finger is gone from the
// next snapshot, except one that went down and up between two samples, which
// shows in one snapshot so the tap is not lost. Held keys are dropped
// when the window loses focus, so none stays stuck.
#include <SDL.h>

#include <map>
#include <vector>

#include "platform/input/InputSource.h"

namespace platform {

class SdlInputSource final : public InputSource {
 public:
  SdlInputSource();
  ~SdlInputSource() override;

  // Window size in its own coordinates and in drawing pixels (they differ on
  // high-density displays).
  void SetSurface(int windowW, int windowH, int pixelW, int pixelH);
  // Takes one event; returns whether it was an input event.
  bool HandleEvent(const SDL_Event& e);
  InputSnapshot Sample() override;

  // Opens the game controllers already plugged in.
  void OpenControllers();
  int controllerCount() const { return static_cast<int>(controllers_.size()); }

 private:
  Vec2 ToScreen(float windowX, float windowY) const;
  Vec2 FingerToScreen(float nx, float ny) const;
  void ReadController();
  int FingerIndex(SDL_FingerID id);

  InputSnapshot state_;
  int windowW_ = 1280, windowH_ = 720, pixelW_ = 1280, pixelH_ = 720;
  std::vector<SDL_GameController*> controllers_;
  struct Finger {
    SDL_FingerID id;
    int index;
    Vec2 position;
    bool up = false;        // lifted
    bool reported = false;  // was in a snapshot
  };
  std::vector<Finger> fingers_;
};

// The input layer's key for an SDL scancode (Key::None when not mapped).
Key KeyFromScancode(SDL_Scancode code);

}  // namespace platform
