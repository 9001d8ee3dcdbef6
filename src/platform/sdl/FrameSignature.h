#pragma once
// A fingerprint of everything the backend draws in a frame: the window's
// size, each camera's part of the window, background and sprite commands,
// and the UI's visible graphics with the state they are drawn in (rectangle,
// colour, group alpha, widget state, picture, fill, text, the caret's blink).
// Equal fingerprints mean the same picture, so a frame that would look like
// the last one need not be drawn and presented again (an idle menu).
//
// The UI part follows UiPainter's walk: what it draws, and how, belongs here
// too.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/sdl/SpriteDrawList.h"

namespace platform {

class World;

// FNV-1a over the values added.
class FrameHash {
 public:
  void Bytes(const void* data, std::size_t n);
  void Add(std::string_view s);
  void Add(float v) { Bytes(&v, sizeof v); }
  void Add(double v) { Bytes(&v, sizeof v); }
  void Add(int v) { Bytes(&v, sizeof v); }
  void Add(bool v) { Add(v ? 1 : 0); }
  void Add(const void* p) { Bytes(&p, sizeof p); }
  void Add(Vec2 v) { Add(v.x), Add(v.y); }
  void Add(Color c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// One camera's share of the frame, as the backend draws it.
struct CameraView {
  Color background;
  Vec2 viewportOrigin, viewportSize;
  std::vector<SpriteDrawCommand> sprites;
};

void AddCameraViews(FrameHash& hash, const std::vector<CameraView>& views);
// The UI canvases of `world` at `seconds` (the caret's blink).
void AddUi(FrameHash& hash, World& world, double seconds);

}  // namespace platform
