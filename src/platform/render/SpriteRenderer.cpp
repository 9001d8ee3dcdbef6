/*
 * Turns layer names into positions and builds the back-to-front list of visible sprites. Each
 * renderer's layer index and z are looked up once before the sort, so the comparisons search no
 * names and walk no transforms.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/Log.h"

namespace platform {

void SortingLayers::Set(std::vector<std::string> backToFront) {
  names_ = std::move(backToFront);
  // A list that names "Default" keeps it where it stands; otherwise it goes to the very back:
  // {"Back", "Front"} makes "Back" 1 and an unknown name 0.
  if (std::find(names_.begin(), names_.end(), "Default") == names_.end()) names_.insert(names_.begin(), "Default");
}

int SortingLayers::IndexOf(const std::string& name) const {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it != names_.end()) return static_cast<int>(it - names_.begin());
  return static_cast<int>(std::find(names_.begin(), names_.end(), "Default") - names_.begin());
}

std::vector<SpriteRenderer*> CollectSprites(World& world) {
  const SortingLayers& layers = world.context().Get<SortingLayers>();
  struct Entry {
    SpriteRenderer* r;
    int layer;
    float z;
  };
  std::vector<Entry> entries;
  for (SpriteRenderer* r : world.FindObjectsOfType<SpriteRenderer>())
    if (r->visible()) entries.push_back({r, layers.IndexOf(r->sortingLayerName), r->transform().position().z});
  // Stable, so sprites equal in layer, order and z keep the order the world listed them in.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
    return a.z > b.z;
  });
  std::vector<SpriteRenderer*> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back(e.r);
  return out;
}

}  // namespace platform
