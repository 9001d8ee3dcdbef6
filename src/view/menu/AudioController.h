#pragma once
// The menu's sound: one music source and one effects source. Plays the
// background music with a fade-in, fades it out when a match search starts,
// plays one-shot effects and writes volume changes to the carried settings.
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class AudioSource;
class Context;
}  // namespace platform

namespace Morvet {

class AudioController : public platform::Component {
 public:
  using Clip = platform::AudioClipPtr;
  using Source = platform::Ref<platform::AudioSource>;

  float musicVolume = 0.3f;  // used when random music starts and when audio is re-enabled
  float sfxVolume = 1.0f;    // one-shot effects
  Source musicAus;
  Source sfxAus;
  int state = 0;  // background track: 0 or 1
  Clip attack, hit, smokePuff, coinPickup, supportItemTrigger, buySuccess, victory, lose, popup, play, close, dailygift;
  std::vector<Clip> backgrounds;

  // Music source volume = the carried music volume.
  void LoadSettings();
  // Plays a clip once at sfxVolume on `source` (the effects source when null).
  void PlaySound(const Clip& clip, platform::AudioSource* source = nullptr);
  // Plays one clip of `clips`, drawn at random.
  void PlaySound(const std::vector<Clip>& clips, platform::AudioSource* source = nullptr);
  // Starts a random clip of `clips` at musicVolume.
  void PlayMusic(const std::vector<Clip>& clips, bool loop);
  // Starts `clip` at the carried music volume.
  void PlayMusic(const Clip& clip, bool canLoop);
  // Sets and saves the music volume.
  void SetMusicVolume(float vol);
  // Saves the effects volume.
  void SetAuxVolume(float vol);
  // Both sources at their volumes (on) or silent, music stopped (off).
  void EnableAudio(bool isOn);
  // Stops the music, or fades it out over 0.3 s when it is audible.
  void StopPlayMusic(bool immediately);
  // Starts the track of `state` and fades it in over 2 s.
  void PlayBackgroundMusic();
  // Moves a source's volume linearly from startVolume to targetVolume over
  // `duration` real seconds, one step per frame (the music source when null).
  // A later fade of the same source replaces an earlier one still running.
  void Fade(float startVolume, float duration, float targetVolume, platform::AudioSource* source = nullptr);

 private:
  std::vector<std::pair<Source, platform::RoutineId>> fades_;
};

// The menu's clips from the content's sound manifest (roles "menu_*" and
// "music_backgrounds"); a missing manifest leaves them unset (logged).
void LoadMenuClips(platform::Context& ctx, AudioController& audio);
// The UI click of the menu's buttons (role "menu_click"); null when missing.
platform::AudioClipPtr MenuClickClip(platform::Context& ctx);

}  // namespace Morvet
