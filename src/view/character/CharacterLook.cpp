#include "view/character/CharacterLook.h"

#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/character/PlayerController.h"

namespace Morvet {

void CharacterLook::ShowBody(int index) {
  shown_ = index;
  for (int i = 0; i < static_cast<int>(legs.size()); ++i)
    if (platform::Animator* a = legs[static_cast<std::size_t>(i)].Get()) a->gameObject().SetActive(i == index);
  if (platform::Animator* a = shownLegs()) Animate(*a);
}

void CharacterLook::Move(const CharacterMotion& motion) {
  motion_ = motion;
  if (platform::Animator* a = shownLegs()) Animate(*a);
}

void CharacterLook::Animate(platform::Animator& animator) const {
  animator.SetBool("Moving", motion_.moving);
  animator.SetBool("Dead", motion_.dead);
  animator.SetBool("Falling", motion_.falling);
  animator.speed = motion_.pace;
}

void CharacterLook::ShowInvulnerability(bool on) {
  if (platform::GameObject* glow = invulnerabilityGlow.Get()) glow->SetActive(on);
}

void CharacterLook::Tint(platform::Color color) {
  for (auto& part : tintedParts)
    if (platform::SpriteRenderer* r = part.Get()) r->color = color;
}

platform::Animator* CharacterLook::shownLegs() const {
  if (shown_ < 0 || shown_ >= static_cast<int>(legs.size())) return nullptr;
  return legs[static_cast<std::size_t>(shown_)].Get();
}

CharacterLook* CharacterLookOf(const PlayerController& pc) { return pc.GetComponent<CharacterLook>(); }

}  // namespace Morvet
