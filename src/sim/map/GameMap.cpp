#include "sim/map/GameMap.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace Morvet {

platform::Vec3 GameMap::PlayerSpawnPosition(int i) const {
  if (i < 0 || i >= static_cast<int>(playerSpawnPoints.size())) return {};
  const auto& point = playerSpawnPoints[static_cast<std::size_t>(i)];
  return point ? point->transform().position() : platform::Vec3{};
}

bool GameMap::InBounds(platform::Vec2 p) const {
  return std::fabs(p.x - boundOffset.x) <= bounds.x && std::fabs(p.y - boundOffset.y) <= bounds.y;
}

}  // namespace Morvet
