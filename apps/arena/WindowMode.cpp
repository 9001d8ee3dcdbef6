#include "WindowMode.h"

#include <memory>

#include "InputScriptRun.h"
#include "view/map/MatchView.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "localization/LanguageFont.h"
#include "persistence/DataCarrier.h"
#include "platform/app/FrameLoop.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlInputSource.h"
#include "view/device/DisplaySettings.h"
#include "view/device/Platform.h"

namespace arena {
namespace {

// What the frames use, kept off the stack: in the browser the frames run
// from its main loop, after this function's frame is gone.
struct WindowSession {
  explicit WindowSession(platform::Context& ctx) : view(ctx) {}
  // Registered before the backend, so maps are dressed before the frame is drawn.
  Morvet::MatchView view;
  std::unique_ptr<platform::SdlBackend> backend;
  bool awake = false;
  std::int64_t done = 0;
};

}  // namespace

int RunWindowed(platform::Context& ctx, const WindowOptions& options) {
  platform::SdlBackendOptions bo;
  bo.fullscreen = options.fullscreen;
  bo.vsync = options.vsync;
  bo.renderer = options.renderer;
  // Texts without a font of their own use the Latin font of the font list;
  // characters a label's font lacks come from the others.
  const auto& fonts = Morvet::DataCarrier::Of(ctx).fontbase;
  if (!fonts.empty()) bo.defaultFont = Morvet::Localization::FontPath(fonts[0]);
  bo.fallbackFonts = Morvet::Localization::FallbackChain(fonts);
  auto session = std::make_unique<WindowSession>(ctx);
  WindowSession* s = session.get();
  std::string error;
  s->backend = platform::SdlBackend::Create(ctx, bo, &error);
  auto& backend = s->backend;
  if (!backend) {
    platform::log::Error("arena: ", error);
    return 2;
  }

  // A touch screen starts matches with the on-screen controls.
#ifdef __EMSCRIPTEN__
  // A browser tells of its touch screen before the first touch (SDL learns of
  // it only then).
  ctx.Get<Morvet::DeviceTraits>().touchScreen =
      EM_ASM_INT({ return ("ontouchstart" in window) || navigator.maxTouchPoints > 0 ? 1 : 0; }) != 0;
#else
  ctx.Get<Morvet::DeviceTraits>().touchScreen = SDL_GetNumTouchDevices() > 0;
#endif

  if (options.script && options.script->loaded)
    PlayInputScript(ctx, *options.script, &backend->input(), [s](const std::string& path) {
      s->backend->RequestScreenshot(path);
      return true;
    });

  platform::FrameLoopOptions loop;
  loop.maxFrames = options.maxFrames;
  loop.frameRate = options.frameRate;
  loop.statsSeconds = options.statsSeconds;
  // The menu's frame-rate choice and the match's stay-awake wish apply live.
  auto* display = &ctx.Get<Morvet::DisplaySettings>();
  if (options.frameRate > 0) display->targetFrameRate = options.frameRate;
  loop.frameRateSource = [display] { return display->targetFrameRate; };
  const bool shot = !options.screenshot.empty() && options.maxFrames > 0;
  // The request is made before the last frame, which then writes itself.
  if (shot && options.maxFrames == 1) backend->RequestScreenshot(options.screenshot);
  loop.afterFrame = [s, display, shot, screenshot = options.screenshot, maxFrames = options.maxFrames] {
    if (display->screenNeverSleeps != s->awake) {
      s->awake = display->screenNeverSleeps;
      if (s->awake) SDL_DisableScreenSaver();
      else SDL_EnableScreenSaver();
    }
    if (shot && ++s->done == maxFrames - 1) s->backend->RequestScreenshot(screenshot);
    return true;
  };
#ifdef __EMSCRIPTEN__
  // The page runs the frames until it closes.
  session.release();
#endif
  std::int64_t ran = platform::RunFrames(ctx, loop);
  // The script player reads the backend's devices, which go with the backend.
  if (options.script && options.script->loaded) ctx.Get<platform::Input>().SetSource(nullptr);
  platform::log::Info("arena: stopped after ", ran, " frames");
  if (shot && !backend->screenshotWritten()) {
    platform::log::Error("arena: the screenshot was not written");
    return 1;
  }
  return ctx.exitCode();
}

}  // namespace arena
