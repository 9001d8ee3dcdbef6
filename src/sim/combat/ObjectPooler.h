#pragma once
// The match scene's named pools of reusable objects (projectiles, impact
// effects, damage numbers). Instances are switched off rather than
// destroyed; a pool grows when every instance is in use and never shrinks.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace Morvet {

class ObjectPooler : public platform::Component {
 public:
  struct Pool {
    std::string poolName;  // compared exactly
    std::vector<platform::Ref<platform::GameObject>> pooledObjects;
    std::string prefab;  // blueprint name
    platform::Ref<platform::GameObject> startingParent;
    int startingQuantity = 10;
  };

  std::vector<Pool> pools;

  // Makes each pool's starting instances, switched off.
  void Start() override;

  // The first idle instance of pool `poolName`, switched on and placed at
  // the given local pose (a new one when all are busy). An unknown name is
  // logged and gives nullptr.
  platform::GameObject* Spawn(const std::string& poolName, platform::Vec3 position,
                              std::optional<float> rotation = std::nullopt, platform::GameObject* parent = nullptr);

  Pool* FindPool(const std::string& poolName);

 private:
  platform::GameObject* Make(Pool& pool, platform::Vec3 position, float rotation, platform::Transform* parent);
};

}  // namespace Morvet
