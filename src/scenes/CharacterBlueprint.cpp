/*
 * Builds the full match character as a blueprint: physics body, movement, player controller,
 * dressed sprite layers, weapon pivot and a bot brain. The registered function assembles the
 * object tree from the top down and stores the parts it makes in the player controller, which is
 * the hub the other components point back to. Sprites and character data are looked up through the
 * world's context when a character is created, not when the blueprint is registered. The helpers
 * above it turn a sprite folder into an animator controller, one for each playable character's
 * legs.
 */
#include "scenes/CharacterBlueprint.h"

#include <memory>

#include "content/ContentSprites.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/network/NetworkView.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/bots/AIController.h"
#include "sim/character/CharacterData.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Arming.h"
#include "sim/combat/AutoDestroy.h"
#include "view/dressing/CosmeticsManager.h"
#include "view/effects/FootstepsAudioManager.h"

namespace Morvet {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {

// Body layout in world units; the character's position is at its feet.
constexpr Vec2 kBodySize{0.7f, 1.3f};
// With its centre 0.02 below the feet and a radius of 0.12, the ground probe spans heights from
// -0.14 to 0.10 around the character's position.
constexpr float kGroundProbeRadius = 0.12f;
constexpr Vec2 kGroundProbeOffset{0, -0.02f};
constexpr float kWeaponHandlerHeight = 0.62f;
constexpr float kGrenadePointReach = 0.5f;
constexpr int kMaxShield = 100;
constexpr const char* kSpawnEffect = "Effect/Spawn";
constexpr float kSpawnEffectSeconds = 0.5f;

// The pivot is a fraction of the canvas counted from the bottom left, while the feet are given
// from the top. So x is 64 / 128 = 0.5 and y is (144 - 140) / 144 = 4 / 144, which puts the feet
// on the object's position.
platform::Sprite CharacterSprite(const ContentSprites& sprites, const std::string& name) {
  // Character canvases are 128 x 144 pixels with the feet at (64, 140).
  return platform::Sprite{sprites.File(name), 100, {0.5f, 4.0f / 144.0f}, {128, 144}};
}

// The legs frames of one state ("characters/pip/legs_run_3", ...): the rest of
// the body is the dressed cosmetic layers on top.
platform::AnimationClip Clip(const ContentSprites& sprites, const std::string& folder, const std::string& state,
                             int frames, float fps, bool loop) {
  platform::AnimationClip clip;
  clip.fps = fps;
  clip.loop = loop;
  // Frame files are numbered from 0, so a clip of 6 frames needs the suffixes _0 to _5.
  for (int i = 0; i < frames; ++i)
    clip.frames.push_back(CharacterSprite(sprites, folder + "/legs_" + state + "_" + std::to_string(i)));
  return clip;
}

// Idle, run (with a "Step" event on each foot fall), fall and death, driven
// by the bool parameters "Moving", "Falling" and "Dead".
std::shared_ptr<const platform::AnimatorController> BodyController(const ContentSprites& sprites,
                                                                   const std::string& folder) {
  using platform::AnimatorCondition;
  using platform::ConditionMode;
  auto c = std::make_shared<platform::AnimatorController>();
  // The transitions below refer to these parameters by name, so the spelling has to agree in both
  // places. They start at 0, which is false.
  for (const char* p : {"Moving", "Dead", "Falling"})
    c->parameters.push_back({p, platform::AnimatorParameterType::Bool, 0});
  platform::AnimatorState idle{"Idle", Clip(sprites, folder, "idle", 2, 2, true), 1, {}};
  platform::AnimatorState run{"Run", Clip(sprites, folder, "run", 6, 12, true), 1, {}};
  // The two steps are three frames apart in a six-frame loop. At 12 frames per second that is one
  // step every 0.25 seconds, evenly spaced across the wrap as well.
  run.clip.events = {{1, "Step"}, {4, "Step"}};
  platform::AnimatorState fall{"Fall", Clip(sprites, folder, "fall", 1, 1, false), 1, {}};
  platform::AnimatorState death{"Death", Clip(sprites, folder, "death", 1, 1, false), 1, {}};
  idle.transitions = {{"Fall", {{"Falling", ConditionMode::If, 0}}}, {"Run", {{"Moving", ConditionMode::If, 0}}}};
  run.transitions = {{"Fall", {{"Falling", ConditionMode::If, 0}}}, {"Idle", {{"Moving", ConditionMode::IfNot, 0}}}};
  // Falling leads back to Idle only, so a character that lands while moving passes through Idle
  // before it reaches Run.
  fall.transitions = {{"Idle", {{"Falling", ConditionMode::IfNot, 0}}}};
  c->states = {idle, run, fall, death};
  // Death can be entered from any state and has no transition of its own, so clearing "Dead" does
  // not lead back out of it.
  c->anyStateTransitions = {{"Death", {{"Dead", ConditionMode::If, 0}}}};
  c->defaultState = "Idle";
  return c;
}

}  // namespace

void RegisterCharacterBlueprint(platform::World& world, const std::string& name) {
  // The flash a character appears with; it removes itself.
  if (!world.HasBlueprint(kSpawnEffect))
    world.RegisterBlueprint(kSpawnEffect, [](platform::World& w) {
      GameObject* o = w.CreateObject("Effect:Spawn");
      auto* r = o->AddComponent<platform::SpriteRenderer>();
      r->sprite = platform::Sprite{ContentSprites::Of(w.context()).File("effects/spawn_0"), 100, {0.5f, 0.5f}, {}};
      r->sortingOrder = 12;
      auto* end = o->AddComponent<AutoDestroy>();
      // Destroyed after the delay rather than just switched off, since this flash is not reused.
      end->disableOnly = false;
      end->delay = kSpawnEffectSeconds;
      return o;
    });
  // Captures nothing, so the blueprint holds no pointer into the catalogue and reads the context
  // of whichever world creates the character.
  world.RegisterBlueprint(name, [](platform::World& w) {
    const CharacterCatalog& catalog = CharacterCatalog::Of(w.context());
    const auto& playable = PlayableCharacters(w.context());

    GameObject* root = w.CreateObject("Character");
    root->tag = "Player";
    root->AddComponent<platform::NetworkView>();
    auto* body = root->AddComponent<platform::Rigidbody2D>();
    body->SetFixedRotation(true);
    auto* collider = root->AddComponent<platform::BoxCollider2D>(kBodySize);
    // The box is centred on its offset, so half the height lifts it to cover 0 to 1.3 above the
    // feet.
    collider->SetOffset({0, kBodySize.y / 2});
    collider->SetFriction(0);
    auto* mc = root->AddComponent<MovementController>();
    mc->groundCheckerRadius = kGroundProbeRadius;
    mc->groundCheckerOffset = kGroundProbeOffset;
    auto* audio = root->AddComponent<platform::AudioSource>();
    auto* pc = root->AddComponent<PlayerController>();
    pc->aus = audio;
    pc->movementController = mc;
    pc->maxShield = kMaxShield;
    pc->weapons = catalog.startingWeapons;
    pc->spawnVFX = kSpawnEffect;

    // The dressed body: the cosmetic layers, with one animated legs layer per
    // playable character in the legs' place (the controller shows the one of
    // the participant's character and hands it to the cosmetics).
    const ContentSprites& sprites = ContentSprites::Of(w.context());
    // With no playable characters an empty name is passed, because front() on an empty list would
    // be undefined.
    CosmeticsManager* dress =
        AddCosmeticLayers(*root, playable.empty() ? std::string() : playable.front()->name, sprites);
    // Slot 0 of the extra body layers is the legs placeholder. Its sorting order and parent are
    // read before it is destroyed, so that the animated legs take over exactly its place; without
    // a placeholder they go under the root at order 9.
    platform::SpriteRenderer* placeholderLegs = dress->extrabody[0].Get();
    const int legsOrder = placeholderLegs ? placeholderLegs->sortingOrder : 9;
    platform::Transform* layers = placeholderLegs ? placeholderLegs->transform().parent() : &root->transform();
    if (placeholderLegs) w.Destroy(&placeholderLegs->gameObject());
    for (const CharacterDataPtr& data : playable) {
      // Legs are created for every playable character, in catalogue order, and pc->characters
      // keeps that same order.
      GameObject* b = w.CreateObject(data->name + "Legs", layers);
      b->AddComponent<platform::SpriteRenderer>()->sortingOrder = legsOrder;
      auto* animator = b->AddComponent<platform::Animator>();
      animator->SetController(BodyController(ContentSprites::Of(w.context()), data->spriteFolder));
      auto* steps = b->AddComponent<FootstepsAudioManager>();
      steps->player = pc;
      // The callback holds a checked reference instead of the raw pointer, so a late event does
      // nothing once the footsteps component is gone.
      platform::Ref<FootstepsAudioManager> stepsRef(steps);
      animator->onAnimationEvent.Add([stepsRef](const std::string& event) {
        if (event == "Step" && stepsRef) stepsRef->Step();
      });
      // Being a child of the legs object, the hat point moves and switches on or off together with
      // that character's legs.
      GameObject* hat = w.CreateObject("HatPoint", &b->transform());
      hat->transform().localPosition = {0, 1.2f, 0};
      pc->characters.push_back({data, animator, hat});
    }

    GameObject* handler = w.CreateObject("WeaponHandler", &root->transform());
    handler->transform().localPosition = {0, kWeaponHandlerHeight, 0};
    pc->weaponHandler = handler;
    // Parented to the weapon handler and offset along its x axis, so turning the handler to aim
    // swings the grenade point around it at a distance of 0.5.
    GameObject* grenadePoint = w.CreateObject("GrenadePoint", &handler->transform());
    grenadePoint->transform().localPosition = {kGrenadePointReach, 0, 0};
    pc->grenadePoint = grenadePoint;

    GameObject* indicator = w.CreateObject("InvulnerabilityIndicator", &root->transform());
    indicator->transform().localPosition = {0, kBodySize.y / 2, 0};
    auto* glow = indicator->AddComponent<platform::SpriteRenderer>();
    glow->sprite =
        platform::Sprite{ContentSprites::Of(w.context()).File("effects/shield_hit_0"), 100, {0.5f, 0.5f}, {}};
    glow->color = {1, 1, 1, 0.5f};
    // Starts hidden; the controller gets the object so that it can be shown later.
    indicator->SetActive(false);
    pc->invulnerabilityIndicator = indicator;
    AddCombatParts(*pc);

    // The bot brain rides on every character, off; the controller switches
    // it on for bots.
    auto* brain = root->AddComponent<AIController>();
    ApplyBotSettings(w.context(), *brain);
    brain->player = pc;
    // The body-height measurement starts above the head.
    brain->colliderHeightChecker = {0, kBodySize.y + 0.5f};
    // Its four tinted parts: the body and the hands of the dressed layers, and
    // the first character's legs.
    brain->colors = {dress->body, dress->extrabody[1], dress->extrabody[2]};
    // The legs come from the new animated objects, not from dress->extrabody[0], which was
    // destroyed above. With no characters the brain gets three parts instead of four.
    if (!pc->characters.empty())
      if (platform::Animator* a = pc->characters.front().animator.Get())
        brain->colors.emplace_back(a->gameObject().GetComponent<platform::SpriteRenderer>());
    // Switched off last, after its settings and references are filled in, so whoever enables it
    // finds it ready to run.
    brain->SetEnabled(false);
    pc->ai = brain;
    return root;
  });
}

}  // namespace Morvet
