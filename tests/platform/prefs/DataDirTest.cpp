/*
 * Checks which folder is chosen for the player's data and when a client storage opened in such a
 * folder writes its file. Environment variables belong to the whole process, so the first test
 * changes them through a guard that puts them back. The storage tests open a store on a Context in
 * a temporary folder, change a value and let a frame or the Context's end save it. They then open
 * a second PrefStore on the same file to see what really reached the disk.
 */
#include "platform/prefs/DataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/Context.h"
#include "platform/core/Time.h"
#include "platform/prefs/ClientStorage.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/TempDir.h"

namespace {
namespace fs = std::filesystem;

// Sets environment variables for one test and restores them afterwards.
class EnvGuard {
 public:
  // A null value unsets the variable. The old value is copied before the change, because the
  // pointer from getenv may not survive a setenv.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvGuard() {
    // Goes backwards because one name may be set several times. XDG_DATA_HOME is saved three times
    // below, and only the first entry holds the value from before the test, so it must be applied
    // last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }

 private:
  // An empty optional means the variable was not set, which differs from being set to an empty
  // string.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DataDir, ResolutionOrder) {
  EnvGuard env;
  env.Set("ARENA_DATA_DIR", nullptr);
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("HOME", "/home/pat");
  EXPECT_EQ(platform::prefs::ResolveDataDir(), fs::path("/home/pat/.local/share/arena"));
  // A relative XDG path is skipped, and the folder under HOME is used as if the variable were
  // unset.
  env.Set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(platform::prefs::ResolveDataDir(), fs::path("/home/pat/.local/share/arena"));
  env.Set("XDG_DATA_HOME", "/xdg");
  EXPECT_EQ(platform::prefs::ResolveDataDir(), fs::path("/xdg/arena"));
  // This folder is used as it stands, without "arena" appended, and beats both other variables.
  // Only the argument below ranks higher.
  env.Set("ARENA_DATA_DIR", "/from/env");
  EXPECT_EQ(platform::prefs::ResolveDataDir(), fs::path("/from/env"));
  EXPECT_EQ(platform::prefs::ResolveDataDir("/from/option"), fs::path("/from/option"));
}

TEST(DataDir, ClientStorageKeepsSeparateStoresPerFolder) {
  testing_support::TempDir root;
  {
    // No frame runs in this block, so the values reach the files when the contexts are destroyed
    // at its end.
    platform::Context a, b;
    platform::OpenClientStorage(a, (root / "one").string()).SetInt("COINS", 1);
    platform::OpenClientStorage(b, (root / "two").string()).SetInt("COINS", 2);
    EXPECT_EQ(fs::status(root / "one").permissions() & fs::perms::others_all, fs::perms::none);
  }
  EXPECT_EQ(platform::PrefStore(platform::PrefStore::FileIn(root / "one")).GetInt("COINS"), 1);
  EXPECT_EQ(platform::PrefStore(platform::PrefStore::FileIn(root / "two")).GetInt("COINS"), 2);
}

TEST(DataDir, ClientStorageSavesChangesAtTheEndOfTheFrame) {
  testing_support::TempDir root;
  platform::Context ctx;
  auto& store = platform::OpenClientStorage(ctx, root.path().string());
  store.SetInt("COINS", 12);
  EXPECT_FALSE(fs::exists(platform::PrefStore::FileIn(root.path())));
  ctx.Tick(0.016f);
  EXPECT_FALSE(store.changed());
  EXPECT_EQ(platform::PrefStore(platform::PrefStore::FileIn(root.path())).GetInt("COINS"), 12);
}

TEST(DataDir, ClientStorageBacksOffWhileSavingFails) {
  testing_support::TempDir root;
  auto clock = std::make_shared<platform::VirtualClock>();
  platform::Context ctx({"test", 1, clock});
  auto& store = platform::OpenClientStorage(ctx, root.path().string());
  // The store's file cannot be replaced while a folder stands in its place.
  const fs::path file = platform::PrefStore::FileIn(root.path());
  // Made after the store was opened, so opening succeeds and only saving fails.
  fs::create_directories(file / "blocker");
  store.SetInt("COINS", 12);
  auto frame = [&](double seconds) {
    clock->Advance(seconds);
    ctx.Tick(static_cast<float>(seconds));
  };
  frame(0.016);
  EXPECT_TRUE(store.changed());
  EXPECT_FALSE(store.TakeSaveFailure().empty());
  // The obstacle is gone from here on, so only the waiting time can hold back the next save. At
  // 0.5 s after the failure it still does; at 0.5 + 0.6 = 1.1 s the retry goes through.
  fs::remove_all(file);
  frame(0.5);
  EXPECT_TRUE(store.changed()) << "no retry within the first second";
  frame(0.6);
  EXPECT_FALSE(store.changed());
  EXPECT_EQ(platform::PrefStore(file).GetInt("COINS"), 12);
}

}  // namespace
