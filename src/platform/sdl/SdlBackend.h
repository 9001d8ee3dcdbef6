#pragma once
// The window of one client and everything it shows and hears: it draws the
// world through each camera (sprites in sorting order) and the UI canvases on
// top, plays the audio sources, and feeds Input from the window's events.
// It takes part in the frame as a subsystem: at the end of every frame it
// draws and presents, updates the sound, then reads the events that arrived
// (the next frame's Input samples them). A frame that would look like the
// one on screen is not drawn again (see FrameSignature.h).
//
// The window is resizable; F11 or Alt+Enter toggles fullscreen. Screen is
// kept at the drawing surface's pixel size, so cameras and canvases scale
// with the window. Without a display (no DISPLAY, or SDL_VIDEODRIVER=dummy)
// the dummy video driver is used, and without a sound device the game stays
// silent; both are logged. Where GL draws on the CPU (Mesa's llvmpipe on a
// display without a GPU), SDL's software renderer draws instead: it copies
// unscaled pictures as plain blits, several times faster there.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/sdl/FrameSignature.h"

namespace platform {

class SdlAudio;
class SdlInputSource;
class TextRenderer;
class TextureCache;
class UiPainter;

enum class RendererChoice {
  Automatic,    // accelerated, unless its GL draws on the CPU: then software
  Accelerated,  // accelerated whenever SDL has one
  Software,     // SDL's software renderer
};

struct SdlBackendOptions {
  std::string title = "Arena";
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool audio = true;
  RendererChoice renderer = RendererChoice::Automatic;
  std::string defaultFont;  // font file of texts without one; empty: DejaVu Sans
  // Fonts tried in order for characters a label's font lacks.
  std::vector<std::string> fallbackFonts;
  float svgRasterScale = 1;  // SVG pictures are rasterised at this multiple of their size
};

// The size the window opens at: `wanted` where the display's usable area
// holds it, else that whole area (a phone-sized screen, upright or on its
// side, gets a window of its own shape, not a strip of a wide one).
SDL_Point FittedWindowSize(SDL_Point wanted, SDL_Rect usable);

class SdlBackend final : public Subsystem {
 public:
  // Starts SDL, opens the window and the sound device and attaches to `ctx`
  // (Input's source, the frame). nullptr with a message when SDL cannot
  // start at all.
  static std::unique_ptr<SdlBackend> Create(Context& ctx, const SdlBackendOptions& options, std::string* error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void EndFrame() override;
  // Draws the world and the UI into the back buffer (no present).
  void Render();
  // Whether EndFrame leaves a frame that looks like the one shown undrawn
  // (on by default; every kMaxFramesKept-th frame is drawn regardless).
  void SetSkipUnchangedFrames(bool on) { skipUnchanged_ = on; }
  static constexpr int kMaxFramesKept = 60;
  // Frames drawn and presented so far.
  std::int64_t framesPresented() const { return framesPresented_; }
  // Takes the pending window events (quit, resize, fullscreen keys, input).
  void PumpEvents();

  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // Writes the next drawn frame to a PNG file.
  void RequestScreenshot(std::string path) { screenshotPath_ = std::move(path); }
  // Whether the last requested screenshot was written.
  bool screenshotWritten() const { return screenshotWritten_; }
  // Writes what is drawn now to a PNG file; false (logged) on failure.
  bool SaveScreenshot(const std::string& path);

  bool dummyVideo() const { return dummyVideo_; }
  bool audioOpen() const;
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // Whether SDL's software renderer draws (chosen, or the GL found draws on the CPU).
  bool softwareRenderer() const { return softwareRenderer_; }
  TextureCache& textures() { return *textures_; }
  TextRenderer& texts() { return *texts_; }
  UiPainter& ui() { return *ui_; }
  SdlInputSource& input() { return *input_; }
  // Sprites drawn by the last Render.
  int spritesDrawn() const { return spritesDrawn_; }

 private:
  explicit SdlBackend(Context& ctx);
  void SyncSize();
  std::vector<CameraView> CollectViews();
  void Draw(const std::vector<CameraView>& views);

  Context& ctx_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<TextRenderer> texts_;
  std::unique_ptr<UiPainter> ui_;
  std::shared_ptr<SdlInputSource> input_;
  std::unique_ptr<SdlAudio> audio_;
  bool dummyVideo_ = false;
  bool softwareRenderer_ = false;
  bool mixerOpen_ = false;
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // the window's place before fullscreen
  bool screenshotWritten_ = false;
  std::string screenshotPath_;
  int spritesDrawn_ = 0;
  bool skipUnchanged_ = true;
  bool redraw_ = true;            // the next frame is drawn whatever it shows
  std::uint64_t shownFrame_ = 0;  // the fingerprint of the frame on screen
  int framesKept_ = 0;            // frames in a row left undrawn
  std::int64_t framesPresented_ = 0;
};

}  // namespace platform
