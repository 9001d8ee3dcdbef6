/*
 * Keeps the playback state of one main clip and a list of overlapping one-shots. Update feeds
 * unscaled frame time to Advance, which moves both forward and ends what has run out. Play, Stop
 * and Pause only change the flags, time and id that the accessors expose.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"

namespace platform {

void AudioSource::Play() {
  if (!clip) {
    log::Debug("(AudioSource) Play without a clip on ", gameObject().name);
    playing_ = false;
    return;
  }
  playing_ = true;
  paused_ = false;
  time_ = 0;
  ++playId_;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::NotifyFinished() {
  if (!loop) Stop();
}

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
  if (!oneShot) {
    log::Error("(AudioSource) PlayOneShot without a clip on ", gameObject().name);
    return;
  }
  oneShots_.push_back(OneShot{++nextOneShot_, std::move(oneShot), std::max(0.0f, volumeScale)});
}

void AudioSource::SetPlaybackTime(float seconds) {
  float len = clip ? clip->length : 0;
  time_ = std::max(0.0f, seconds);
  // The upper limit applies only when the length is known.
  if (len > 0) time_ = std::min(time_, len);
}

float AudioSource::effectiveVolume() const {
  if (mute) return 0;
  return math::Clamp01(volume) * context().Get<AudioListener>().volume();
}

void AudioSource::Advance(float realSeconds) {
  // Negative pitch counts as 0, so time stands still instead of running backwards.
  float dt = std::max(0.0f, realSeconds * std::max(0.0f, pitch));
  std::erase_if(oneShots_, [&](OneShot& s) {
    // With an unknown length, the first Advance sees time 0 and keeps the entry; the next one that
    // finds time above 0 removes it.
    bool seenAFrame = s.time > 0;
    s.time += dt;
    float len = s.clip->length;
    return len > 0 ? s.time >= len : seenAFrame;
  });
  // One-shots were advanced above, so pausing or stopping the main clip does not hold them.
  if (!playing_ || paused_) return;
  time_ += dt;
  float len = clip ? clip->length : 0;
  if (len <= 0) return;
  if (loop) {
    // The remainder keeps the overshoot: 4.5 s into a 2 s loop continues at 0.5 s.
    time_ = std::fmod(time_, len);
  } else if (time_ >= len) {
    Stop();
  }
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
  oneShots_.clear();
}

void AudioSource::Update() {
  if (context().Get<AudioListener>().paused) return;
  Advance(Component::time().unscaledDeltaTime);
}

}  // namespace platform
