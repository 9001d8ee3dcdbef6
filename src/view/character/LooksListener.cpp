#include "view/character/LooksListener.h"

#include <string>

#include "content/ContentSounds.h"
#include "persistence/DataCarrier.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/JumpPad.h"
#include "sim/character/PlayerController.h"
#include "sim/character/Portal.h"
#include "sim/room/ParticipantLooks.h"
#include "view/character/CharacterLook.h"
#include "view/dressing/CosmeticsManager.h"
#include "view/effects/EffectPlayer.h"

namespace Morvet {

namespace {

constexpr const char* kPortalEnterBurst = "PortalEnter";
constexpr const char* kPortalExitBurst = "PortalExit";

// The effect `name` at the portal's exit point, shown by the match's effects.
void Burst(platform::Context& ctx, const std::string& name, const Portal& portal) {
  if (EffectPlayer* effects = ctx.world().FindObjectOfType<EffectPlayer>())
    effects->Show(name, portal.transform().position() + portal.exitPoint);
}

}  // namespace

LooksListener::LooksListener(platform::Context& ctx) : ctx_(ctx) {
  CharacterEvents& events = CharacterEvents::Of(ctx);
  bodyShown_ = events.bodyShown.Add([](PlayerController* pc) {
    if (CharacterLook* look = CharacterLookOf(*pc)) look->ShowBody(pc->curCharacterID);
  });
  motion_ = events.motion.Add([](const CharacterMotion& m) {
    if (CharacterLook* look = CharacterLookOf(*m.character)) look->Move(m);
  });
  invulnerable_ = events.invulnerabilityStarted.Add([](PlayerController* pc) {
    if (CharacterLook* look = CharacterLookOf(*pc)) look->ShowInvulnerability(true);
  });
  vulnerable_ = events.invulnerabilityEnded.Add([](PlayerController* pc) {
    if (CharacterLook* look = CharacterLookOf(*pc)) look->ShowInvulnerability(false);
  });
  tinted_ = events.tinted.Add([](const CharacterTint& t) {
    CharacterLook* look = CharacterLookOf(*t.character);
    if (!look) return;
    // A look without a picked body colour wears its character's own.
    const CosmeticsManager* dress = t.character->GetComponent<CosmeticsManager>();
    look->Tint(IsOwnBodyColour(t.color) ? (dress ? dress->ownBodyColour() : platform::Color::White()) : t.color);
  });
  started_ = events.started.Add([](PlayerController* pc) {
    platform::World& world = pc->world();
    if (CharacterLookOf(*pc) && world.HasBlueprint(kSpawnFlashBlueprint))
      world.Instantiate(kSpawnFlashBlueprint, pc->transform().position(), 0, &pc->transform());
  });
  jumpPad_ = events.jumpPadLaunched.Add([&ctx](JumpPad* pad) {
    platform::AudioSource* source = pad->GetComponent<platform::AudioSource>();
    platform::AudioClipPtr launch = ContentSounds::Of(ctx).Role("jump_pad_launch");
    if (!source || !launch) return;
    source->volume = DataCarrier::Of(ctx).SfxVolume;
    source->clip = launch;
    source->Play();
  });
  portalEntered_ = events.portalEntered.Add([&ctx](Portal* p) { Burst(ctx, kPortalEnterBurst, *p); });
  portalArrived_ = events.portalArrived.Add([&ctx](Portal* p) { Burst(ctx, kPortalExitBurst, *p); });
}

LooksListener::~LooksListener() {
  // The events were made before this listener, so they go after it.
  CharacterEvents* found = ctx_.Find<CharacterEvents>();
  if (!found) return;
  CharacterEvents& events = *found;
  events.bodyShown.Remove(bodyShown_);
  events.motion.Remove(motion_);
  events.invulnerabilityStarted.Remove(invulnerable_);
  events.invulnerabilityEnded.Remove(vulnerable_);
  events.tinted.Remove(tinted_);
  events.started.Remove(started_);
  events.jumpPadLaunched.Remove(jumpPad_);
  events.portalEntered.Remove(portalEntered_);
  events.portalArrived.Remove(portalArrived_);
}

void LooksListener::Ensure(platform::Context& ctx) { ctx.Get<LooksListener>(); }

}  // namespace Morvet
