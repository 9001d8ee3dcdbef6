#include "view/character/CharacterPresentation.h"

#include "content/ContentSounds.h"
#include "content/ContentSprites.h"
#include "persistence/DataCarrier.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/PlayerController.h"
#include "view/camera/CameraController.h"
#include "view/character/CharacterLook.h"
#include "view/dressing/CosmeticsManager.h"
#include "view/effects/DamagePopup.h"
#include "view/effects/EffectPlayer.h"
#include "view/effects/EmotePopup.h"

namespace Morvet {

void DressBody(PlayerController& pc) {
  CosmeticsManager* dress = pc.GetComponent<CosmeticsManager>();
  const CharacterLook* look = CharacterLookOf(pc);
  const int index = pc.curCharacterID;
  if (!dress || index < 0 || index >= static_cast<int>(pc.characters.size()) || !pc.characters[index].data) return;
  platform::Animator* legs =
      look && index < static_cast<int>(look->legs.size()) ? look->legs[static_cast<std::size_t>(index)].Get() : nullptr;
  dress->UseCharacter(pc.characters[index].data->name, ContentSprites::Of(pc.context()),
                      legs ? legs->gameObject().GetComponent<platform::SpriteRenderer>() : nullptr);
}

void CharacterPresentation::PlayOn(PlayerController& pc, const std::vector<platform::AudioClipPtr>& clips,
                                   float volumeScale) {
  const CharacterLook* look = CharacterLookOf(pc);
  platform::AudioSource* source = look ? look->audio.Get() : nullptr;
  if (!source || clips.empty()) return;
  const int pick = context().presentationRandom().RangeExclusive(0, static_cast<int>(clips.size()));
  source->PlayOneShot(clips[static_cast<std::size_t>(pick)], volumeScale);
}

std::vector<platform::AudioClipPtr> CharacterPresentation::Clips(const std::vector<std::string>& names) {
  const ContentSounds& sounds = ContentSounds::Of(context());
  std::vector<platform::AudioClipPtr> clips;
  for (const std::string& name : names) clips.push_back(sounds.Clip(name));
  return clips;
}

void CharacterPresentation::Awake() {
  const ContentSounds& sounds = ContentSounds::Of(context());
  for (const std::string& name : sounds.RoleNames("character_hurt")) {
    auto group = sounds.Group(name);
    hurtSounds_.insert(hurtSounds_.end(), group.begin(), group.end());
  }
  if (auto clip = sounds.Role("grenade_throw")) throwSounds_.push_back(std::move(clip));
  CharacterEvents& events = CharacterEvents::Of(context());
  bodyShown_ = events.bodyShown.Add([](PlayerController* pc) { DressBody(*pc); });
  started_ = events.started.Add([](PlayerController* pc) {
    if (CosmeticsManager* dress = pc->GetComponent<CosmeticsManager>(); dress && pc->playerInstance)
      dress->Refresh(pc->playerInstance->cosmeticItems);
    SpawnEmotePopup(*pc);
  });
  local_ = events.localCharacterChanged.Add([this](PlayerController* pc) {
    for (CameraController* cam : world().FindObjectsOfType<CameraController>()) cam->target = pc;
  });
  emote_ = events.emote.Add([](const CharacterEmote& e) {
    if (EmotePopup* bubble = EmotePopupOf(*e.character); bubble && bubble->isReady()) bubble->Show(e.emote);
  });
  hurt_ = events.hurt.Add([this](const CharacterHurt& e) {
    if (EffectPlayer* fx = effects.Get(); fx && damagePopups)
      if (platform::GameObject* popup = fx->Show("DamagePopup", e.at))
        if (auto* number = popup->GetComponent<DamagePopup>()) number->Set(e.damage);
    PlayOn(*e.character, hurtSounds_);
  });
  thrown_ = events.grenadeThrown.Add([this](PlayerController* pc) { PlayOn(*pc, throwSounds_); });
  // Jumps and landings are scaled by the effects volume once more, as the
  // footsteps are.
  jumped_ = events.jumped.Add([this](PlayerController* pc) {
    if (const CharacterData* data = pc->characterData())
      PlayOn(*pc, Clips(data->jumpSFX), DataCarrier::Of(context()).SfxVolume);
  });
  landed_ = events.landed.Add([this](PlayerController* pc) {
    if (EffectPlayer* fx = effects.Get()) fx->Show("LandDust", pc->transform().position());
    if (const CharacterData* data = pc->characterData())
      PlayOn(*pc, Clips(data->landingsSFX), DataCarrier::Of(context()).SfxVolume);
  });
}

// Several handlers captured this component, so they must be gone before it is; otherwise the next
// event would call into a destroyed object.
void CharacterPresentation::OnDestroy() {
  CharacterEvents& events = CharacterEvents::Of(context());
  events.started.Remove(started_);
  events.bodyShown.Remove(bodyShown_);
  events.hurt.Remove(hurt_);
  events.emote.Remove(emote_);
  events.grenadeThrown.Remove(thrown_);
  events.jumped.Remove(jumped_);
  events.landed.Remove(landed_);
  events.localCharacterChanged.Remove(local_);
}

}  // namespace Morvet
