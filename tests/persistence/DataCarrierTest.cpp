#include "persistence/DataCarrier.h"

#include <gtest/gtest.h>

#include <memory>

#include "persistence/LoadingScreenManager.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/prefs/ClientStorage.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/TempDir.h"

namespace {
using Morvet::DataCarrier;
using platform::Color;

platform::ContextOptions TestOptions() { return {"test", 1, std::make_shared<platform::VirtualClock>()}; }

TEST(DataCarrier, StartValues) {
  platform::Context ctx(TestOptions());
  const auto& d = DataCarrier::Of(ctx);
  EXPECT_TRUE(d.fontbase.empty());
  EXPECT_TRUE(d.characters.empty());
  EXPECT_EQ(d.hours + d.minutes + d.seconds + d.day + d.IsMute + d.chosenCharacter, 0);
  EXPECT_TRUE(d.message.empty());
  EXPECT_TRUE(d.sceneToLoad.empty());
  EXPECT_EQ(d.SfxVolume, 1.0f);
  EXPECT_EQ(d.MusicVolume, 0.5f);
  // -1 stands for no choice, since 0 is already a valid index.
  for (int v : {d.chosenHat, d.chosenBody, d.chosenEye, d.chosenPupil, d.chosenMouths, d.chosenHairs, d.chosenEars,
                d.chosenGlasses, d.chosenMasks, d.chosenCosmetics})
    EXPECT_EQ(v, -1);
  EXPECT_EQ(d.selectedColor, (Color{0, 1, 0, 1}));
  EXPECT_EQ(d.eyeColor, Color::White());
  EXPECT_EQ(d.pupilColor, Color::White());
  EXPECT_EQ(d.hatColor, Color::Black());
  EXPECT_EQ(d.language, 10);
}

TEST(DataCarrier, SaveWritesEveryKeyButNeverAlphaOrUnstoredChoices) {
  platform::Context ctx(TestOptions());
  auto& d = DataCarrier::Of(ctx);
  d.chosenCharacter = 3;
  d.chosenCosmetics = 4;
  d.SaveData();
  auto& store = ctx.Get<platform::PrefStore>();
  namespace K = Morvet::PreferenceKeys;
  for (const char* key : {K::RewardDay, K::RewardHours, K::RewardMinutes, K::RewardSeconds, K::IsMute, K::ChosenHat,
                          K::ChosenBody, K::ChosenEye, K::ChosenPupil, K::ChosenMouth, K::ChosenHairs, K::ChosenEar,
                          K::ChosenGlasses, K::ChosenMask, K::BodyColorPicked, K::Language})
    EXPECT_TRUE(store.HasKey(key) && store.GetInt(key, 12345) != 12345) << key << " as int";
  for (const char* key : {K::SfxVolume, K::MusicVolume, K::BodyColorRed, K::BodyColorGreen, K::BodyColorBlue,
                          K::EyeColorRed, K::EyeColorGreen, K::EyeColorBlue, K::PupilColorRed, K::PupilColorGreen,
                          K::PupilColorBlue, K::HatColorRed, K::HatColorGreen, K::HatColorBlue})
    EXPECT_NE(store.GetFloat(key, -99.0f), -99.0f) << key << " as float";
  EXPECT_EQ(store.size(), 30u) << "nothing else (no alpha, character or free cosmetic)";
}

// Every stored choice and colour comes back (pupil, hair, ear and mask
// included); colours come back opaque.
TEST(DataCarrier, SaveThenLoadAcrossRestart) {
  testing_support::TempDir dir;
  {
    platform::Context first(TestOptions());
    platform::OpenClientStorage(first, dir.path().string());
    auto& a = DataCarrier::Of(first);
    a.day = 5, a.hours = 13, a.minutes = 7, a.seconds = 59;
    a.SfxVolume = 0.25f, a.MusicVolume = 0.75f, a.IsMute = 1;
    a.chosenHat = 2, a.chosenBody = 3, a.chosenEye = 4, a.chosenPupil = 5, a.chosenMouths = 6;
    a.chosenHairs = 7, a.chosenEars = 8, a.chosenGlasses = 9, a.chosenMasks = 10, a.chosenCosmetics = 11;
    a.chosenCharacter = 2;
    a.selectedColor = {0.1f, 0.2f, 0.3f, 0.4f};
    a.bodyColorPicked = true;
    a.eyeColor = {0.5f, 0.6f, 0.7f, 0.0f};
    a.pupilColor = {0.9f, 0.9f, 0.9f, 1};
    a.hatColor = {1, 0.5f, 0, 0.5f};
    a.language = 22;
    a.SaveData();
  }  // the store is saved when the client ends
  platform::Context second(TestOptions());
  platform::OpenClientStorage(second, dir.path().string());
  auto& b = DataCarrier::Of(second);
  b.LoadData();
  EXPECT_EQ(b.day, 5);
  EXPECT_EQ(b.hours, 13);
  EXPECT_EQ(b.minutes, 7);
  EXPECT_EQ(b.seconds, 59);
  EXPECT_EQ(b.SfxVolume, 0.25f);
  EXPECT_EQ(b.MusicVolume, 0.75f);
  EXPECT_EQ(b.IsMute, 1);
  EXPECT_TRUE(b.bodyColorPicked);
  EXPECT_EQ(b.chosenHat, 2);
  EXPECT_EQ(b.chosenBody, 3);
  EXPECT_EQ(b.chosenEye, 4);
  EXPECT_EQ(b.chosenMouths, 6);
  EXPECT_EQ(b.chosenGlasses, 9);
  EXPECT_EQ(b.chosenPupil, 5);
  EXPECT_EQ(b.chosenHairs, 7);
  EXPECT_EQ(b.chosenEars, 8);
  EXPECT_EQ(b.chosenMasks, 10);
  EXPECT_EQ(b.chosenCosmetics, -1) << "never stored";
  EXPECT_EQ(b.chosenCharacter, 0) << "never stored";
  EXPECT_EQ(b.selectedColor, (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(b.eyeColor, (Color{0.5f, 0.6f, 0.7f, 1}));
  EXPECT_EQ(b.hatColor, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(b.pupilColor, (Color{0.9f, 0.9f, 0.9f, 1}));
  EXPECT_EQ(b.language, 22);
}

TEST(DataCarrier, LoadFromEmptyStoreGivesZeroes) {
  platform::Context ctx(TestOptions());
  auto& d = DataCarrier::Of(ctx);
  // Loading replaces the start values even when nothing is stored: the volumes drop from 1 and 0.5
  // to 0, and the hat goes from -1 to 0. Only pupil, hair, ears and mask fall back to -1. Code
  // that wants the start values has to save before it loads.
  d.LoadData();
  EXPECT_EQ(d.SfxVolume, 0.0f);
  EXPECT_EQ(d.MusicVolume, 0.0f);
  EXPECT_EQ(d.language, 0);
  EXPECT_EQ(d.chosenHat, 0);
  EXPECT_EQ(d.chosenGlasses, 0);
  for (int v : {d.chosenPupil, d.chosenHairs, d.chosenEars, d.chosenMasks}) EXPECT_EQ(v, -1) << "missing: none";
  EXPECT_EQ(d.selectedColor, (Color{0, 0, 0, 1}));
  EXPECT_EQ(d.pupilColor, Color::Black());
  EXPECT_EQ(d.rewardClaimUnix, 0);
}

// The claim time is stored beside the four claim fields; a broken stored
// value reads as no claim.
TEST(DataCarrier, RewardClaimTimeRoundTripsAndRejectsJunk) {
  platform::Context ctx(TestOptions());
  auto& d = DataCarrier::Of(ctx);
  auto& store = ctx.Get<platform::PrefStore>();
  // Too large for a 32-bit int, so it needs a 64-bit field; it is kept in the store as a string.
  d.rewardClaimUnix = 1798761600123;
  d.SaveData();
  // Reset so that the value checked next can only come from the store.
  d.rewardClaimUnix = 0;
  d.LoadData();
  EXPECT_EQ(d.rewardClaimUnix, 1798761600123);
  // On the first pass the field still holds the valid claim, so LoadData has to clear it and not
  // merely skip the bad text. The cases include trailing letters, a negative number and one beyond
  // 64 bits.
  for (const char* junk : {"", "12x", "-5", "99999999999999999999999"}) {
    store.SetString(Morvet::PreferenceKeys::RewardClaimTime, junk);
    d.LoadData();
    EXPECT_EQ(d.rewardClaimUnix, 0) << junk;
  }
}

TEST(DataCarrier, ChosenCharacterSurvivesSceneChanges) {
  platform::Context ctx(TestOptions());
  platform::ContextScope scope(ctx);
  ctx.scenes().Register("MainMenu", [](platform::World& w) { w.CreateObject("menu"); });
  Morvet::RegisterLoadingScreen(ctx.scenes());
  DataCarrier::Of(ctx).chosenCharacter = 2;
  DataCarrier::Of(ctx).LoadScene("MainMenu");
  // LoadScene only starts the change; these ticks take it through the loading screen and into the
  // target.
  for (int i = 0; i < 6; ++i) ctx.Tick(0.016f);
  EXPECT_EQ(ctx.scenes().activeScene(), "MainMenu");
  // The scene change replaces the world, while the carrier is reached through the context and has
  // to keep its values.
  EXPECT_EQ(DataCarrier::Of(ctx).chosenCharacter, 2);
}

// The loading screen comes first and its bar runs from 0 to 1 while the
// target's load steps run.
TEST(DataCarrier, LoadScenePassesThroughTheLoadingScreen) {
  platform::Context ctx(TestOptions());
  platform::ContextScope scope(ctx);
  int built = 0;
  platform::SceneDefinition game;
  // The steps do nothing, but four of them give the bar stages to pass through.
  for (int i = 0; i < 4; ++i) game.loadSteps.push_back([] {});
  game.build = [&built](platform::World& w) {
    ++built;
    w.CreateObject("map");
  };
  ctx.scenes().Register("Game", game);
  Morvet::RegisterLoadingScreen(ctx.scenes());

  DataCarrier::Of(ctx).LoadScene("Game");
  EXPECT_EQ(DataCarrier::Of(ctx).sceneToLoad, "Game");
  // The first tick makes the loading screen active; the target is not built yet.
  ctx.Tick(0.016f);
  ASSERT_EQ(ctx.scenes().activeScene(), "LoadingScreen");

  std::vector<float> seen;
  // The bar is read before each tick, so the first sample is its starting value. The limit of 20
  // turns a load that hangs into a failed check instead of an endless loop.
  for (int i = 0; i < 20 && ctx.scenes().activeScene() == "LoadingScreen"; ++i) {
    if (auto* bar = ctx.world().FindObjectOfType<Morvet::LoadingBar>()) seen.push_back(bar->value);
    ctx.Tick(0.016f);
  }
  EXPECT_EQ(ctx.scenes().activeScene(), "Game");
  EXPECT_EQ(built, 1);
  // With fewer than three samples, the check for a rising bar would say little. Equal neighbours
  // are allowed, as a tick need not advance it.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0.0f);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_GT(seen.back(), 0.0f);
  EXPECT_EQ(ctx.world().FindObjectOfType<Morvet::LoadingBar>(), nullptr) << "the loading screen is gone";
}

TEST(DataCarrier, UnknownTargetStaysOnLoadingScreenWithoutCrash) {
  platform::Context ctx(TestOptions());
  platform::ContextScope scope(ctx);
  Morvet::RegisterLoadingScreen(ctx.scenes());
  // No scene of this name is registered, so the loading screen has nothing to hand over to and
  // stays active.
  DataCarrier::Of(ctx).LoadScene("Nowhere");
  for (int i = 0; i < 3; ++i) ctx.Tick(0.016f);
  EXPECT_EQ(ctx.scenes().activeScene(), "LoadingScreen");
}

}  // namespace
