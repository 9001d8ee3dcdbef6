#include "view/character/CharacterPresentation.h"

#include "content/ContentSprites.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/match/GameManager.h"
#include "view/camera/CameraController.h"
#include "view/dressing/CosmeticsManager.h"
#include "view/effects/DamagePopup.h"
#include "view/effects/EmotePopup.h"

namespace Morvet {

void DressBody(PlayerController& pc) {
  CosmeticsManager* dress = pc.GetComponent<CosmeticsManager>();
  const int index = pc.curCharacterID;
  if (!dress || index < 0 || index >= static_cast<int>(pc.characters.size()) || !pc.characters[index].data) return;
  platform::Animator* legs = pc.characters[index].animator.Get();
  dress->UseCharacter(pc.characters[index].data->name, ContentSprites::Of(pc.context()),
                      legs ? legs->gameObject().GetComponent<platform::SpriteRenderer>() : nullptr);
}

void CharacterPresentation::Awake() {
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
    GameManager* g = gm.Get();
    if (!g || !g->damagePopups) return;
    if (ObjectPooler* pooler = g->pooler.Get())
      if (platform::GameObject* popup = pooler->Spawn("DamagePopup", e.at))
        if (auto* number = popup->GetComponent<DamagePopup>()) number->Set(e.damage);
  });
}

void CharacterPresentation::OnDestroy() {
  CharacterEvents& events = CharacterEvents::Of(context());
  events.started.Remove(started_);
  events.bodyShown.Remove(bodyShown_);
  events.hurt.Remove(hurt_);
  events.emote.Remove(emote_);
  events.localCharacterChanged.Remove(local_);
}

}  // namespace Morvet
