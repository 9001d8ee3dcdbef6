#pragma once
// The client's hearing: master volume and pause for every audio source
// (a per-client service, the counterpart of a global listener).
#include "platform/core/Math.h"

namespace platform {

class AudioListener {
 public:
  // Master volume, 0..1 (values outside are clamped).
  void SetVolume(float v) { volume_ = math::Clamp01(v); }
  float volume() const { return volume_; }
  // While paused, sources keep their state but their time does not advance.
  bool paused = false;

 private:
  float volume_ = 1;
};

}  // namespace platform
