/*
 * Checks how the client's start chooses between a first opening and loading stored preferences.
 * Each test gives StartClient a temporary data folder and looks at the path it returns, the
 * carrier it fills and the store it leaves behind. A new context on the same folder plays the part
 * of a second run, so whatever survives has to come from the file. The context is made current by
 * a scope before the start is called.
 */
#include "localization/ClientStartup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "localization/Locale.h"
#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "persistence/Prefs.h"
#include "platform/core/Context.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/TempDir.h"

namespace {
using Morvet::DataCarrier;
using Morvet::StartClient;
using Morvet::StartPath;

std::unique_ptr<platform::Context> Client() {
  return std::make_unique<platform::Context>(
      platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()});
}

TEST(ClientStartup, FirstRunSavesThenSecondRunLoads) {
  testing_support::TempDir dir;
  Morvet::StartupOptions options;
  options.dataDir = dir.path().string();
  {
    auto ctx = Client();
    // Declared after the context, so it ends before the context is destroyed.
    platform::ContextScope scope(*ctx);
    EXPECT_EQ(StartClient(*ctx, options), StartPath::FirstOpening);
    EXPECT_EQ(Morvet::Localization::Locale::Of(*ctx).CurrentLanguage(), "English");
    EXPECT_TRUE(Morvet::Prefs::Of(*ctx).IsFirstTime());
    EXPECT_EQ(DataCarrier::Of(*ctx).fontbase.size(), Morvet::kFontGroupCount);
    EXPECT_TRUE(ctx->scenes().Has(DataCarrier::kLoadingScene));
    // Changed in memory after the start has saved; the second run has to show 0 here, not 3.
    DataCarrier::Of(*ctx).chosenCharacter = 3;  // not stored
  }
  {
    platform::PrefStore store(platform::PrefStore::FileIn(dir.path()));
    // The fallback of 1 differs from the expected 0, so a missing key fails the check.
    EXPECT_EQ(store.GetInt(Morvet::PreferenceKeys::FirstTimeOpening, 1), 0);
    EXPECT_EQ(store.GetInt(Morvet::PreferenceKeys::Language), 10);
    EXPECT_EQ(store.GetInt(Morvet::PreferenceKeys::ChosenHat), -1);
  }
  auto ctx = Client();
  platform::ContextScope scope(*ctx);
  EXPECT_EQ(StartClient(*ctx, options), StartPath::Load);
  const auto& carrier = DataCarrier::Of(*ctx);
  EXPECT_EQ(carrier.selectedColor, (platform::Color{0, 1, 0, 1}));
  EXPECT_EQ(carrier.eyeColor, platform::Color::White());
  EXPECT_EQ(carrier.MusicVolume, 0.5f);
  EXPECT_EQ(carrier.language, 10);
  EXPECT_EQ(carrier.chosenCharacter, 0);
  EXPECT_FALSE(Morvet::Prefs::Of(*ctx).IsFirstTime());
}

TEST(ClientStartup, TheFirstMenuOfAFirstOpeningSeesItToo) {
  testing_support::TempDir dir;
  Morvet::StartupOptions options;
  options.dataDir = dir.path().string();
  auto ctx = Client();
  platform::ContextScope scope(*ctx);
  // The start itself does not use up the first opening: the first take below still reports it, and
  // only the second one reports a load.
  ASSERT_EQ(StartClient(*ctx, options), StartPath::FirstOpening);
  // The menu's own start: still the first opening once, then the stored set.
  EXPECT_EQ(Morvet::TakeCarriedSelections(*ctx), StartPath::FirstOpening);
  EXPECT_TRUE(Morvet::Prefs::Of(*ctx).IsFirstTime());
  EXPECT_EQ(Morvet::TakeCarriedSelections(*ctx), StartPath::Load);
  EXPECT_FALSE(Morvet::Prefs::Of(*ctx).IsFirstTime());
}

TEST(ClientStartup, CorruptStoreStartsLikeAFirstOpeningAndKeepsTheFile) {
  testing_support::TempDir dir;
  // The temporary stream closes at the end of this statement, so the broken text is on disk before
  // the start reads it.
  std::ofstream(platform::PrefStore::FileIn(dir.path())) << "{ half a file";
  auto ctx = Client();
  platform::ContextScope scope(*ctx);
  Morvet::StartupOptions options;
  options.dataDir = dir.path().string();
  EXPECT_EQ(StartClient(*ctx, options), StartPath::FirstOpening);
  auto& store = ctx->Get<platform::PrefStore>();
  EXPECT_EQ(store.openState(), platform::PrefStore::OpenState::Recovered);
  // The unreadable file is moved aside under another path, not deleted, so its content can still
  // be looked at.
  EXPECT_TRUE(std::filesystem::exists(store.setAsidePath()));
}

}  // namespace
