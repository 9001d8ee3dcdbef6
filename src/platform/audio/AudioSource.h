#pragma once
// A sound player on a game object. It keeps the playback state as data
// (clip, time, one-shots in flight) for the audio backend to play:
// the backend starts a sound when it sees a new `playId` or one-shot id,
// and stops it when it disappears.
//
// Time runs in real seconds times pitch. With a known clip length a
// non-looping sound ends by itself; with an unknown length it plays until
// stopped (the backend may call NotifyFinished). Disabling the source stops
// it; with playOnAwake it starts each time it is enabled.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace platform {

class AudioSource : public Component {
 public:
  struct OneShot {
    std::uint64_t id;
    AudioClipPtr clip;
    float volumeScale;
    float time = 0;
  };

  AudioClipPtr clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate; also scales how fast time runs
  bool mute = false;
  bool loop = false;
  bool playOnAwake = false;

  // Starts the clip from the beginning (restarts it when playing).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays a clip once over whatever plays, at volume x volumeScale; does not
  // change `clip` or the main playback. A null clip is logged and ignored.
  // A one-shot of unknown length stays listed for two frames (long enough
  // for the backend to start it).
  void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1);
  // The backend reports that the main sound ended on its own.
  void NotifyFinished();

  // Playing the main clip (not paused, not stopped).
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  // Seconds into the main clip (wraps when looping).
  float playbackTime() const { return time_; }
  void SetPlaybackTime(float seconds);
  // Changes with every Play, so the backend can tell a restart from a resume.
  std::uint64_t playId() const { return playId_; }
  const std::vector<OneShot>& oneShots() const { return oneShots_; }
  // Volume the backend applies: volume x master volume, 0 when muted.
  float effectiveVolume() const;

  // Advances playback by real seconds (what Update does each frame).
  void Advance(float realSeconds);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
  std::uint64_t playId_ = 0;
  std::uint64_t nextOneShot_ = 0;
  std::vector<OneShot> oneShots_;
};

}  // namespace platform
