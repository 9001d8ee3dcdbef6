#include "scenes/CharacterBlueprint.h"

#include "view/character/CharacterDresser.h"

namespace Morvet {

void RegisterCharacterBlueprint(platform::World& world, const std::string& name) {
  RegisterCharacterSimulation(world, name);
  RegisterCharacterDresser(world, name);
}

}  // namespace Morvet
