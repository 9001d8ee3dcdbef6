// Playback state of audio sources: end of clips of known length, loops,
// pause, one-shots, enable/disable and volume with the master listener.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

// Plays clips on one AudioSource and checks its state after a number of 0.1 s frames; nothing has
// to be heard. Tick moves the playback time on, and a clip of known length ends or wraps by
// itself. A clip of unknown length goes on until it is stopped or reported as finished. One-shots
// are kept in a list beside the main clip, and the listener of the same context affects volume and
// progress.
struct AudioSourceTest : ::testing::Test {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  AudioSource* src = ctx.world().CreateObject("speaker")->AddComponent<AudioSource>();
  AudioClipPtr beep = AudioClip::Make("sfx/beep.wav", 0.5f);
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) ctx.Tick(dt);
  }
};

TEST_F(AudioSourceTest, KnownLengthEndsAPlayUnlessLooping) {
  src->clip = beep;
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  // Four frames reach 0.4 s of the 0.5 s clip, and the fifth ends it.
  Frames(4);
  EXPECT_TRUE(src->isPlaying());
  Frames(1);
  EXPECT_FALSE(src->isPlaying());

  src->loop = true;
  src->Play();
  Frames(7);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->playbackTime(), 0.2f, 1e-4f);  // wrapped after 0.5 s
}

TEST_F(AudioSourceTest, PitchSpeedsUpAndUnknownLengthPlaysUntilStopped) {
  src->clip = beep;
  src->pitch = 2;
  src->Play();
  Frames(3);
  EXPECT_FALSE(src->isPlaying());  // 0.3 s real at double speed covers 0.5 s

  src->pitch = 1;
  src->clip = AudioClip::Make("music/theme.ogg");  // length unknown
  src->Play();
  // Ten seconds pass without an end, because there is no length to compare with. NotifyFinished is
  // then what ends the play.
  Frames(100);
  EXPECT_TRUE(src->isPlaying());
  src->NotifyFinished();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, PauseKeepsTimeAndPlayRestarts) {
  src->clip = beep;
  src->Play();
  // Each Play gets a new id, which tells a restart apart from a play that merely goes on.
  std::uint64_t first = src->playId();
  Frames(2);
  src->Pause();
  // One second, twice the clip's length: the time stays at 0.2 and the play does not end while
  // paused.
  Frames(10);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(src->isPaused());
  src->UnPause();
  EXPECT_NEAR(src->playbackTime(), 0.2f, 1e-4f);
  src->Play();
  EXPECT_EQ(src->playbackTime(), 0.0f);
  EXPECT_NE(src->playId(), first);
  src->clip = nullptr;
  src->Play();  // nothing to play: quietly stopped
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapWithoutTouchingTheMainClip) {
  src->clip = AudioClip::Make("music/theme.ogg");
  src->Play();
  src->PlayOneShot(beep, 0.5f);
  src->PlayOneShot(AudioClip::Make("sfx/unknown.wav"));
  ASSERT_EQ(src->oneShots().size(), 2u);
  EXPECT_NE(src->oneShots()[0].id, src->oneShots()[1].id);
  EXPECT_EQ(src->oneShots()[0].volumeScale, 0.5f);
  Frames(2);
  ASSERT_EQ(src->oneShots().size(), 1u);  // the unknown-length one was listed for two frames
  // Together with the two frames before, this makes 0.5 s, the full length of the beep.
  Frames(3);
  EXPECT_TRUE(src->oneShots().empty());
  EXPECT_EQ(src->clip->path, "music/theme.ogg");
  EXPECT_TRUE(src->isPlaying());

  // Silences the log while a null clip is passed in. The null clip adds no entry.
  auto old = log::SetSink([](LogLevel, std::string_view) {});
  src->PlayOneShot(nullptr);
  log::SetSink(old);
  EXPECT_TRUE(src->oneShots().empty());
}

TEST_F(AudioSourceTest, EnableWithPlayOnAwakeStartsAndDisableStops) {
  src->clip = beep;
  src->playOnAwake = true;
  // The component was enabled when it was added, before the clip and the flag were set, so it is
  // switched off and on to go through enabling again.
  src->SetEnabled(false);
  src->SetEnabled(true);
  EXPECT_TRUE(src->isPlaying());
  src->gameObject().SetActive(false);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, EffectiveVolumeAppliesMuteAndMasterAndListenerPause) {
  src->volume = 0.8f;
  auto& listener = ctx.Get<AudioListener>();
  listener.SetVolume(0.5f);
  // The source's volume times the master: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(src->effectiveVolume(), 0.4f);
  listener.SetVolume(3);
  // The master is limited to 1, so 3 leaves the source's own 0.8.
  EXPECT_FLOAT_EQ(src->effectiveVolume(), 0.8f);
  src->mute = true;
  EXPECT_EQ(src->effectiveVolume(), 0.0f);

  src->clip = beep;
  src->Play();
  listener.paused = true;
  Frames(10);
  // Unlike Pause on the source, a paused listener leaves isPlaying true and only holds the time
  // still.
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->playbackTime(), 0.0f);
}

}  // namespace
