#include "sim/character/CharacterBlueprint.h"

#include "network/NetworkView.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "sim/bots/AIController.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Arming.h"
#include "sim/data/CharacterData.h"

namespace Morvet {

using platform::GameObject;
using platform::Vec2;

namespace {

constexpr float kGroundProbeRadius = 0.12f;
constexpr Vec2 kGroundProbeOffset{0, -0.02f};
constexpr float kWeaponHandlerHeight = 0.62f;
constexpr int kMaxShield = 100;

}  // namespace

void RegisterCharacterSimulation(platform::World& world, const std::string& name) {
  world.RegisterBlueprint(name, [](platform::World& w) {
    const CharacterCatalog& catalog = CharacterCatalog::Of(w.context());

    GameObject* root = w.CreateObject("Character");
    root->tag = "Player";
    root->AddComponent<platform::NetworkView>();
    auto* body = root->AddComponent<platform::Rigidbody2D>();
    body->SetFixedRotation(true);
    auto* collider = root->AddComponent<platform::BoxCollider2D>(kCharacterBodySize);
    collider->SetOffset({0, kCharacterBodySize.y / 2});
    collider->SetFriction(0);
    auto* mc = root->AddComponent<MovementController>();
    mc->groundCheckerRadius = kGroundProbeRadius;
    mc->groundCheckerOffset = kGroundProbeOffset;
    auto* pc = root->AddComponent<PlayerController>();
    pc->movementController = mc;
    pc->maxShield = kMaxShield;
    pc->weapons = catalog.startingWeapons;
    // One body per playable character; the controller takes the one of the
    // participant's character.
    for (const CharacterDataPtr& data : PlayableCharacters(w.context())) pc->characters.push_back({data});

    GameObject* handler = w.CreateObject("WeaponHandler", &root->transform());
    handler->transform().localPosition = {0, kWeaponHandlerHeight, 0};
    pc->weaponHandler = handler;
    GameObject* grenadePoint = w.CreateObject("GrenadePoint", &handler->transform());
    grenadePoint->transform().localPosition = {kGrenadePointReach, 0, 0};
    pc->grenadePoint = grenadePoint;
    AddCombatParts(*pc);

    // The bot brain rides on every character, off; the controller switches
    // it on for bots.
    auto* brain = root->AddComponent<AIController>();
    ApplyBotSettings(w.context(), *brain);
    brain->player = pc;
    // The body-height measurement starts above the head.
    brain->colliderHeightChecker = {0, kCharacterBodySize.y + 0.5f};
    brain->SetEnabled(false);
    pc->ai = brain;
    return root;
  });
}

}  // namespace Morvet
