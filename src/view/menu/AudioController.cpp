#include "view/menu/AudioController.h"

#include <map>
#include <string>

#include "content/ContentSounds.h"
#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/prefs/PrefStore.h"

namespace Morvet {

using platform::AudioSource;

namespace {

// Uses unscaled time, so a fade also runs while game time is slowed or paused. A step from 0 to
// 0.5 over 2 s stands at 0.25 after 1 s, and the clamp makes the last step land on the target even
// when a frame overshoots. A duration of 0 skips the loop and leaves the volume alone.
platform::Routine FadeRoutine(AudioController& self, platform::Ref<AudioSource> source, float startVolume,
                              float duration, float targetVolume) {
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += self.time().unscaledDeltaTime;
    // Looked up again after every wait, because the source may have gone between two frames; the
    // fade then simply ends.
    AudioSource* s = source.Get();
    if (!s) co_return;
    s->volume = platform::math::Lerp(startVolume, targetVolume, platform::math::Clamp01(elapsed / duration));
    co_await platform::NextFrame{};
  }
}

}  // namespace

void AudioController::LoadSettings() {
  if (AudioSource* m = musicAus.Get()) m->volume = DataCarrier::Of(context()).MusicVolume;
}

void AudioController::PlaySound(const Clip& clip, AudioSource* source) {
  if (!source) source = sfxAus.Get();
  if (!clip || !source) return;
  source->PlayOneShot(clip, sfxVolume);
}

void AudioController::PlaySound(const std::vector<Clip>& clips, AudioSource* source) {
  if (!source) source = sfxAus.Get();
  if (clips.empty() || !source) return;
  const int i = context().presentationRandom().RangeExclusive(0, static_cast<int>(clips.size()));
  if (const Clip& clip = clips[static_cast<std::size_t>(i)]) source->PlayOneShot(clip, sfxVolume);
}

void AudioController::PlayMusic(const std::vector<Clip>& clips, bool loop) {
  AudioSource* m = musicAus.Get();
  if (!m || clips.empty()) return;
  const int i = context().presentationRandom().RangeExclusive(0, static_cast<int>(clips.size()));
  m->clip = clips[static_cast<std::size_t>(i)];
  m->loop = loop;
  m->volume = musicVolume;
  m->Play();
}

void AudioController::PlayMusic(const Clip& clip, bool canLoop) {
  AudioSource* m = musicAus.Get();
  if (!m || !clip) return;
  m->clip = clip;
  m->loop = canLoop;
  m->volume = DataCarrier::Of(context()).MusicVolume;
  m->Play();
}

void AudioController::SetMusicVolume(float vol) {
  if (AudioSource* m = musicAus.Get()) m->volume = vol;
  DataCarrier& carried = DataCarrier::Of(context());
  carried.MusicVolume = vol;
  carried.SaveData();
  platform::log::Debug("SAVED + ", context().Get<platform::PrefStore>().GetFloat(PreferenceKeys::MusicVolume, 0.0f));
}

void AudioController::SetAuxVolume(float vol) {
  DataCarrier& carried = DataCarrier::Of(context());
  carried.SfxVolume = vol;
  carried.SaveData();
}

// Needs both sources and changes neither if one is absent. Turning on restores the volumes only;
// music stopped by turning off stays stopped until it is started again.
void AudioController::EnableAudio(bool isOn) {
  AudioSource* m = musicAus.Get();
  AudioSource* s = sfxAus.Get();
  if (!m || !s) return;
  m->volume = isOn ? musicVolume : 0;
  s->volume = isOn ? sfxVolume : 0;
  if (!isOn) m->Stop();
}

// Only the immediate way calls Stop. The slow way lowers the volume to 0 and leaves the source
// playing silently.
void AudioController::StopPlayMusic(bool immediately) {
  AudioSource* m = musicAus.Get();
  if (!m) return;
  if (immediately) {
    m->Stop();
    return;
  }
  // From what is playing now (a fade-in may still be under way), not from a
  // stored volume: the music neither cuts nor jumps before it fades.
  if (m->volume > 0) Fade(m->volume, 0.3f, 0, m);
}

void AudioController::PlayBackgroundMusic() {
  // An index past the end gives a null clip, which PlayMusic ignores, so a short or empty list is
  // no error here.
  auto track = [this](std::size_t i) { return i < backgrounds.size() ? backgrounds[i] : nullptr; };
  if (state == 0) PlayMusic(track(0), true);
  else if (state == 1) PlayMusic(track(1), true);
  // PlayMusic has just set the carried volume; this takes the source from 0 up to that same value.
  Fade(0, 2, DataCarrier::Of(context()).MusicVolume);
}

void AudioController::Fade(float startVolume, float duration, float targetVolume, AudioSource* source) {
  if (!source) source = musicAus.Get();
  if (!source) return;
  // A new fade of a source replaces the one still running on it.
  for (auto it = fades_.begin(); it != fades_.end();)
    if (!it->first || it->first.Get() == source) {
      // Two routines on one source would both write its volume each frame. Entries whose source is
      // gone are dropped here too, which keeps the list from growing.
      StopRoutine(it->second);
      // erase returns the element after the removed one, so only the other branch advances the
      // iterator.
      it = fades_.erase(it);
    } else {
      ++it;
    }
  fades_.emplace_back(source, StartRoutine(FadeRoutine(*this, source, startVolume, duration, targetVolume)));
}

void LoadMenuClips(platform::Context& ctx, AudioController& audio) {
  const ContentSounds& m = ContentSounds::Of(ctx);
  if (!m.loaded()) {
    platform::log::Error("AudioController: no menu sounds (sounds/manifest.json missing or empty)");
    return;
  }
  audio.attack = m.Role("menu_attack");
  audio.hit = m.Role("menu_hit");
  audio.smokePuff = m.Role("menu_smoke_puff");
  audio.coinPickup = m.Role("menu_coin_pickup");
  audio.supportItemTrigger = m.Role("menu_support_item");
  audio.buySuccess = m.Role("menu_buy_success");
  audio.victory = m.Role("menu_victory");
  audio.lose = m.Role("menu_lose");
  audio.popup = m.Role("menu_popup");
  audio.play = m.Role("menu_play");
  audio.close = m.Role("menu_close");
  audio.dailygift = m.Role("menu_daily_gift");
  // Emptied first so that a second load replaces the tracks instead of appending them. The order
  // of the names decides which track states 0 and 1 play.
  audio.backgrounds.clear();
  for (const std::string& name : m.RoleNames("music_backgrounds")) audio.backgrounds.push_back(m.Clip(name));
}

platform::AudioClipPtr MenuClickClip(platform::Context& ctx) { return ContentSounds::Of(ctx).Role("menu_click"); }

}  // namespace Morvet
