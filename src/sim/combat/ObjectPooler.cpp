#include "sim/combat/ObjectPooler.h"

#include "platform/core/World.h"
#include "sim/data/Helper.h"

namespace Morvet {

void ObjectPooler::Start() {
  for (Pool& pool : pools) {
    platform::Transform* parent = pool.startingParent ? &pool.startingParent->transform() : nullptr;
    for (int i = 0; i < pool.startingQuantity; ++i) {
      platform::GameObject* obj = Make(pool, {}, 0, parent);
      // A blueprint that fails once is not tried again for this pool, which leaves one log line
      // instead of one per instance.
      if (!obj) break;
      obj->SetActive(false);
    }
  }
}

ObjectPooler::Pool* ObjectPooler::FindPool(const std::string& poolName) {
  for (Pool& p : pools)
    if (p.poolName == poolName) return &p;
  return nullptr;
}

platform::GameObject* ObjectPooler::Make(Pool& pool, platform::Vec3 position, float rotation,
                                         platform::Transform* parent) {
  platform::GameObject* obj = world().Instantiate(pool.prefab, position, rotation, parent);
  if (!obj) {
    Helper::LogError(*this, "The pool \"" + pool.poolName + "\" cannot make its blueprint \"" + pool.prefab + "\".");
    return nullptr;
  }
  // Registering here lets an instance made by a busy pool be reused later like the starting ones.
  pool.pooledObjects.emplace_back(obj);
  return obj;
}

platform::GameObject* ObjectPooler::Spawn(const std::string& poolName, platform::Vec3 position,
                                          std::optional<float> rotation, platform::GameObject* parent) {
  Pool* pool = FindPool(poolName);
  if (!pool) {
    Helper::LogError(
        *this, "There's no pool named \"" + poolName + "\"! Check the spelling or add a new pool with this name.");
    return nullptr;
  }
  const float rot = rotation.value_or(0.0f);
  for (auto& ref : pool->pooledObjects) {
    platform::GameObject* obj = ref.Get();
    // References to destroyed objects are passed over but stay in the list.
    if (!obj || obj->activeSelf()) continue;
    obj->SetActive(true);
    obj->transform().localPosition = position;
    obj->transform().localRotation = rot;
    // Without a `parent`, a reused instance stays under the one it already has, and the pose set
    // above is relative to that.
    if (parent) obj->transform().SetParent(&parent->transform(), false);
    return obj;
  }
  // Every instance is busy (or gone): the pool grows by one.
  return Make(*pool, position, rot, parent ? &parent->transform() : nullptr);
}

}  // namespace Morvet
