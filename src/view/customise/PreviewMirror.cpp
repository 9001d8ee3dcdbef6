/*
 * Copies the target's visible sprite layers onto a row of UI images each frame. The layers are
 * collected and sorted by sortingOrder, and image i then takes the sprite, colour, place and size
 * of layer i. Nothing else is kept between frames, so a changed outfit or pose shows up by itself.
 */
#include "view/customise/PreviewMirror.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Morvet {

void PreviewMirror::LateUpdate() {
  std::vector<platform::SpriteRenderer*> layers;
  if (platform::GameObject* t = target.Get())
    for (platform::SpriteRenderer* r : t->GetComponentsInChildren<platform::SpriteRenderer>())
      if (r->visible() && r->sprite.pixelSize.x > 0) layers.push_back(r);
  // Stable, so layers with an equal sortingOrder keep the order in which the search returned them.
  std::stable_sort(layers.begin(), layers.end(),
                   [](const auto* a, const auto* b) { return a->sortingOrder < b->sortingOrder; });

  // The list only grows: images beyond the current layer count are switched off below and used
  // again when layers return.
  while (images_.size() < layers.size()) {
    platform::GameObject* o = platform::CreateUIObject(world(), "Layer", &transform());
    auto* rt = o->GetComponent<platform::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0};  // the feet at the bottom middle
    auto* image = o->AddComponent<platform::Image>();
    image->raycastTarget = false;
    images_.emplace_back(image);
  }
  const platform::Vec3 feet = target ? target->transform().position() : platform::Vec3{};
  for (std::size_t i = 0; i < images_.size(); ++i) {
    platform::Image* image = images_[i].Get();
    if (!image) continue;
    const bool shown = i < layers.size();
    if (image->gameObject().activeSelf() != shown) image->gameObject().SetActive(shown);
    if (!shown) continue;
    const platform::SpriteRenderer& r = *layers[i];
    image->sprite = r.sprite;
    image->color = r.color;
    auto* rt = image->GetComponent<platform::RectTransform>();
    const platform::Vec3 at = r.transform().position();
    const platform::Vec3 scale = r.transform().localScale;
    rt->pivot = r.sprite.pivot;
    // With the default 200, a layer 0.5 units above the feet sits 100 canvas units up.
    rt->anchoredPosition = {(at.x - feet.x) * unitsToCanvas, (at.y - feet.y) * unitsToCanvas};
    const platform::Vec2 size = r.drawnSize();
    // A mirrored layer has a negative scale; a size needs its magnitude.
    rt->sizeDelta = {size.x * std::abs(scale.x) * unitsToCanvas, size.y * std::abs(scale.y) * unitsToCanvas};
  }
}

}  // namespace Morvet
