/*
 * Keeps a list of voices in step with the audio sources of a world, once per Update. Each pass
 * clears the seen marks, finds or creates a voice for every sound still listed, then drops the
 * unmarked ones. A voice holds a mixer channel together with a token, because the mixer hands a
 * finished channel to the next sound. Chunks are cached by path and pitch and stay loaded until
 * the destructor.
 */
#include "platform/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace platform {
namespace {

constexpr int kChannels = 32;

int MixVolume(float v) { return static_cast<int>(std::lround(math::Clamp01(v) * MIX_MAX_VOLUME)); }

// A copy of a 16-bit chunk played `pitch` times faster (linear interpolation).
Mix_Chunk* Resample(const Mix_Chunk* in, float pitch, int channels) {
  const auto* src = reinterpret_cast<const Sint16*>(in->abuf);
  std::size_t frames = in->alen / (sizeof(Sint16) * static_cast<std::size_t>(channels));
  // Pitch 2 turns 1000 frames into 500, pitch 0.5 into 2000.
  auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) / pitch);
  // Interpolation needs two neighbouring frames.
  if (frames < 2 || outFrames < 1) return nullptr;
  std::size_t bytes = outFrames * static_cast<std::size_t>(channels) * sizeof(Sint16);
  auto* buf = static_cast<Sint16*>(SDL_malloc(bytes));
  if (!buf) return nullptr;
  for (std::size_t f = 0; f < outFrames; ++f) {
    double pos = static_cast<double>(f) * pitch;
    // Held at the last pair so that i + 1 stays in range. With 4 frames at pitch 0.5, output frame
    // 7 sits at 3.5: i becomes 2 and t is capped at 1, which repeats the last frame.
    auto i = std::min(static_cast<std::size_t>(pos), frames - 2);
    double t = std::min(1.0, pos - static_cast<double>(i));
    for (int c = 0; c < channels; ++c) {
      double a = src[i * channels + c], b = src[(i + 1) * channels + c];
      // Halfway between samples 100 and 200 gives 150; channels are interleaved, so each is
      // blended with its own neighbour.
      buf[f * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
    }
  }
  auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  if (!chunk) {
    SDL_free(buf);
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees the buffer too
  chunk->abuf = reinterpret_cast<Uint8*>(buf);
  chunk->alen = static_cast<Uint32>(bytes);
  chunk->volume = MIX_MAX_VOLUME;
  return chunk;
}

}  // namespace

SdlAudio::SdlAudio(const Resources& resources, bool open) : resources_(resources), open_(open) {
  // Sized by the number of channels the mixer reports. Token 0 means never started, as real tokens
  // begin at 1.
  if (open_) channelTokens_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kChannels)), 0);
}

SdlAudio::~SdlAudio() {
  // Channels must stop before the chunks they read from are freed.
  if (open_) Mix_HaltChannel(-1);
  for (auto& [k, c] : chunks_)
    if (c) Mix_FreeChunk(c);
}

int SdlAudio::playingChannels() const { return open_ ? Mix_Playing(-1) : 0; }

Mix_Chunk* SdlAudio::Chunk(const std::string& path, float pitch) {
  // Pitches are kept in steps of 1%, so a handful of copies serve a clip.
  float rounded = std::round(std::clamp(pitch, 0.25f, 4.0f) * 100) / 100;
  // Pitch 1.504 is rounded to 1.5 and stored as path@150; normal pitch uses the bare path.
  std::string key = rounded == 1 ? path : path + '@' + std::to_string(static_cast<int>(rounded * 100));
  // Failed loads are cached as null too, so a missing sound is looked up and logged once, not on
  // every start.
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  if (rounded == 1) {
    if (auto file = resources_.Resolve(path)) {
      chunk = Mix_LoadWAV(file->string().c_str());
      if (!chunk) log::Warn("sdl: cannot read sound \"", file->string(), "\": ", Mix_GetError());
    } else {
      log::Warn("sdl: no sound at \"", path, "\"");
    }
  } else if (Mix_Chunk* base = Chunk(path, 1)) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The base is returned without storing it under the pitched key: held under two keys, it would
    // be freed twice by the destructor.
    if (!Mix_QuerySpec(&freq, &format, &channels) || format != AUDIO_S16SYS) return base;  // own pitch
    chunk = Resample(base, rounded, channels);
  }
  chunks_[key] = chunk;
  return chunk;
}

bool SdlAudio::Alive(const Voice& v) const {
  // The channel test comes first, since -1 is no index and would ask the mixer about all channels.
  // If this voice got token 7 on channel 3 and a later sound got token 12 there, the voice is no
  // longer alive. A paused channel still counts as playing.
  return v.channel >= 0 && channelTokens_[static_cast<std::size_t>(v.channel)] == v.token && Mix_Playing(v.channel);
}

void SdlAudio::Halt(const Voice& v) {
  // Without the check, a voice that has ended could cut off the sound now using its old channel.
  if (Alive(v)) Mix_HaltChannel(v.channel);
}

bool SdlAudio::Start(Voice& v, const std::string& path, float pitch, bool loop, float volume) {
  Mix_Chunk* chunk = Chunk(path, pitch);
  if (!chunk) return false;
  // -1 lets the mixer pick a free channel, and as loop count it repeats without end.
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || static_cast<std::size_t>(ch) >= channelTokens_.size()) {
    log::Debug("sdl: no free sound channel for \"", path, "\"");
    return false;
  }
  v.channel = ch;
  v.token = channelTokens_[static_cast<std::size_t>(ch)] = nextToken_++;
  // A channel keeps the volume of its previous sound, so it is set on each start.
  Mix_Volume(ch, MixVolume(volume));
  return true;
}

void SdlAudio::Update(World& world, const AudioListener& listener) {
  if (!open_) return;
  for (Voice& v : voices_) v.seen = false;
  auto findVoice = [&](const AudioSource* s, bool oneShot, std::uint64_t shotId) -> Voice* {
    for (Voice& v : voices_)
      if (v.source.Get() == s && v.oneShot == oneShot && (!oneShot || v.shotId == shotId)) return &v;
    return nullptr;
  };

  for (AudioSource* s : world.FindObjectsOfType<AudioSource>()) {
    // Skipped sources leave their voices unseen, so the sweep at the end deals with them.
    if (!s->isActiveAndEnabled()) continue;
    const float volume = s->effectiveVolume();
    // The main clip.
    if (s->clip && (s->isPlaying() || s->isPaused())) {
      Voice* v = findVoice(s, false, 0);
      if (!v) {
        voices_.push_back(Voice{Ref<AudioSource>(s)});
        v = &voices_.back();
        // Any id but the current one would do: the mismatch sends the new voice into the start
        // branch below.
        v->playId = s->playId() - 1;  // not started yet
      }
      v->seen = true;
      if (v->playId != s->playId()) {
        Halt(*v);
        v->playId = s->playId();
        v->knownLength = s->clip->length > 0;
        // The play id is already stored, so a failed start is not retried each frame. Channel -1
        // also keeps it out of the branch below, which would report it as finished.
        if (!Start(*v, s->clip->path, s->pitch, s->loop, volume)) v->channel = -1;
      } else if (v->channel >= 0 && !Alive(*v) && !s->isPaused()) {
        // Ended on its own (a clip longer in data than in sound, or unknown).
        v->channel = -1;
        // Reported once, because the channel has just been cleared.
        if (!s->loop) s->NotifyFinished();
      }
      if (Alive(*v)) {
        Mix_Volume(v->channel, MixVolume(volume));
        bool pause = s->isPaused() || listener.paused;
        // The mixer is called only when the state differs, so a steady pause is not repeated every
        // frame.
        if (pause != (Mix_Paused(v->channel) != 0)) pause ? Mix_Pause(v->channel) : Mix_Resume(v->channel);
      }
    }
    // One-shots.
    for (const AudioSource::OneShot& shot : s->oneShots()) {
      if (!shot.clip) continue;
      Voice* v = findVoice(s, true, shot.id);
      if (!v) {
        Voice nv{Ref<AudioSource>(s)};
        nv.oneShot = true;
        nv.shotId = shot.id;
        nv.knownLength = shot.clip->length > 0;
        Start(nv, shot.clip->path, s->pitch, false, volume * shot.volumeScale);
        // Stored even when the start failed, so the same shot id is found next frame and not
        // started again.
        voices_.push_back(nv);
        v = &voices_.back();
      }
      v->seen = true;
      if (Alive(*v)) {
        Mix_Volume(v->channel, MixVolume(volume * shot.volumeScale));
        if (listener.paused != (Mix_Paused(v->channel) != 0))
          listener.paused ? Mix_Pause(v->channel) : Mix_Resume(v->channel);
      }
    }
  }
  // Sounds no longer listed stop; one-shots of unknown length play out.
  std::erase_if(voices_, [&](Voice& v) {
    if (v.seen) return false;
    // Such a voice stays until its channel ends, then a later sweep removes it.
    if (v.oneShot && !v.knownLength && Alive(v)) return false;
    Halt(v);
    return true;
  });
}

}  // namespace platform
