#pragma once
// Draws the UI over the world: every root canvas in sortingOrder (stable),
// each canvas' objects in hierarchy order (later siblings on top). Images
// (plain colour panels, sprites, nine-sliced frames, horizontal/vertical/radial
// fills, preserved aspect) and texts (with their canvas scale) are drawn with the opacity of
// their canvas groups; a RectMask clips its subtree. A widget's graphic on
// the same object shows the widget's state: darker while pressed, darker and
// half transparent when not interactable; a focused input field shows a
// blinking caret after its text.
#include <SDL.h>

#include <vector>

#include "platform/core/Math.h"

namespace platform {

class InputField;

class Component;
class TextRenderer;
class TextureCache;
class Transform;
class World;

class UiPainter {
 public:
  UiPainter(SDL_Renderer* renderer, TextureCache& textures, TextRenderer& texts);

  // Draws every canvas of `world`; `seconds` paces the caret's blink.
  void Draw(World& world, double seconds);
  // Graphics drawn by the last Draw, in order (for checks and debugging).
  const std::vector<const Component*>& drawn() const { return drawn_; }

 private:
  struct Clip {
    bool active = false;
    SDL_Rect rect{};
  };
  void DrawSubtree(Transform& t, float scale, Clip clip, double seconds);
  void ApplyClip(const Clip& clip);
  void DrawCaret(const InputField& field, float scale, const Clip& clip, double seconds);

  SDL_Renderer* renderer_;
  TextureCache& textures_;
  TextRenderer& texts_;
  int screenHeight_ = 0;
  std::vector<const Component*> drawn_;
};

// The colour a widget's graphic is drawn with for the widget's state.
Color WidgetStateTint(bool interactable, bool pressed);

}  // namespace platform
