#pragma once
// The drawn parts of one character, put on its object by the character
// dresser: one animated legs layer per body of its PlayerController (same
// order), the hat points, the invulnerability glow, the parts a bot's tint
// colours and the character's sound source. The looks listener hands it what
// the simulation's character events tell; it keeps the last motion so a body
// shown later starts in step.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "sim/character/CharacterEvents.h"

namespace platform {
class Animator;
class AudioSource;
class SpriteRenderer;
}  // namespace platform

namespace Morvet {

class PlayerController;

class CharacterLook : public platform::Component {
 public:
  std::vector<platform::Ref<platform::Animator>> legs;  // by body; its object is shown or hidden
  std::vector<platform::Ref<platform::GameObject>> hatPoints;
  platform::Ref<platform::GameObject> invulnerabilityGlow;
  std::vector<platform::Ref<platform::SpriteRenderer>> tintedParts;
  platform::Ref<platform::AudioSource> audio;

  // Shows body `index` alone (none for an index outside the bodies).
  void ShowBody(int index);
  // Drives the shown legs' animation: "Moving", "Dead", "Falling" and the pace.
  void Move(const CharacterMotion& motion);
  void ShowInvulnerability(bool on);
  void Tint(platform::Color color);

  // The legs of the body shown; nullptr before one is.
  platform::Animator* shownLegs() const;

 private:
  void Animate(platform::Animator& animator) const;

  int shown_ = -1;
  CharacterMotion motion_;
};

// The look on `pc`'s object, or nullptr when the view did not dress it.
CharacterLook* CharacterLookOf(const PlayerController& pc);

}  // namespace Morvet
