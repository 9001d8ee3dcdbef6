// The backend on SDL's dummy video driver: it attaches to the client, keeps
// Screen at the window size, draws the world and the UI, writes
// screenshots and turns the window's quit into the client's.
#include "platform/sdl/SdlBackend.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/sdl/SdlInputSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace {

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlBackendOptions o;
    o.width = 320;
    o.height = 180;
    o.audio = false;
    o.vsync = false;
    std::string error;
    backend = SdlBackend::Create(ctx, o, &error);
    ASSERT_TRUE(backend) << error;
  }
  void TearDown() override { backend.reset(); }

  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  std::unique_ptr<SdlBackend> backend;
};

TEST_F(SdlBackendTest, AttachesToTheClient) {
  EXPECT_TRUE(backend->dummyVideo());
  EXPECT_EQ(ctx.Get<Screen>().width, 320);
  EXPECT_EQ(ctx.Get<Screen>().height, 180);
  EXPECT_EQ(ctx.Get<Input>().source(), &backend->input());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  ctx.Tick(0.016f);  // the frame's end reads the events
  EXPECT_TRUE(ctx.quitRequested());
}

TEST_F(SdlBackendTest, DrawsSpritesUnderTheUiAndWritesTheFrame) {
  auto* cam = ctx.world().CreateObject("cam")->AddComponent<Camera>();
  cam->backgroundColor = {0, 0, 1, 1};
  auto* sprite = ctx.world().CreateObject("tile")->AddComponent<SpriteRenderer>();
  sprite->sprite = Sprite{"sprites/tiles/forest/ground.svg", 100, {0.5f, 0.5f}, {64, 64}};
  sprite->size = {2, 2};  // a 36-pixel square at the centre (180 pixels for 10 units)
  GameObject* canvas = CreateCanvas(ctx.world(), "ui", {320, 180});
  GameObject* panel = CreateUIObject(ctx.world(), "panel", &canvas->transform());
  auto* rt = panel->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
  rt->sizeDelta = {40, 20};
  panel->AddComponent<Image>()->color = {1, 0, 0, 1};

  auto file = std::filesystem::temp_directory_path() / "arena-backend-test.png";
  backend->RequestScreenshot(file.string());
  ctx.Tick(0.016f);
  ASSERT_TRUE(backend->screenshotWritten());
  EXPECT_EQ(backend->spritesDrawn(), 1);
  SDL_Surface* shot = IMG_Load(file.string().c_str());
  ASSERT_NE(shot, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
  auto at = [&](int x, int y) {
    Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch)[x];
    SDL_Color c{static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    return c;
  };
  EXPECT_EQ(rgba->w, 320);
  EXPECT_EQ(at(300, 170).b, 255);  // background
  EXPECT_EQ(at(10, 5).r, 255);     // the panel in the top-left corner
  EXPECT_EQ(at(10, 5).b, 0);
  SDL_Color middle = at(160, 90);  // the sprite's picture covers the background
  EXPECT_FALSE(middle.r == 0 && middle.g == 0 && middle.b == 255);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(shot);
  std::filesystem::remove(file);
}

// Tiles at fractional pixel positions (here 1.03 units = 18.54 pixels wide,
// from a fractional start) meet without a gap of background between them,
// and the one running off the window's left edge is cut there.
TEST_F(SdlBackendTest, TilesMeetingAtFractionalPixelsLeaveNoGap) {
  auto* cam = ctx.world().CreateObject("cam")->AddComponent<Camera>();
  cam->backgroundColor = {0, 0, 1, 1};
  for (int i = 0; i < 12; ++i) {
    GameObject* o = ctx.world().CreateObject("tile" + std::to_string(i));
    o->transform().SetPosition({-9.2f + 1.03f * static_cast<float>(i), 0.37f, 0});
    auto* sprite = o->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite{"sprites/tiles/forest/ground.svg", 100, {0.5f, 0.5f}, {64, 64}};
    sprite->size = {1.03f, 1.03f};
  }
  SDL_Renderer* r = backend->renderer();
  for (int frame = 0; frame < 2; ++frame) {
    backend->Render();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch), 0);
    const int row = 90 - static_cast<int>(0.37f * 18);
    const auto* line = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + row * s->pitch);
    int background = 0;
    for (int x = 0; x < 200; ++x) background += (line[x] & 0xFFFFFF) == 0x0000FF ? 1 : 0;
    EXPECT_EQ(background, 0) << "frame " << frame;
    SDL_FreeSurface(s);
  }
}

TEST_F(SdlBackendTest, MouseClicksAndTapsReachTheButtonUnderThem) {
  // A button in the window's top-left quarter; window y grows downwards.
  GameObject* canvas = CreateCanvas(ctx.world(), "ui", {320, 180});
  GameObject* o = CreateUIObject(ctx.world(), "button", &canvas->transform());
  auto* rt = o->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
  rt->sizeDelta = {160, 90};
  o->AddComponent<Image>();
  int clicks = 0;
  o->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  // Presses and releases at window point (x, y) with the mouse or a finger.
  auto tap = [&](bool finger, int x, int y) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      if (finger) {
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.fingerId = 42;
        e.tfinger.x = static_cast<float>(x) / 320;
        e.tfinger.y = static_cast<float>(y) / 180;
      } else {
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
      }
      SDL_PushEvent(&e);
      ctx.Tick(0.016f);  // read at the frame's end, seen by the next frame
    }
    ctx.Tick(0.016f);
  };
  for (bool finger : {false, true}) {
    clicks = 0;
    tap(finger, 300, 170);  // bottom right: misses
    EXPECT_EQ(clicks, 0) << (finger ? "finger" : "mouse");
    tap(finger, 20, 20);
    EXPECT_EQ(clicks, 1) << (finger ? "finger" : "mouse");
  }
}

TEST_F(SdlBackendTest, GamepadsComeAndGoWhileRunning) {
  // The dummy window never has focus, and SDL drops pad input of unfocused windows.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  int device = SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr);
  Input& input = ctx.Get<Input>();
  ctx.Tick(0.016f);  // plugged in: seen at the frame's end
  ctx.Tick(0.016f);
  EXPECT_TRUE(input.gamepadConnected());

  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  ctx.Tick(0.016f);
  ctx.Tick(0.016f);
  EXPECT_FLOAT_EQ(input.GetGamepadAxis(GamepadAxis::LeftY), 1);  // up is positive
  EXPECT_FLOAT_EQ(input.GetGamepadAxis(GamepadAxis::RightTrigger), 1);
  EXPECT_TRUE(input.GetGamepadButton(GamepadButton::South));
  EXPECT_TRUE(input.GetButton("Jump"));

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(device);
  ctx.Tick(0.016f);
  ctx.Tick(0.016f);
  EXPECT_FALSE(input.gamepadConnected());
  EXPECT_FALSE(input.GetGamepadButton(GamepadButton::South));
}

TEST(WindowSize, TheWantedSizeWhereTheDisplayHoldsItElseTheDisplaysOwnShape) {
  struct Case {
    SDL_Point wanted;
    SDL_Rect usable;
    SDL_Point opened;
  };
  for (const Case& c : {Case{{1280, 720}, {0, 0, 1920, 1080}, {1280, 720}},  // a desktop
                        Case{{1280, 720}, {0, 0, 450, 800}, {450, 800}},     // a phone held upright
                        Case{{1280, 720}, {0, 0, 800, 450}, {800, 450}},     // and on its side
                        Case{{1280, 720}, {0, 0, 1280, 700}, {1280, 700}},   // a panel takes a strip
                        Case{{1280, 720}, {0, 0, 0, 0}, {1280, 720}}}) {     // no display size known
    const SDL_Point got = FittedWindowSize(c.wanted, c.usable);
    EXPECT_EQ(got.x, c.opened.x) << c.usable.w << "x" << c.usable.h;
    EXPECT_EQ(got.y, c.opened.y) << c.usable.w << "x" << c.usable.h;
  }
}

TEST_F(SdlBackendTest, FullscreenKeysToggleTheWindowAndAreNotGameInput) {
  auto press = [&](SDL_Keycode sym, SDL_Scancode code, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    ctx.Tick(0.016f);
    ctx.Tick(0.016f);
  };
  const int windowedWidth = ctx.Get<Screen>().width, windowedHeight = ctx.Get<Screen>().height;
  press(SDLK_F11, SDL_SCANCODE_F11, 0);
  EXPECT_TRUE(backend->fullscreen());
  EXPECT_FALSE(ctx.Get<Input>().GetKey(Key::F11));
  // The frame is drawn for the whole display, and the window really covers it.
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(backend->window()), &display), 0);
  int w = 0, h = 0;
  SDL_GetWindowSize(backend->window(), &w, &h);
  EXPECT_EQ(w, display.w);
  EXPECT_EQ(h, display.h);
  EXPECT_EQ(ctx.Get<Screen>().width, display.w);
  press(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  EXPECT_FALSE(backend->fullscreen());
  EXPECT_EQ(ctx.Get<Screen>().width, windowedWidth);
  EXPECT_EQ(ctx.Get<Screen>().height, windowedHeight);
  EXPECT_FALSE(ctx.Get<Input>().GetKey(Key::Return));
  press(SDLK_RETURN, SDL_SCANCODE_RETURN, 0);  // Return alone is the game's
  EXPECT_FALSE(backend->fullscreen());
  EXPECT_TRUE(ctx.Get<Input>().GetKey(Key::Return));
}

TEST_F(SdlBackendTest, ResizingTheWindowResizesTheScreen) {
  SDL_SetWindowSize(backend->window(), 640, 400);
  ctx.Tick(0.016f);
  EXPECT_EQ(ctx.Get<Screen>().width, 640);
  EXPECT_EQ(ctx.Get<Screen>().height, 400);
  EXPECT_FLOAT_EQ(ctx.Get<Screen>().aspect(), 1.6f);
}

}  // namespace
