#include "platform/sdl/SdlBackend.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/resources/Resources.h"
#include "platform/sdl/FrameSignature.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInputSource.h"
#include "platform/sdl/SpriteDrawList.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/TextureCache.h"
#include "platform/sdl/UiPainter.h"

namespace platform {
namespace {

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* s = std::getenv(v); s && *s) return true;
  return false;
}

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(math::Clamp01(v) * 255)); }

// Starts video, falling back to the dummy driver when there is no display.
bool StartVideo(bool* dummy, std::string* error) {
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if (!forced && !HasDisplay()) {
    log::Info("sdl: no display; using the dummy video driver");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::Warn("sdl: cannot start video (", SDL_GetError(), "); using the dummy video driver");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (error) *error = std::string("cannot start video: ") + SDL_GetError();
      return false;
    }
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  *dummy = driver && std::string(driver) == "dummy";
  return true;
}

// Opens the mixer on the sound device, or on the dummy driver without one.
bool StartAudio() {
  auto tryOpen = [] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  };
  if (tryOpen()) return true;
  log::Warn("sdl: no sound device (", SDL_GetError(), "); using the dummy audio driver");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (tryOpen()) return true;
  log::Warn("sdl: no sound at all (", SDL_GetError(), ")");
  return false;
}

// The GL implementation behind an accelerated renderer, when it is GL.
std::string GlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = get && SDL_GL_GetCurrentContext() ? get(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// Whether GL draws on the CPU (Mesa's llvmpipe or softpipe, a virtual
// display without a GPU): there SDL's own software renderer is several times
// faster for 2D, since its copies of unscaled pictures are plain blits.
bool RasterisesOnCpu(const std::string& glRenderer) {
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (glRenderer.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace

SdlBackend::SdlBackend(Context& ctx) : ctx_(ctx) {}

SDL_Point FittedWindowSize(SDL_Point wanted, SDL_Rect usable) {
  if (usable.w <= 0 || usable.h <= 0) return wanted;
  if (wanted.x <= usable.w && wanted.y <= usable.h) return wanted;
  return {usable.w, usable.h};
}

std::unique_ptr<SdlBackend> SdlBackend::Create(Context& ctx, const SdlBackendOptions& options, std::string* error) {
  // Touches are read as touches: no mouse events made from them, and the
  // mouse does not pose as a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("cannot start SDL: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlBackend> b(new SdlBackend(ctx));
  if (!StartVideo(&b->dummyVideo_, error)) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) log::Warn("sdl: no gamepad support: ", SDL_GetError());

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Point size{std::max(1, options.width), std::max(1, options.height)};
  if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0) size = FittedWindowSize(size, usable);
  b->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (!b->window_) {
    if (error) *error = std::string("cannot open the window: ") + SDL_GetError();
    return nullptr;
  }
  bool software = options.renderer == RendererChoice::Software;
  if (!software) {
    Uint32 rf = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, rf);
    // A renderer named in SDL_RENDER_DRIVER is kept as asked.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (const std::string gl = b->renderer_ ? GlRendererName(b->renderer_) : "";
        options.renderer == RendererChoice::Automatic && (!asked || !*asked) && RasterisesOnCpu(gl)) {
      log::Info("sdl: GL draws on the CPU (", gl, "); using the software renderer");
      SDL_DestroyRenderer(b->renderer_);
      b->renderer_ = nullptr;
      software = true;
    }
  }
  if (!b->renderer_) {
    // The window's pixels go to the display as they are, not through a
    // texture of another renderer.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!b->renderer_) {
    if (error) *error = std::string("cannot draw into the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  b->softwareRenderer_ = SDL_GetRendererInfo(b->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (SDL_GetRendererInfo(b->renderer_, &info) == 0)
    log::Info("sdl: video driver ", SDL_GetCurrentVideoDriver(), ", renderer ", info.name,
              (info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : "");
  SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
  IMG_Init(IMG_INIT_PNG);

  b->textures_ = std::make_unique<TextureCache>(b->renderer_, ctx.Get<Resources>(), options.svgRasterScale);
  b->texts_ = std::make_unique<TextRenderer>(b->renderer_, options.defaultFont, options.fallbackFonts);
  b->ui_ = std::make_unique<UiPainter>(b->renderer_, *b->textures_, *b->texts_);
  b->input_ = std::make_shared<SdlInputSource>();
  b->input_->OpenControllers();
  SDL_StartTextInput();
  if (options.audio) {
    b->mixerOpen_ = StartAudio();
    if (b->mixerOpen_) Mix_Init(MIX_INIT_OGG);
  }
  b->audio_ = std::make_unique<SdlAudio>(ctx.Get<Resources>(), b->mixerOpen_);

  b->windowed_ = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y};
  if (options.fullscreen) b->SetFullscreen(true);
  b->SyncSize();
  ctx.Get<Input>().SetSource(b->input_);
  ctx.AddSubsystem(b.get());
  return b;
}

SdlBackend::~SdlBackend() {
  ctx_.RemoveSubsystem(this);
  if (auto* in = ctx_.Find<Input>(); in && in->source() == input_.get()) in->SetSource(nullptr);
  audio_.reset();
  if (mixerOpen_) {
    Mix_CloseAudio();
    Mix_Quit();
  }
  ui_.reset();
  texts_.reset();
  textures_.reset();
  input_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  IMG_Quit();
  SDL_Quit();
}

bool SdlBackend::audioOpen() const { return audio_ && audio_->open(); }

void SdlBackend::SyncSize() {
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0) pw = ww, ph = wh;
  Screen& screen = ctx_.Get<Screen>();
  screen.Resize(pw, ph);
  float ddpi = 0;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) screen.dpi = ddpi;
  input_->SetSurface(ww, wh, pw, ph);
}

// Fullscreen is a borderless window over the whole display. SDL's own
// desktop fullscreen asks the window manager, and with none (a bare X
// server) only SDL's idea of the size changed: the frame was drawn for the
// display into the old window, a quarter of it showing.
void SdlBackend::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (on) {
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
      log::Warn("sdl: cannot switch fullscreen: ", SDL_GetError());
      return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  fullscreen_ = on;
  redraw_ = true;
  SyncSize();
}

void SdlBackend::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: ctx_.RequestQuit(0); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) SyncSize();
        // The window's pixels may be lost or stale (uncovered, shown, resized): draw again.
        redraw_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET: redraw_ = true; break;
      case SDL_RENDER_DEVICE_RESET:
        // The renderer lost its textures (a graphics device reset): load again.
        log::Warn("sdl: the renderer was reset; reloading textures");
        redraw_ = true;
        textures_->Clear();
        texts_->ClearTextures();
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat &&
            (e.key.keysym.sym == SDLK_F11 || ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                                              (e.key.keysym.mod & KMOD_ALT)))) {
          SetFullscreen(!fullscreen_);
          continue;  // the toggle is not game input
        }
        break;
      default: break;
    }
    input_->HandleEvent(e);
  }
}

std::vector<CameraView> SdlBackend::CollectViews() {
  World& world = ctx_.world();
  std::vector<Camera*> cameras;
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  auto pictureSize = [this](const std::string& path) { return textures_->Get(path).nominalSize; };
  std::vector<CameraView> views;
  for (Camera* cam : cameras)
    views.push_back(
        {cam->backgroundColor, cam->viewportOrigin, cam->viewportSize, BuildSpriteDrawList(world, *cam, pictureSize)});
  return views;
}

void SdlBackend::Render() { Draw(CollectViews()); }

void SdlBackend::Draw(const std::vector<CameraView>& views) {
  World& world = ctx_.world();
  const Screen& screen = ctx_.Get<Screen>();
  SDL_RenderSetClipRect(renderer_, nullptr);
  Color bg = views.empty() ? Color{0, 0, 0, 1} : views.front().background;
  SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
  SDL_RenderClear(renderer_);

  spritesDrawn_ = 0;
  for (const CameraView& cam : views) {
    // Each camera draws into its own part of the window.
    float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);
    SDL_Rect view{static_cast<int>(std::lround(cam.viewportOrigin.x * sw)),
                  static_cast<int>(std::lround(sh - (cam.viewportOrigin.y + cam.viewportSize.y) * sh)),
                  static_cast<int>(std::lround(cam.viewportSize.x * sw)),
                  static_cast<int>(std::lround(cam.viewportSize.y * sh))};
    SDL_RenderSetClipRect(renderer_, &view);
    if (&cam != &views.front()) {
      Color c = cam.background;
      if (c.a > 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
        SDL_RenderFillRect(renderer_, &view);
      }
    }
    for (const SpriteDrawCommand& d : cam.sprites) {
      SDL_FRect dst{d.x, d.y, d.w, d.h};
      // The rectangle on whole pixels, edges rounded: pictures that meet
      // (tiles) keep meeting without a gap or an overlap.
      const float left = std::round(d.x), top = std::round(d.y);
      const SDL_FRect snapped{left, top, std::round(d.x + d.w) - left, std::round(d.y + d.h) - top};
      // Unrotated pictures are drawn from a raster of their drawn size.
      const TextureCache::Entry* exact = std::fmod(d.angle, 360.0f) == 0
                                             ? textures_->GetExact(d.path, d.pixelSize, static_cast<int>(snapped.w),
                                                                   static_cast<int>(snapped.h), d.color)
                                             : nullptr;
      // SDL's software renderer cuts positions to whole pixels toward zero
      // (a pixel off left of and above the window's corner): it gets them
      // on whole pixels too.
      if (exact) dst = {left, top, static_cast<float>(exact->width), static_cast<float>(exact->height)};
      else if (softwareRenderer_) dst = snapped;
      const TextureCache::Entry& base = textures_->Get(d.path, d.pixelSize);
      float drawScale = base.nominalSize.x > 0 ? d.w / base.nominalSize.x : 1;
      const TextureCache::Entry& tex = exact ? *exact : textures_->Get(d.path, d.pixelSize, drawScale);
      if (!tex.texture) continue;
      // An exact raster carries the tint already.
      const Color mod = exact ? Color::White() : d.color;
      SDL_SetTextureColorMod(tex.texture, Byte(mod.r), Byte(mod.g), Byte(mod.b));
      SDL_SetTextureAlphaMod(tex.texture, Byte(mod.a));
      // Opaque pictures at full alpha are copied without blending (cheaper in software).
      bool blend = !(tex.opaque && Byte(mod.a) == 255);
      SDL_SetTextureBlendMode(tex.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      SDL_FPoint center{d.center.x, d.center.y};
      int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
      SDL_RenderCopyExF(renderer_, tex.texture, nullptr, &dst, d.angle, &center, static_cast<SDL_RendererFlip>(flip));
      ++spritesDrawn_;
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  ui_->Draw(world, ctx_.time().unscaledTime);
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) log::Error("sdl: cannot write screenshot \"", path, "\": ", SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

void SdlBackend::EndFrame() {
  // A frame that would look like the one on screen is neither drawn nor
  // presented (an idle menu costs next to nothing); one is drawn at least
  // every kMaxFramesKept frames all the same.
  std::vector<CameraView> views = CollectViews();
  FrameHash hash;
  const Screen& screen = ctx_.Get<Screen>();
  hash.Add(screen.width), hash.Add(screen.height);
  AddCameraViews(hash, views);
  AddUi(hash, ctx_.world(), ctx_.time().unscaledTime);
  if (!redraw_ && skipUnchanged_ && screenshotPath_.empty() && hash.value() == shownFrame_ &&
      framesKept_ < kMaxFramesKept) {
    ++framesKept_;
  } else {
    Draw(views);
    if (!screenshotPath_.empty()) {
      screenshotWritten_ = SaveScreenshot(screenshotPath_);
      if (screenshotWritten_) log::Info("sdl: screenshot written to ", screenshotPath_);
      screenshotPath_.clear();
    }
    SDL_RenderPresent(renderer_);
    texts_->EndFrame();
    shownFrame_ = hash.value();
    framesKept_ = 0;
    redraw_ = false;
    ++framesPresented_;
  }
  audio_->Update(ctx_.world(), ctx_.Get<AudioListener>());
  PumpEvents();
}

}  // namespace platform
