#pragma once
// The client's drawing surface size in pixels (a per-client service). Headless
// runs keep the default; the window backend sets it when the window resizes.
// Cameras and canvases derive their aspect and scale from it.
namespace platform {

class Screen {
 public:
  int width = 1280;
  int height = 720;
  float dpi = 96;

  // Sets the size; values below 1 are raised to 1 so aspect ratios stay finite.
  void Resize(int w, int h) {
    width = w < 1 ? 1 : w;
    height = h < 1 ? 1 : h;
  }
  float aspect() const { return static_cast<float>(width) / static_cast<float>(height < 1 ? 1 : height); }
};

}  // namespace platform
