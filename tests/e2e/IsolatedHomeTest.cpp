// A program started by a test never sees the user's own folders: a settings
// file in the real home that would stop the game, and a data folder named by
// ARENA_DATA_DIR, do not reach a started game or server, which get a home of
// their own inside the test's folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ServerProcess.h"

namespace fs = std::filesystem;

namespace {

// The test's process gets a poisoned home: a settings file the game refuses
// (an undeclared setting) where the game looks for the user's, and
// ARENA_DATA_DIR inside it; the variables are restored afterwards.
class IsolatedHome : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("arena-isolated-home-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    user_ = dir_ / "user";
    fs::create_directories(user_ / ".config" / "arena");
    std::ofstream(Poison()) << "poisoned.setting = 1\n";
    Set("HOME", user_.string());
    Set("XDG_CONFIG_HOME", (user_ / ".config").string());
    Set("XDG_DATA_HOME", (user_ / ".local" / "share").string());
    Set("XDG_CACHE_HOME", (user_ / ".cache").string());
    Set("ARENA_DATA_DIR", (user_ / "data").string());
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    if (!HasFailure()) fs::remove_all(dir_);
  }
  void Set(const std::string& name, const std::string& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }
  fs::path Poison() const { return user_ / ".config" / "arena" / "settings.conf"; }

  fs::path dir_, user_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// What a shell started as the program sees of the user's folders.
constexpr const char* kShowEnvironment =
    "echo \"HOME=$HOME CONFIG=$XDG_CONFIG_HOME DATA=$XDG_DATA_HOME CACHE=$XDG_CACHE_HOME "
    "ARENA_DATA_DIR=${ARENA_DATA_DIR-unset} end\" >&2";

}  // namespace

TEST_F(IsolatedHome, TheGameDoesNotReadTheUsersSettingsOrDataFolder) {
  // The poisoned file stops a game that reads it ...
  test::ChildProcess told(ARENA_PATH, {"--headless", "--frames", "1", "--settings", Poison().string()},
                          dir_ / "told.log");
  EXPECT_NE(told.WaitForExit(60), 0) << told.Log();
  EXPECT_NE(told.Log().find("poisoned.setting"), std::string::npos) << told.Log();

  // ... and a game started by a test never reads it; its data go to its own home.
  test::ChildProcess game(ARENA_PATH, {"--headless", "--frames", "1"}, dir_ / "game.log");
  EXPECT_EQ(game.WaitForExit(60), 0) << game.Log();
  EXPECT_EQ(game.Log().find("poisoned.setting"), std::string::npos) << game.Log();
  EXPECT_TRUE(fs::exists(game.Home() / ".local" / "share" / "arena")) << game.Log();
  EXPECT_FALSE(fs::exists(user_ / "data"));
  EXPECT_FALSE(fs::exists(user_ / ".local"));
}

TEST_F(IsolatedHome, StartedProgramsGetAHomeOfTheirOwn) {
  test::ChildProcess child("/bin/sh", {"-c", kShowEnvironment}, dir_ / "child.log");
  ASSERT_EQ(child.WaitForExit(30), 0) << child.Log();
  const std::string home = child.Home().string();
  EXPECT_EQ(child.Log(), "HOME=" + home + " CONFIG=" + home + "/.config DATA=" + home + "/.local/share CACHE=" + home +
                             "/.cache ARENA_DATA_DIR=unset end\n");

  // A server's home is made for it and removed with it.
  fs::path serverHome;
  {
    test::ServerProcess server("/bin/sh", {"-c", kShowEnvironment});
    ASSERT_TRUE(server.WaitFor(" end", 30)) << server.output;
    const std::string& out = server.output;
    ASSERT_EQ(out.rfind("HOME=", 0), 0u) << out;
    serverHome = out.substr(5, out.find(' ') - 5);
    EXPECT_TRUE(serverHome.is_absolute()) << out;
    EXPECT_TRUE(fs::is_directory(serverHome)) << out;
    EXPECT_NE(serverHome.string(), home);
    const std::string h = serverHome.string();
    EXPECT_EQ(out, "HOME=" + h + " CONFIG=" + h + "/.config DATA=" + h + "/.local/share CACHE=" + h +
                       "/.cache ARENA_DATA_DIR=unset end\n");
  }
  EXPECT_FALSE(fs::exists(serverHome));
}
