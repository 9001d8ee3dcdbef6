#include "platform/sdl/FrameSignature.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace platform {

void FrameHash::Bytes(const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    // FNV-1a mixes the byte in before multiplying; the product wraps modulo 2^64.
    h_ ^= p[i];
    h_ *= 1099511628211ull;
  }
}

void FrameHash::Add(std::string_view s) {
  // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
  // "bc" would otherwise add the same bytes.
  Add(static_cast<int>(s.size()));
  Bytes(s.data(), s.size());
}

void AddCameraViews(FrameHash& hash, const std::vector<CameraView>& views) {
  hash.Add(static_cast<int>(views.size()));
  for (const CameraView& v : views) {
    hash.Add(v.background);
    hash.Add(v.viewportOrigin);
    hash.Add(v.viewportSize);
    // The count marks where one view's sprites end and the next view begins.
    hash.Add(static_cast<int>(v.sprites.size()));
    for (const SpriteDrawCommand& d : v.sprites) {
      hash.Add(d.path);
      hash.Add(d.pixelSize);
      hash.Add(d.x), hash.Add(d.y), hash.Add(d.w), hash.Add(d.h);
      hash.Add(d.center);
      hash.Add(d.angle);
      hash.Add(d.flipX), hash.Add(d.flipY);
      hash.Add(d.color);
    }
  }
}

namespace {

// The opacity of the object's own enabled canvas groups (GroupAlpha is the
// product of these over the object and its parents).
float OwnGroupAlpha(const GameObject& o) {
  // Disabled groups are left out, and an object without groups keeps the neutral 1.
  float a = 1;
  for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
    if (g->enabled()) a *= math::Clamp01(g->alpha);
  return a;
}

// `parentAlpha` is the parent's GroupAlpha. Rectangles are read only for
// what is drawn (reading one walks up the hierarchy).
void AddSubtree(FrameHash& hash, Transform& t, double seconds, float parentAlpha) {
  GameObject& o = t.gameObject();
  if (!o.activeSelf() || o.IsDestroyed()) return;
  hash.Add(static_cast<const void*>(&o));
  const float alpha = parentAlpha * OwnGroupAlpha(o);
  if (auto* rt = o.GetComponent<RectTransform>()) {
    hash.Add(alpha);
    bool drawn = false;
    if (auto* mask = o.GetComponent<RectMask>(); mask && mask->isActiveAndEnabled()) drawn = true;
    if (auto* s = o.GetComponent<Selectable>(); s && s->isActiveAndEnabled())
      hash.Add(s->IsInteractable()), hash.Add(s->isPressed());
    if (auto* image = o.GetComponent<Image>(); image && image->isActiveAndEnabled() && alpha > 0) {
      drawn = true;
      hash.Add(image->color);
      hash.Add(image->sprite.path);
      hash.Add(image->sprite.pixelSize);
      const SpriteBorder& b = image->sprite.border;
      hash.Add(b.left), hash.Add(b.top), hash.Add(b.right), hash.Add(b.bottom);
      hash.Add(static_cast<int>(image->type));
      hash.Add(static_cast<int>(image->fillMethod));
      hash.Add(image->fillOrigin);
      hash.Add(image->FillsMirrored());
      hash.Add(image->fillClockwise);
      hash.Add(image->fillAmount());
      hash.Add(image->preserveAspect);
      hash.Add(image->coverAspect);
    }
    if (auto* text = o.GetComponent<Text>(); text && text->isActiveAndEnabled() && alpha > 0) {
      drawn = true;
      hash.Add(text->text);
      hash.Add(text->font);
      hash.Add(text->fontSize);
      hash.Add(static_cast<int>(text->alignment));
      hash.Add(text->richText);
      hash.Add(text->rightToLeft);
      hash.Add(text->alignsFromRight());
      hash.Add(text->singleLine);
      hash.Add(text->color);
      hash.Add(text->outline);
    }
    if (auto* field = o.GetComponent<InputField>(); field && field->isFocused() && field->textComponent) {
      drawn = true;
      hash.Add(field->text());
      hash.Add(static_cast<int>(field->caretPosition()));
      hash.Add(field->allSelected());
      hash.Add(std::fmod(seconds, 1.0) >= 0.5);  // the caret's blink
      if (RectTransform* label = field->textComponent->rectTransform()) {
        const Rect r = label->ScreenRect();
        hash.Add(r.min), hash.Add(r.size);
      }
    }
    if (drawn) {
      const Rect r = rt->ScreenRect();
      hash.Add(r.min), hash.Add(r.size);
    }
  }
  hash.Add(static_cast<int>(t.children().size()));
  for (Transform* child : t.children()) AddSubtree(hash, *child, seconds, alpha);
}

}  // namespace

void AddUi(FrameHash& hash, World& world, double seconds) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : world.FindObjectsOfType<Canvas>()) {
    if (!c->isActiveAndEnabled()) continue;
    bool nested = false;
    // A canvas below another is no root of its own, since the walk from the outer canvas already
    // enters it and would hash it twice.
    for (Transform* p = c->transform().parent(); p && !nested; p = p->parent())
      nested = p->gameObject().GetComponent<Canvas>() != nullptr;
    if (!nested) canvases.push_back(c);
  }
  // Sorted because both the picture and the hash depend on canvas order; ties keep the world's
  // order.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  hash.Add(static_cast<int>(canvases.size()));
  for (Canvas* c : canvases) {
    hash.Add(c->scaleFactor());
    Transform* above = c->transform().parent();
    // Starts with the opacity above the canvas only. AddSubtree multiplies in the canvas's own
    // groups, which would count twice if they were passed in here.
    AddSubtree(hash, c->transform(), seconds, above ? GroupAlpha(above->gameObject()) : 1.0f);
  }
}

}  // namespace platform
