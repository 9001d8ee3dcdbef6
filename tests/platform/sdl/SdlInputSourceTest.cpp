// The window's device feed: keys, mouse in bottom-left pixels, wheel,
// typed text, fingers and focus loss, from synthetic SDL events.
#include "platform/sdl/SdlInputSource.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event MouseButtonEvent(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

TEST(SdlInputSourceTest, MapsKeysByPositionAndKeepsShortTaps) {
  struct Case {
    SDL_Scancode code;
    Key key;
  };
  for (Case c : {Case{SDL_SCANCODE_A, Key::A}, Case{SDL_SCANCODE_Z, Key::Z}, Case{SDL_SCANCODE_0, Key::Alpha0},
                 Case{SDL_SCANCODE_1, Key::Alpha1}, Case{SDL_SCANCODE_9, Key::Alpha9}, Case{SDL_SCANCODE_F12, Key::F12},
                 Case{SDL_SCANCODE_KP_ENTER, Key::KeypadEnter}, Case{SDL_SCANCODE_RALT, Key::RightAlt},
                 Case{SDL_SCANCODE_CAPSLOCK, Key::None}})
    EXPECT_EQ(KeyFromScancode(c.code), c.key) << SDL_GetScancodeName(c.code);

  SdlInputSource in;
  in.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  in.HandleEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE));
  in.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
  InputSnapshot s = in.Sample();
  EXPECT_FALSE(s.KeyHeld(Key::Space));
  EXPECT_TRUE(s.keysTapped[static_cast<std::size_t>(Key::Space)]);  // down and up within one frame
  EXPECT_TRUE(s.KeyHeld(Key::W));
  s = in.Sample();
  EXPECT_FALSE(s.keysTapped[static_cast<std::size_t>(Key::Space)]);
  EXPECT_TRUE(s.KeyHeld(Key::W));  // still held in the next frame
}

TEST(SdlInputSourceTest, TypedTextAndBackspaceRepeats) {
  SdlInputSource in;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "hé");
  in.HandleEvent(text);
  // Every press and repeat of an editing key counts, in order with the text.
  in.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE));
  in.HandleEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_BACKSPACE));
  in.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE));
  in.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, true));
  for (SDL_Scancode k : {SDL_SCANCODE_LEFT, SDL_SCANCODE_HOME, SDL_SCANCODE_END, SDL_SCANCODE_RIGHT,
                         SDL_SCANCODE_DELETE, SDL_SCANCODE_A})
    in.HandleEvent(KeyEvent(SDL_KEYDOWN, k));
  SDL_Event ctrlA = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
  ctrlA.key.keysym.mod = KMOD_LCTRL;
  in.HandleEvent(ctrlA);
  InputSnapshot s = in.Sample();
  EXPECT_EQ(s.text, "hé\b\b\b\x1c\x1e\x1f\x1d\x7f\x11");
  EXPECT_TRUE(s.KeyHeld(Key::Backspace));
  EXPECT_EQ(in.Sample().text, "");
}

TEST(SdlInputSourceTest, MouseIsInDrawingPixelsFromTheBottomLeft) {
  SdlInputSource in;
  in.SetSurface(640, 360, 1280, 720);  // a high-density display: two pixels per window point
  in.HandleEvent(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 60));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1;
  in.HandleEvent(wheel);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other way
  wheel.wheel.preciseY = -2;
  in.HandleEvent(wheel);
  InputSnapshot s = in.Sample();
  EXPECT_EQ(s.mousePosition, Vec2(200, 600));
  EXPECT_TRUE(s.MouseHeld(MouseButton::Right));
  EXPECT_FLOAT_EQ(s.mouseScroll, 3);
  EXPECT_FLOAT_EQ(in.Sample().mouseScroll, 0);

  // Mouse events SDL makes from touches are not the mouse.
  in.HandleEvent(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID));
  s = in.Sample();
  EXPECT_FALSE(s.MouseHeld(MouseButton::Left));
  EXPECT_EQ(s.mousePosition, Vec2(200, 600));
}

TEST(SdlInputSourceTest, FingersAreNumberedWhileDownAndShortTapsAreSeenOnce) {
  SdlInputSource in;
  in.SetSurface(1000, 500, 1000, 500);
  in.HandleEvent(Finger(SDL_FINGERDOWN, 501, 0.25f, 0.2f));
  in.HandleEvent(Finger(SDL_FINGERDOWN, 777, 0.5f, 0.5f));
  InputSnapshot s = in.Sample();
  ASSERT_EQ(s.touches.size(), 2u);
  EXPECT_EQ(s.touches[0].fingerId, 0);
  EXPECT_EQ(s.touches[0].position, Vec2(250, 400));
  EXPECT_EQ(s.touches[1].fingerId, 1);

  // The first finger lifts and is gone at once; a new one takes the free
  // number 0. A finger down and up between two samples shows once, then is gone.
  in.HandleEvent(Finger(SDL_FINGERUP, 501, 0.25f, 0.2f));
  in.HandleEvent(Finger(SDL_FINGERMOTION, 777, 0.6f, 0.5f));
  s = in.Sample();
  ASSERT_EQ(s.touches.size(), 1u);
  EXPECT_EQ(s.touches[0].fingerId, 1);
  EXPECT_EQ(s.touches[0].position, Vec2(600, 250));
  in.HandleEvent(Finger(SDL_FINGERDOWN, 900, 0.1f, 0.1f));
  in.HandleEvent(Finger(SDL_FINGERUP, 900, 0.1f, 0.1f));
  s = in.Sample();
  ASSERT_EQ(s.touches.size(), 2u);
  EXPECT_EQ(s.touches[1].fingerId, 0);
  EXPECT_EQ(s.touches[1].position, Vec2(100, 450));
  s = in.Sample();
  ASSERT_EQ(s.touches.size(), 1u);
  EXPECT_EQ(s.touches[0].fingerId, 1);
}

TEST(SdlInputSourceTest, LosingFocusReleasesHeldKeysAndButtons) {
  SdlInputSource in;
  in.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_D));
  in.HandleEvent(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  in.HandleEvent(focus);  // the key-up goes to another window
  InputSnapshot s = in.Sample();
  EXPECT_FALSE(s.KeyHeld(Key::D));
  EXPECT_FALSE(s.MouseHeld(MouseButton::Left));
  EXPECT_FALSE(s.gamepadConnected);
}

}  // namespace
