/*
 * Checks how the audio controller drives two sources, one for music and one for effects, in a
 * small world whose clock the tests advance by hand. The fixture wires the controller to both
 * sources and steps the context in frames of a tenth of a second, so a fade can be compared with
 * exact values frame by frame. The level comes from a different place for different calls: the
 * carried data for background music, the source itself for a stop, the controller for switching
 * audio back on. The last test needs no fixture and loads the menu's clips from the content.
 */
#include <gtest/gtest.h>

#include <vector>

#include "persistence/DataCarrier.h"
#include "persistence/GameData.h"
#include "persistence/PreferenceKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "view/menu/AudioController.h"

using Morvet::AudioController;
using Morvet::DataCarrier;
using platform::AudioSource;

namespace {

class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::GameObject* o = ctx.world().CreateObject("Audio");
    audio = o->AddComponent<AudioController>();
    music = ctx.world().CreateObject("Music", &o->transform())->AddComponent<AudioSource>();
    sfx = ctx.world().CreateObject("Effects", &o->transform())->AddComponent<AudioSource>();
    audio->musicAus = music;
    audio->sfxAus = sfx;
    audio->backgrounds = {platform::AudioClip::Make("menu"), platform::AudioClip::Make("match")};
    Frame();
  }
  void Frame(float seconds = kFrame) { ctx.Tick(seconds); }
  // Music volume after each of `frames` frames.
  std::vector<float> Volumes(int frames) {
    // Entry i is read after i + 1 ticks, so out[0] is one frame after the call under test, not the
    // moment of the call.
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
      Frame();
      out.push_back(music->volume);
    }
    return out;
  }

  static constexpr float kFrame = 0.1f;
  platform::Context ctx;
  AudioController* audio = nullptr;
  AudioSource* music = nullptr;
  AudioSource* sfx = nullptr;
  // Bound from ctx while the fixture is constructed, so ctx has to be declared above it.
  DataCarrier& carried = DataCarrier::Of(ctx);
};

TEST_F(AudioFixture, BackgroundMusicFadesInToTheCarriedVolumeOverTwoSeconds) {
  carried.MusicVolume = 0.8f;
  // The second pass starts with the music at 0.8 from the first and must still begin again near
  // zero: one step is 0.8 * 0.1 / 2 = 0.04.
  for (int state : {0, 1}) {
    audio->state = state;
    audio->PlayBackgroundMusic();
    EXPECT_EQ(music->clip, audio->backgrounds[static_cast<std::size_t>(state)]);
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->volume, 0.8f * kFrame / 2, 1e-4f) << "the first step is taken at once";
    std::vector<float> v = Volumes(25);
    for (std::size_t i = 1; i < v.size(); ++i) EXPECT_GE(v[i], v[i - 1]);
    // v[8] follows nine ticks, and with the step taken at the call that makes ten: 10 * 0.04 =
    // 0.4, half of the target.
    EXPECT_NEAR(v[8], 0.8f * 10 * kFrame / 2, 1e-4f);
    EXPECT_FLOAT_EQ(v.back(), 0.8f);
  }
}

TEST_F(AudioFixture, OtherStatesKeepTheCurrentClipButStillFade) {
  audio->state = 0;
  audio->PlayBackgroundMusic();
  Volumes(25);
  // Only two backgrounds exist, so 7 selects none. The lower volume afterwards shows that the fade
  // restarted, since 25 frames had brought it to its target.
  audio->state = 7;
  audio->PlayBackgroundMusic();
  EXPECT_EQ(music->clip, audio->backgrounds[0]);
  EXPECT_LT(music->volume, carried.MusicVolume);
}

TEST_F(AudioFixture, StopFadesFromWhatIsPlayingToSilence) {
  // The stored game-data volume differs from what plays, either way.
  for (int stored : {60, 0}) {
    Morvet::GameData::Ins(ctx)->musicVol = stored;
    audio->PlayMusic(audio->backgrounds[0], true);
    // Set by hand after the start, so the fade has to take 0.2 from the source. Over 0.3 seconds
    // it loses a third per frame: 0.133, 0.067, 0.
    music->volume = 0.2f;
    audio->StopPlayMusic(false);
    EXPECT_NEAR(music->volume, 0.2f * (1 - kFrame / 0.3f), 1e-4f) << "stored " << stored;
    std::vector<float> v = Volumes(4);
    EXPECT_NEAR(v[0], 0.2f * (1 - 2 * kFrame / 0.3f), 1e-4f);
    EXPECT_FLOAT_EQ(v[1], 0);
    EXPECT_FLOAT_EQ(v.back(), 0);
    EXPECT_TRUE(music->isPlaying()) << "a fade leaves the source playing";
  }
  // The volume is already 0 here, yet the immediate form still has to stop the source.
  audio->StopPlayMusic(true);
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioFixture, StoppingDuringTheFadeInOnlyGetsQuieter) {
  Morvet::GameData::Ins(ctx)->musicVol = 100;
  carried.MusicVolume = 0.8f;
  audio->PlayBackgroundMusic();
  Volumes(5);  // half way up
  float last = music->volume;
  ASSERT_GT(last, 0.1f);
  audio->StopPlayMusic(false);
  EXPECT_LE(music->volume, last);
  // Twenty frames last as long as a whole fade-in, so one still running would show as a rise.
  for (float v : Volumes(20)) {
    EXPECT_LE(v, last) << "the fade-in no longer pushes it up";
    last = v;
  }
  EXPECT_FLOAT_EQ(music->volume, 0);
}

TEST_F(AudioFixture, StopWithSilentMusicDoesNothing) {
  // The stored volume is loud while the source is silent, so the decision not to fade has to rest
  // on the source's own level.
  Morvet::GameData::Ins(ctx)->musicVol = 100;
  music->volume = 0;
  audio->StopPlayMusic(false);
  music->volume = 0.4f;  // a running fade would overwrite this
  Volumes(5);
  EXPECT_FLOAT_EQ(music->volume, 0.4f);
}

TEST_F(AudioFixture, EnableAudioUsesTheControllerVolumesNotTheStoredOnes) {
  carried.MusicVolume = 0.9f;
  audio->PlayMusic(audio->backgrounds[0], true);
  EXPECT_FLOAT_EQ(music->volume, 0.9f);
  audio->EnableAudio(false);
  EXPECT_FLOAT_EQ(music->volume, 0);
  EXPECT_FLOAT_EQ(sfx->volume, 0);
  EXPECT_FALSE(music->isPlaying());
  audio->EnableAudio(true);
  // The 0.9 from before is not restored; 0.3 and 1.0 are set neither here nor in the fixture and
  // come from the controller.
  EXPECT_FLOAT_EQ(music->volume, 0.3f);
  EXPECT_FLOAT_EQ(sfx->volume, 1.0f);
}

TEST_F(AudioFixture, VolumeChangesAreCarriedAndStored) {
  auto& store = ctx.Get<platform::PrefStore>();
  audio->SetMusicVolume(0.25f);
  EXPECT_FLOAT_EQ(music->volume, 0.25f);
  EXPECT_FLOAT_EQ(carried.MusicVolume, 0.25f);
  // The -1 default shows a missing key, as it cannot be mistaken for a volume.
  EXPECT_FLOAT_EQ(store.GetFloat(Morvet::PreferenceKeys::MusicVolume, -1), 0.25f);
  audio->SetAuxVolume(0.6f);
  EXPECT_FLOAT_EQ(carried.SfxVolume, 0.6f);
  EXPECT_FLOAT_EQ(store.GetFloat(Morvet::PreferenceKeys::SfxVolume, -1), 0.6f);
  audio->LoadSettings();
  EXPECT_FLOAT_EQ(music->volume, 0.25f);
}

TEST_F(AudioFixture, OneShotsPlayOnTheEffectsSourceAtTheEffectsVolume) {
  audio->sfxVolume = 0.7f;
  audio->PlaySound(platform::AudioClipPtr{});
  EXPECT_TRUE(sfx->oneShots().empty()) << "an unset clip plays nothing";
  audio->PlaySound(audio->backgrounds[1]);
  ASSERT_EQ(sfx->oneShots().size(), 1u);
  EXPECT_FLOAT_EQ(sfx->oneShots()[0].volumeScale, 0.7f);
  // A list plays one clip, here on the source passed in. The effects count stays at 1 below, so
  // the empty list adds nothing either.
  audio->PlaySound(audio->backgrounds, music);
  EXPECT_EQ(music->oneShots().size(), 1u);
  audio->PlaySound(std::vector<platform::AudioClipPtr>{});
  EXPECT_EQ(sfx->oneShots().size(), 1u);
}

TEST_F(AudioFixture, WithoutSourcesNothingHappens) {
  // Only the controller's pointers are cleared. The sources live on in the world, so the test can
  // still check that neither was used.
  audio->musicAus = nullptr;
  audio->sfxAus = nullptr;
  audio->PlayBackgroundMusic();
  audio->StopPlayMusic(false);
  audio->EnableAudio(true);
  audio->PlaySound(audio->backgrounds[0]);
  Volumes(3);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_TRUE(sfx->oneShots().empty());
}

TEST(MenuClips, ComeFromTheContentManifest) {
  platform::Context ctx;
  platform::GameObject* o = ctx.world().CreateObject("Audio");
  auto* audio = o->AddComponent<AudioController>();
  Morvet::LoadMenuClips(ctx, *audio);
  ASSERT_GE(audio->backgrounds.size(), 2u);
  ASSERT_TRUE(audio->backgrounds[0]);
  EXPECT_EQ(audio->backgrounds[0]->path, "sounds/music/music_menu.wav");
  for (const auto& clip : {audio->popup, audio->play, audio->close, audio->dailygift, audio->buySuccess})
    EXPECT_TRUE(clip);
  EXPECT_TRUE(Morvet::MenuClickClip(ctx));
}

}  // namespace
