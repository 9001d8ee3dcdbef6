#pragma once
// Plays the audio sources of a world through SDL_mixer: each source's main
// clip and its one-shots on mixer channels, started when a new play id or
// one-shot id shows up and stopped when it goes away (a one-shot of unknown
// length plays out). Volume (with the listener's master volume and mute)
// follows the source every frame, so fades written by the game are heard;
// pause follows the source and the listener. Pitch resamples the clip when
// it starts (16-bit output only). A main sound that ends on its own is
// reported back with NotifyFinished. Clips load by resource path, once.
// Without an audio device the object stays closed and does nothing.
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class AudioListener;
class AudioSource;
class Resources;
class World;

class SdlAudio {
 public:
  // `open`: the mixer's device was opened by the caller.
  SdlAudio(const Resources& resources, bool open);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const { return open_; }
  void Update(World& world, const AudioListener& listener);
  // Mixer channels playing now.
  int playingChannels() const;

 private:
  struct Voice {
    Ref<AudioSource> source;
    int channel = -1;
    std::uint64_t token = 0;  // which start of the channel this is
    std::uint64_t playId = 0;
    std::uint64_t shotId = 0;
    bool oneShot = false;
    bool knownLength = false;
    bool seen = false;  // still listed this frame
  };
  Mix_Chunk* Chunk(const std::string& path, float pitch);
  bool Alive(const Voice& v) const;
  void Halt(const Voice& v);
  bool Start(Voice& v, const std::string& path, float pitch, bool loop, float volume);

  const Resources& resources_;
  bool open_;
  std::vector<Voice> voices_;
  std::vector<std::uint64_t> channelTokens_;
  std::uint64_t nextToken_ = 1;
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace platform
