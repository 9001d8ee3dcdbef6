#pragma once
// The character blueprint the match creates over the network for every
// participant: a network view and the player controller.
#include <string>

namespace platform {
class World;
}

namespace Morvet {

inline constexpr const char* kCharacterBlueprint = "Player";

void RegisterCharacterBlueprint(platform::World& world, const std::string& name = kCharacterBlueprint);

}  // namespace Morvet
