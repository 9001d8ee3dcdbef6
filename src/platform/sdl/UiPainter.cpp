#include "platform/sdl/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/render/Screen.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/TextureCache.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {

// UI rectangles have y up from the bottom of the screen, SDL's have y down from the top, so the
// upper edge becomes y. With a screen 600 high, a rectangle from y 100 to 150 gives 600 - 150 =
// 450 and keeps its height of 50.
SDL_FRect ToSdl(Rect r, int screenHeight) {
  return {r.min.x, static_cast<float>(screenHeight) - r.max().y, r.size.x, r.size.y};
}

// Clamping comes first because a value above 1 would wrap in the cast to 8 bits. 0.5 gives 127.5,
// which rounds to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(math::Clamp01(v) * 255)); }

SDL_Color ToColor(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The point where a ray from the centre at `degrees` (counter-clockwise from
// +x, y up) leaves the rectangle.
Vec2 RectEdgePoint(SDL_FRect r, float degrees) {
  float rad = degrees * math::kDeg2Rad;
  float dx = std::cos(rad), dy = -std::sin(rad);  // SDL y grows downwards
  float hx = r.w / 2, hy = r.h / 2;
  // Distances along the ray to the vertical and the horizontal sides; the nearer one is where it
  // leaves. A ray parallel to a side gets 1e9 instead of a division by zero, so the other side
  // wins: at 0 degrees in a 100 x 40 rectangle tx is 50 and the point is the middle of the right
  // side.
  float tx = std::fabs(dx) > 1e-6f ? hx / std::fabs(dx) : 1e9f;
  float ty = std::fabs(dy) > 1e-6f ? hy / std::fabs(dy) : 1e9f;
  float t = std::min(tx, ty);
  return {r.x + hx + dx * t, r.y + hy + dy * t};
}

// A nine-sliced picture: the corners at the frame's size (`scale` screen
// pixels per picture pixel), the edges stretched along them, the centre
// filling the rest; the frame shrinks evenly in a rectangle too small for it.
void DrawSliced(SDL_Renderer* renderer, const TextureCache::Entry& tex, const Sprite& sprite, SDL_FRect dst,
                float scale) {
  const Vec2 nominal = sprite.pixelSize.x > 0 && sprite.pixelSize.y > 0 ? sprite.pixelSize : tex.nominalSize;
  if (nominal.x <= 0 || nominal.y <= 0) return;
  const float texX = static_cast<float>(tex.width) / nominal.x, texY = static_cast<float>(tex.height) / nominal.y;
  const SpriteBorder& b = sprite.border;
  float l = b.left * scale, r = b.right * scale, t = b.top * scale, bo = b.bottom * scale;
  if (l + r > dst.w && l + r > 0) {
    const float f = dst.w / (l + r);
    l *= f;
    r *= f;
  }
  if (t + bo > dst.h && t + bo > 0) {
    const float f = dst.h / (t + bo);
    t *= f;
    bo *= f;
  }
  const int sx[4] = {0, static_cast<int>(std::lround(b.left * texX)),
                     tex.width - static_cast<int>(std::lround(b.right * texX)), tex.width};
  const int sy[4] = {0, static_cast<int>(std::lround(b.top * texY)),
                     tex.height - static_cast<int>(std::lround(b.bottom * texY)), tex.height};
  // Slices meet on whole pixels: where each is rounded on its own, a line
  // between two is left uncovered (a seam across the picture).
  const float dx[4] = {std::round(dst.x), std::round(dst.x + l), std::round(dst.x + dst.w - r),
                       std::round(dst.x + dst.w)};
  const float dy[4] = {std::round(dst.y), std::round(dst.y + t), std::round(dst.y + dst.h - bo),
                       std::round(dst.y + dst.h)};
  // Where the frame leaves no middle (a bar whose ends meet), the line of
  // pixels at the seam is stretched over it.
  auto part = [](const int* s, int i, int& from, int& size) {
    from = s[i];
    size = s[i + 1] - s[i];
    if (i == 1 && size <= 0) {
      from = std::clamp(s[1], 0, std::max(0, s[3] - 1));
      size = s[3] > 0 ? 1 : 0;
    }
  };
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      SDL_Rect src;
      part(sx, col, src.x, src.w);
      part(sy, row, src.y, src.h);
      const SDL_FRect to{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
      if (src.w > 0 && src.h > 0 && to.w > 0 && to.h > 0) SDL_RenderCopyF(renderer, tex.texture, &src, &to);
    }
}

void DrawRadial(SDL_Renderer* renderer, SDL_Texture* texture, SDL_FRect r, const Image& image, SDL_Color color) {
  float amount = image.fillAmount();
  if (amount <= 0) return;
  // Angles in RectEdgePoint's sense, indexed by fillOrigin; a clockwise fill sweeps negatively.
  // Origin 2, clockwise, amount 0.25 starts at 90 degrees and ends at 0, which is the upper right
  // quarter.
  static constexpr float kStart[] = {-90, 0, 90, 180};  // Bottom, Right, Top, Left
  float start = kStart[std::clamp(image.fillOrigin, 0, 3)];
  float sweep = 360 * amount * (image.fillClockwise ? -1 : 1);
  // A full turn has 64 segments and a quarter 16, so each step stays near 5.6 degrees whatever the
  // amount.
  int segments = std::max(2, static_cast<int>(std::ceil(64 * amount)));
  std::vector<SDL_Vertex> v;
  auto vertex = [&](Vec2 p) {
    SDL_Vertex x;
    x.position = {p.x, p.y};
    x.color = color;
    // Texture coordinates follow the position in the whole rectangle, so a growing fill uncovers
    // the picture without squeezing it.
    x.tex_coord = {r.w > 0 ? (p.x - r.x) / r.w : 0, r.h > 0 ? (p.y - r.y) / r.h : 0};
    return x;
  };
  SDL_Vertex centre = vertex({r.x + r.w / 2, r.y + r.h / 2});
  Vec2 prev = RectEdgePoint(r, start);
  for (int i = 1; i <= segments; ++i) {
    Vec2 next = RectEdgePoint(r, start + sweep * static_cast<float>(i) / static_cast<float>(segments));
    v.push_back(centre);
    v.push_back(vertex(prev));
    v.push_back(vertex(next));
    prev = next;
  }
  SDL_RenderGeometry(renderer, texture, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

}  // namespace

// The disabled look is tested first and so wins over the pressed one. Images are multiplied by the
// whole colour, while DrawSubtree applies only its alpha to texts.
Color WidgetStateTint(bool interactable, bool pressed) {
  if (!interactable) return {0.78f, 0.78f, 0.78f, 0.5f};
  if (pressed) return {0.78f, 0.78f, 0.78f, 1};
  return Color::White();
}

UiPainter::UiPainter(SDL_Renderer* renderer, TextureCache& textures, TextRenderer& texts)
    : renderer_(renderer), textures_(textures), texts_(texts) {}

void UiPainter::ApplyClip(const Clip& clip) { SDL_RenderSetClipRect(renderer_, clip.active ? &clip.rect : nullptr); }

void UiPainter::Draw(World& world, double seconds) {
  drawn_.clear();
  // Set before anything is drawn, since each ToSdl call of the painter flips y with this height.
  screenHeight_ = world.context().Get<Screen>().height;
  std::vector<Canvas*> canvases;
  for (Canvas* c : world.FindObjectsOfType<Canvas>()) {
    if (!c->isActiveAndEnabled()) continue;
    // Nested canvases are drawn with their parent's tree.
    Transform* p = c->transform().parent();
    bool nested = false;
    // Climbs until some ancestor carries a canvas. Such a canvas is reached by DrawSubtree from
    // its root, so listing it here as well would paint it twice.
    for (; p && !nested; p = p->parent()) nested = p->gameObject().GetComponent<Canvas>() != nullptr;
    if (!nested) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases) DrawSubtree(c->transform(), c->scaleFactor(), Clip{}, seconds);
  // Otherwise the last clip would also cut whatever is drawn next with this renderer.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// The caret sits at the field's caret position in the shown text (one line);
// a whole-text selection shows as a highlight behind it.
void UiPainter::DrawCaret(const InputField& field, float scale, const Clip& clip, double seconds) {
  Text* label = field.textComponent;
  auto* lrt = label->rectTransform();
  if (!lrt) return;
  SDL_FRect lr = ToSdl(lrt->ScreenRect(), screenHeight_);
  int px = 0;
  std::vector<TextRun> runs;
  TextLayout l = texts_.Fit(*label, lr, scale, &px, &runs);
  const float lw = l.lineWidths.empty() ? 0 : l.lineWidths.front();
  int a = static_cast<int>(label->alignment) % 3;
  if (label->alignsFromRight() && a != 1) a = 2 - a;  // as TextRenderer::Draw aligns it
  float left = a == 0 ? lr.x : a == 1 ? lr.x + (lr.w - lw) / 2 : lr.x + lr.w - lw;
  // A line longer than the field shows its end (see TextRenderer::Draw).
  if (label->singleLine && lw > lr.w + 0.5f) left = label->rightToLeft ? lr.x : lr.x + lr.w - lw;
  const std::string& text = field.text();
  float before = 0;
  if (field.caretPosition() > 0 && !text.empty()) {
    TextRun prefix = runs.empty() ? TextRun{} : runs.front();
    prefix.text = text.substr(0, std::min(field.caretPosition(), text.size()));
    TextLayout p = texts_.Layout({prefix}, label->font, px, label->rightToLeft, 0);
    before = p.lineWidths.empty() ? 0 : p.lineWidths.front();
  }
  const float h = std::max(static_cast<float>(px), 4.0f);
  const float top = lr.y + (lr.h - h) / 2;
  ApplyClip(clip);
  SDL_Color cc = ToColor(label->color);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (field.allSelected()) {
    SDL_FRect mark{left - 2, top, lw + 4, h};
    SDL_SetRenderDrawColor(renderer_, 90, 150, 255, 110);
    SDL_RenderFillRectF(renderer_, &mark);
  }
  if (std::fmod(seconds, 1.0) >= 0.5) return;
  SDL_FRect caret{left + before, top, std::max(1.0f, scale * 2), h};
  SDL_SetRenderDrawColor(renderer_, cc.r, cc.g, cc.b, cc.a);
  SDL_RenderFillRectF(renderer_, &caret);
}

// Paints the object first and its children after it, so they lie on top. An inactive object hides
// its whole subtree; one without a RectTransform paints nothing itself but still passes scale and
// clip to its children.
void UiPainter::DrawSubtree(Transform& t, float scale, Clip clip, double seconds) {
  GameObject& o = t.gameObject();
  if (!o.activeSelf() || o.IsDestroyed()) return;
  auto* rt = o.GetComponent<RectTransform>();
  if (rt) {
    if (auto* mask = o.GetComponent<RectMask>(); mask && mask->isActiveAndEnabled()) {
      SDL_FRect f = ToSdl(rt->ScreenRect(), screenHeight_);
      SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), static_cast<int>(std::ceil(f.w)),
                 static_cast<int>(std::ceil(f.h))};
      // Nested masks only ever narrow the clip: x from 0 to 100 and a mask from 80 to 200 leave 80
      // to 100. With nothing in common, the object and its subtree are skipped.
      if (clip.active) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&clip.rect, &r, &both)) return;
        r = both;
      }
      if (r.w <= 0 || r.h <= 0) return;
      clip = {true, r};
    }
    float alpha = GroupAlpha(o);
    Color state = Color::White();
    if (auto* s = o.GetComponent<Selectable>(); s && s->isActiveAndEnabled())
      state = WidgetStateTint(s->IsInteractable(), s->isPressed());
    SDL_FRect rect = ToSdl(rt->ScreenRect(), screenHeight_);
    // A fully transparent image (a hidden overlay) leaves nothing to blend.
    if (auto* image = o.GetComponent<Image>();
        image && image->isActiveAndEnabled() && alpha > 0 && Byte(image->color.a * state.a * alpha) > 0) {
      ApplyClip(clip);
      Color c = Multiply(image->color, state);
      c.a *= alpha;
      SDL_Color sc = ToColor(c);
      const TextureCache::Entry* tex = nullptr;
      // Keeping or covering the aspect takes precedence over slicing, and a sprite without a
      // border is drawn as a plain picture.
      const bool sliced = image->type == ImageType::Sliced && !image->sprite.border.empty() && !image->preserveAspect &&
                          !image->coverAspect;
      if (!image->sprite.empty()) {
        // The first lookup is needed to learn the nominal width, the second asks for the drawn
        // scale: a picture 64 wide in a rectangle 200 wide asks for 3.125. A nominal width of zero
        // skips the division.
        tex = &textures_.Get(image->sprite.path, image->sprite.pixelSize);
        // A sliced picture's frame is drawn at the canvas scale, whatever the rectangle's size.
        if (tex->nominalSize.x > 0)
          tex =
              &textures_.Get(image->sprite.path, image->sprite.pixelSize, sliced ? scale : rect.w / tex->nominalSize.x);
      }
      SDL_FRect dst = rect;
      if (tex && tex->texture && image->preserveAspect && tex->width > 0 && tex->height > 0) {
        float aspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
        // The largest size of the picture's shape that fits, then centred. A 200 x 100 texture in
        // a 100 x 100 rectangle has aspect 2, so it is drawn 100 x 50 with 25 free above and
        // below.
        float w = std::min(rect.w, rect.h * aspect), h = w / aspect;
        dst = {rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h};
      }
      // Covering: the picture keeps its shape, fills the rectangle and is cut at its edges.
      bool cut = false;
      if (tex && tex->texture && image->coverAspect && !image->preserveAspect && tex->width > 0 && tex->height > 0) {
        const Vec2 size =
            math::CoverSize({static_cast<float>(tex->width), static_cast<float>(tex->height)}, {rect.w, rect.h});
        dst = {rect.x + (rect.w - size.x) / 2, rect.y + (rect.h - size.y) / 2, size.x, size.y};
        SDL_Rect r{static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(rect.y)),
                   static_cast<int>(std::ceil(rect.w)), static_cast<int>(std::ceil(rect.h))};
        if (clip.active) SDL_IntersectRect(&r, &clip.rect, &r);
        SDL_RenderSetClipRect(renderer_, &r);
        cut = true;
      }
      // A picture drawn at its raster's size and tint is a plain copy (see
      // TextureCache::GetExact); the radial fill tints its vertices instead.
      const bool radial = image->type == ImageType::Filled && image->fillMethod == FillMethod::Radial360;
      // Turns white below when the raster already holds the colour, as applying it again would
      // darken the picture twice.
      SDL_Color texTint = sc;
      if (tex && tex->texture && !sliced)
        if (const TextureCache::Entry* exact =
                textures_.GetExact(image->sprite.path, image->sprite.pixelSize, static_cast<int>(std::lround(dst.w)),
                                   static_cast<int>(std::lround(dst.h)), radial ? Color::White() : c)) {
          tex = exact;
          // The target takes the raster's whole-pixel size, so the copy needs no scaling.
          dst.w = static_cast<float>(exact->width);
          dst.h = static_cast<float>(exact->height);
          texTint = {255, 255, 255, 255};
        }
      if (sliced && tex && tex->texture) {
        SDL_SetTextureColorMod(tex->texture, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(tex->texture, sc.a);
        SDL_SetTextureBlendMode(tex->texture, tex->opaque && sc.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        DrawSliced(renderer_, *tex, image->sprite, dst, scale);
      } else if (radial) {
        if (tex && tex->texture) {
          // Another image may have left its tint on this shared texture, and DrawRadial puts the
          // colour in its vertices.
          SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
          SDL_SetTextureAlphaMod(tex->texture, 255);
          SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
        }
        DrawRadial(renderer_, tex ? tex->texture : nullptr, dst, *image, sc);
      } else {
        // Horizontal and vertical fills show the matching part of the picture.
        Rect full{{dst.x, static_cast<float>(screenHeight_) - dst.y - dst.h}, {dst.w, dst.h}};
        Rect shown = image->FilledRect(full);
        SDL_FRect part = ToSdl(shown, screenHeight_);
        if (part.w > 0 && part.h > 0) {
          if (tex && tex->texture) {
            // The source is the same fraction of the texture as `part` is of `dst`: half of the
            // target takes 32 of 64 texture pixels. At least one pixel is taken, so a very thin
            // fill still has something to stretch.
            SDL_Rect src{static_cast<int>(std::lround((part.x - dst.x) / dst.w * static_cast<float>(tex->width))),
                         static_cast<int>(std::lround((part.y - dst.y) / dst.h * static_cast<float>(tex->height))),
                         std::max(1, static_cast<int>(std::lround(part.w / dst.w * static_cast<float>(tex->width)))),
                         std::max(1, static_cast<int>(std::lround(part.h / dst.h * static_cast<float>(tex->height))))};
            SDL_SetTextureColorMod(tex->texture, texTint.r, texTint.g, texTint.b);
            SDL_SetTextureAlphaMod(tex->texture, texTint.a);
            SDL_SetTextureBlendMode(tex->texture,
                                    tex->opaque && texTint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopyF(renderer_, tex->texture, &src, &part);
          } else if (!tex) {
            // An opaque panel is filled without blending (cheaper on the CPU).
            SDL_SetRenderDrawBlendMode(renderer_, sc.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, sc.r, sc.g, sc.b, sc.a);
            SDL_RenderFillRectF(renderer_, &part);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
          }
        }
      }
      if (cut) ApplyClip(clip);
      drawn_.push_back(image);
    }
    if (auto* text = o.GetComponent<Text>(); text && text->isActiveAndEnabled() && alpha > 0) {
      ApplyClip(clip);
      texts_.Draw(*text, rect, scale, alpha * state.a);
      drawn_.push_back(text);
    }
    // Comes before the children, so a label in a child object is painted over the highlight and
    // caret. DrawCaret uses textComponent unchecked and relies on this test.
    if (auto* field = o.GetComponent<InputField>(); field && field->isFocused() && field->textComponent) {
      DrawCaret(*field, scale, clip, seconds);
    }
  }
  for (Transform* child : t.children()) DrawSubtree(*child, scale, clip, seconds);
}

}  // namespace platform
