#include "view/character/CharacterDresser.h"

#include <memory>
#include <set>

#include "content/ContentSprites.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/character/PlayerController.h"
#include "sim/character/PlayerControls.h"
#include "sim/combat/AutoDestroy.h"
#include "sim/combat/MeleeWeaponController.h"
#include "view/character/CharacterLook.h"
#include "view/character/LooksListener.h"
#include "view/dressing/CosmeticsManager.h"
#include "view/effects/FootstepsAudioManager.h"

namespace Morvet {

using platform::GameObject;

namespace {

constexpr float kSpawnFlashSeconds = 0.5f;
constexpr float kHatPointHeight = 1.2f;

// The names of blueprints dressed in a world already.
struct DressedBlueprints {
  std::set<std::string> names;
};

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
  for (int i = 0; i < frames; ++i)
    clip.frames.push_back(CharacterSprite(sprites, folder + "/legs_" + state + "_" + std::to_string(i)));
  return clip;
}

// Idle, run (with a "Step" event on each foot fall), fall and death, driven
// by the bool parameters "Moving", "Falling" and "Dead".
std::shared_ptr<const platform::AnimatorController> LegsController(const ContentSprites& sprites,
                                                                   const std::string& folder) {
  using platform::AnimatorCondition;
  using platform::ConditionMode;
  auto c = std::make_shared<platform::AnimatorController>();
  for (const char* p : {"Moving", "Dead", "Falling"})
    c->parameters.push_back({p, platform::AnimatorParameterType::Bool, 0});
  platform::AnimatorState idle{"Idle", Clip(sprites, folder, "idle", 2, 2, true), 1, {}};
  platform::AnimatorState run{"Run", Clip(sprites, folder, "run", 6, 12, true), 1, {}};
  run.clip.events = {{1, "Step"}, {4, "Step"}};
  platform::AnimatorState fall{"Fall", Clip(sprites, folder, "fall", 1, 1, false), 1, {}};
  platform::AnimatorState death{"Death", Clip(sprites, folder, "death", 1, 1, false), 1, {}};
  idle.transitions = {{"Fall", {{"Falling", ConditionMode::If, 0}}}, {"Run", {{"Moving", ConditionMode::If, 0}}}};
  run.transitions = {{"Fall", {{"Falling", ConditionMode::If, 0}}}, {"Idle", {{"Moving", ConditionMode::IfNot, 0}}}};
  fall.transitions = {{"Idle", {{"Falling", ConditionMode::IfNot, 0}}}};
  c->states = {idle, run, fall, death};
  c->anyStateTransitions = {{"Death", {{"Dead", ConditionMode::If, 0}}}};
  c->defaultState = "Idle";
  return c;
}

void DressCharacter(GameObject& root) {
  PlayerController* pc = root.GetComponent<PlayerController>();
  if (!pc) {
    platform::log::Error("CharacterDresser: ", root.name, " has no PlayerController; not dressed");
    return;
  }
  platform::World& w = root.world();
  const ContentSprites& sprites = ContentSprites::Of(w.context());
  auto* look = root.AddComponent<CharacterLook>();
  auto* audio = root.AddComponent<platform::AudioSource>();
  look->audio = audio;

  // The dressed body: the cosmetic layers, with one animated legs layer per
  // body in the legs' place (the look shows the one of the participant's
  // character and the dressing hands it to the cosmetics).
  const std::string first =
      pc->characters.empty() || !pc->characters.front().data ? std::string() : pc->characters.front().data->name;
  CosmeticsManager* dress = AddCosmeticLayers(root, first, sprites);
  platform::SpriteRenderer* placeholderLegs = dress->extrabody[0].Get();
  const int legsOrder = placeholderLegs ? placeholderLegs->sortingOrder : 9;
  platform::Transform* layers = placeholderLegs ? placeholderLegs->transform().parent() : &root.transform();
  if (placeholderLegs) w.Destroy(&placeholderLegs->gameObject());
  for (const PlayerController::Character& body : pc->characters) {
    const CharacterDataPtr& data = body.data;
    GameObject* b = w.CreateObject((data ? data->name : std::string()) + "Legs", layers);
    b->AddComponent<platform::SpriteRenderer>()->sortingOrder = legsOrder;
    auto* animator = b->AddComponent<platform::Animator>();
    animator->SetController(LegsController(sprites, data ? data->spriteFolder : std::string()));
    auto* steps = b->AddComponent<FootstepsAudioManager>();
    steps->data = data;
    steps->source = audio;
    platform::Ref<FootstepsAudioManager> stepsRef(steps);
    animator->onAnimationEvent.Add([stepsRef](const std::string& event) {
      if (event == "Step" && stepsRef) stepsRef->Step();
    });
    GameObject* hat = w.CreateObject("HatPoint", &b->transform());
    hat->transform().localPosition = {0, kHatPointHeight, 0};
    look->legs.emplace_back(animator);
    look->hatPoints.emplace_back(hat);
  }

  GameObject* indicator = w.CreateObject("InvulnerabilityIndicator", &root.transform());
  indicator->transform().localPosition = {0, kCharacterBodySize.y / 2, 0};
  auto* glow = indicator->AddComponent<platform::SpriteRenderer>();
  glow->sprite = platform::Sprite{sprites.File("effects/shield_hit_0"), 100, {0.5f, 0.5f}, {}};
  glow->color = {1, 1, 1, 0.5f};
  indicator->SetActive(false);
  look->invulnerabilityGlow = indicator;

  // A bot's tint colours the body and the hands of the dressed layers, and
  // the first body's legs.
  look->tintedParts = {dress->body, dress->extrabody[1], dress->extrabody[2]};
  if (!look->legs.empty())
    if (platform::Animator* a = look->legs.front().Get())
      look->tintedParts.emplace_back(a->gameObject().GetComponent<platform::SpriteRenderer>());
}

}  // namespace

void RegisterCharacterDresser(platform::World& world, const std::string& name) {
  platform::Context& ctx = world.context();
  LooksListener::Ensure(ctx);
  // The pointer aims through the main camera.
  ctx.Get<PointerToWorld>().convert = [&world](platform::Vec2 screen) -> std::optional<platform::Vec2> {
    platform::Camera* cam = platform::Camera::main(world);
    if (!cam) return std::nullopt;
    const platform::Vec3 at = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return platform::Vec2{at.x, at.y};
  };
  if (!world.HasBlueprint(kSpawnFlashBlueprint))
    world.RegisterBlueprint(kSpawnFlashBlueprint, [](platform::World& w) {
      GameObject* o = w.CreateObject("Effect:Spawn");
      auto* r = o->AddComponent<platform::SpriteRenderer>();
      r->sprite = platform::Sprite{ContentSprites::Of(w.context()).File("effects/spawn_0"), 100, {0.5f, 0.5f}, {}};
      r->sortingOrder = 12;
      auto* end = o->AddComponent<AutoDestroy>();
      end->disableOnly = false;
      end->delay = kSpawnFlashSeconds;
      return o;
    });
  if (!ctx.Get<DressedBlueprints>().names.insert(name).second) return;
  world.AddDresser(name, DressCharacter);
}

}  // namespace Morvet
