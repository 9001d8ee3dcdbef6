// Playback of audio sources through the mixer on SDL's dummy sound driver:
// starting and stopping with the data, one-shots, pause, mute, pitch.
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/resources/Resources.h"

using namespace platform;

namespace {

constexpr const char* kClip = "sounds/sfx/shot_pistol.wav";

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0)
      GTEST_SKIP() << "no dummy sound driver: " << SDL_GetError();
    opened = true;
    // The mixer marks a paused channel with the tick count, which reads as
    // "not paused" in SDL's first millisecond.
    SDL_Delay(2);
    audio = std::make_unique<SdlAudio>(ctx.Get<Resources>(), true);
    source = ctx.world().CreateObject("speaker")->AddComponent<AudioSource>();
    source->clip = AudioClip::Make(kClip);
  }
  void TearDown() override {
    audio.reset();
    if (opened) {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  void Update() { audio->Update(ctx.world(), ctx.Get<AudioListener>()); }
  // Mixer channels playing, and how many of those are paused.
  static int Paused() { return Mix_Paused(-1); }
  static int VolumeOfPlaying() {
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
      if (Mix_Playing(ch)) return Mix_Volume(ch, -1);
    return -1;
  }
  static Uint32 LengthOfPlaying() {
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
      if (Mix_Playing(ch)) return Mix_GetChunk(ch)->alen;
    return 0;
  }

  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  std::unique_ptr<SdlAudio> audio;
  AudioSource* source = nullptr;
  bool opened = false;
};

TEST_F(SdlAudioTest, PlaysAndStopsWithTheSourceAndRestartsOnPlay) {
  Update();
  EXPECT_EQ(audio->playingChannels(), 0);
  source->loop = true;
  source->Play();
  Update();
  EXPECT_EQ(audio->playingChannels(), 1);
  Update();
  EXPECT_EQ(audio->playingChannels(), 1);  // the same sound, not a second one
  source->Play();                          // a restart replaces it
  Update();
  EXPECT_EQ(audio->playingChannels(), 1);
  source->Stop();
  Update();
  EXPECT_EQ(audio->playingChannels(), 0);
}

TEST_F(SdlAudioTest, OneShotsPlayOverTheMainSoundAndSourcesGoneStop) {
  source->loop = true;
  source->Play();
  source->PlayOneShot(AudioClip::Make(kClip), 0.5f);
  source->PlayOneShot(AudioClip::Make(kClip, 10));
  Update();
  EXPECT_EQ(audio->playingChannels(), 3);
  ctx.world().Destroy(&source->gameObject());
  ctx.world().Sweep();
  Update();
  // The main sound and the one-shot of known length stop; the one of unknown
  // length plays out.
  EXPECT_EQ(audio->playingChannels(), 1);
}

TEST_F(SdlAudioTest, VolumeMuteAndPauseFollowTheSourceAndTheListener) {
  source->loop = true;
  source->volume = 0.5f;
  ctx.Get<AudioListener>().SetVolume(0.5f);
  source->Play();
  Update();
  EXPECT_EQ(VolumeOfPlaying(), MIX_MAX_VOLUME / 4);
  source->mute = true;
  Update();
  EXPECT_EQ(VolumeOfPlaying(), 0);
  source->Pause();
  Update();
  EXPECT_EQ(Paused(), 1);
  source->UnPause();
  Update();
  EXPECT_EQ(Paused(), 0);
  ctx.Get<AudioListener>().paused = true;
  Update();
  EXPECT_EQ(Paused(), 1);
  ctx.Get<AudioListener>().paused = false;
  Update();
  EXPECT_EQ(Paused(), 0);
}

TEST_F(SdlAudioTest, PitchPlaysAResampledCopyAndMissingClipsAreSilent) {
  source->loop = true;
  source->Play();
  Update();
  Uint32 normal = LengthOfPlaying();
  ASSERT_GT(normal, 0u);
  source->pitch = 2;
  source->Play();
  Update();
  EXPECT_NEAR(static_cast<double>(LengthOfPlaying()), normal / 2.0, 8);

  source->clip = AudioClip::Make("sounds/none.wav");
  source->Play();
  Update();
  EXPECT_EQ(audio->playingChannels(), 0);
}

}  // namespace
