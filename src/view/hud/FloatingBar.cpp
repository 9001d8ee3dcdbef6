#include "view/hud/FloatingBar.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Weapon.h"
#include "sim/match/GameManager.h"

namespace Morvet {

void FloatingBar::Start() {
  PlayerController* pc = owner.Get();
  if (!pc) return;
  const bool ours = pc->isPlayerOurs();
  if (platform::Text* name = playerNameText.Get()) {
    name->text = pc->playerInstance ? pc->playerInstance->playerName : std::string();
    name->color = ours ? nameTextColorOwner : platform::Color::White();
  }
  GameManager* g = gm.Get();
  if (!ours && !(g && g->showEnemyHealth))
    if (platform::GameObject* hp = hpBarObj.Get()) world().Destroy(hp);
}

void FloatingBar::Update() {
  PlayerController* pc = owner.Get();
  if (!pc || pc->isDead) {
    world().Destroy(&gameObject());
    return;
  }
  if (platform::Image* fill = hpFill.Get()) {
    const CharacterData* data = pc->characterData();
    fill->SetFillAmount(data ? static_cast<float>(pc->health) / static_cast<float>(data->maxHealth) : 0.0f);
  }
  if (platform::GameObject* shieldBar = shieldBarObj.Get(); shieldBar && shieldBar->activeSelf() != (pc->shield > 0))
    shieldBar->SetActive(pc->shield > 0);
  if (platform::Image* fill = shieldFill.Get())
    fill->SetFillAmount(static_cast<float>(pc->shield) / static_cast<float>(pc->maxShield));
  if (const Weapon* w = pc->curWeapon.Get())
    if (platform::Slider* gauge = rateOfFireIndicator.Get()) {
      const bool show = w->curFR < 1 && w->curAmmo >= 1 && pc->isPlayerOurs();
      if (gauge->gameObject().activeSelf() != show) gauge->gameObject().SetActive(show);
      gauge->SetValueWithoutNotify(w->curFR);
    }
}

void FloatingBar::LateUpdate() {
  PlayerController* pc = owner.Get();
  platform::Camera* cam = platform::Camera::main(world());
  auto* rect = GetComponent<platform::RectTransform>();
  if (!pc || !cam || !rect) return;
  const platform::Vec3 at = pc->transform().position() + platform::Vec3{0, yOffset, 0};
  const platform::Vec3 screen = cam->WorldToScreenPoint(at);
  rect->SetScreenPosition({screen.x, screen.y});
}

}  // namespace Morvet
