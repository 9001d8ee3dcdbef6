#pragma once
// Presents the match's characters on this client: dresses each character
// when it starts and when its body changes, gives it its emote bubble, shows
// emotes, puts damage numbers over hits and dust under landings, plays the
// hurt, grenade-throw, jump and landing sounds and points the cameras at the
// local player's character. It listens to the
// simulation's character events from its scene's start to its end; the match
// scene puts one on the match manager's object.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Morvet {

class EffectPlayer;
class PlayerController;

// The dressing takes the shown character's own body, hands and legs (also
// used by the menu's preview).
void DressBody(PlayerController& pc);

class CharacterPresentation : public platform::Component {
 public:
  platform::Ref<EffectPlayer> effects;  // shows the damage numbers and the dust
  bool damagePopups = true;             // damage numbers over hits

  void Awake() override;
  void OnDestroy() override;

 private:
  // One of `clips` at random on the character's own sound source (the HUD
  // sets that source's volume and mute).
  void PlayOn(PlayerController& pc, const std::vector<platform::AudioClipPtr>& clips, float volumeScale = 1);
  // The clips of sound names of the character data.
  std::vector<platform::AudioClipPtr> Clips(const std::vector<std::string>& names);

  std::vector<platform::AudioClipPtr> hurtSounds_, throwSounds_;
  platform::ListenerId started_ = 0, bodyShown_ = 0, hurt_ = 0, emote_ = 0, local_ = 0, thrown_ = 0, jumped_ = 0,
                       landed_ = 0;
};

}  // namespace Morvet
