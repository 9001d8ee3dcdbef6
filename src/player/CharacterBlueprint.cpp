/*
 * Registers a blueprint that builds a bare character: an object tagged "Player" whose network view
 * is added before the controller that looks it up in Awake.
 */
#include "player/CharacterBlueprint.h"

#include "platform/core/World.h"
#include "platform/network/NetworkView.h"
#include "player/PlayerController.h"

namespace Morvet {

void RegisterCharacterBlueprint(platform::World& world, const std::string& name) {
  world.RegisterBlueprint(name, [](platform::World& w) {
    platform::GameObject* root = w.CreateObject("Character");
    root->tag = "Player";
    root->AddComponent<platform::NetworkView>();
    root->AddComponent<PlayerController>();
    return root;
  });
}

}  // namespace Morvet
