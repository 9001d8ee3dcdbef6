// The game in a real X window (Xvfb): screenshots of the main menu and of a
// running match show drawn content, not a single colour.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"

namespace {

// Runs the game in a window with `args` and returns the screenshot's path
// (empty when it failed) and the log. `prefs`, when given, is the stored
// preference file the game starts with.
std::pair<std::filesystem::path, std::string> Shoot(const std::string& name, const std::string& args,
                                                    const std::string& prefs = {}) {
  auto dir = std::filesystem::temp_directory_path() / ("arena-shot-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data");
  if (!prefs.empty()) std::ofstream(dir / "data" / "prefs.json") << prefs;
  auto png = dir / "shot.png";
  std::vector<std::string> argv{"-a", "-s", "-screen 0 1280x720x24", ARENA_BINARY, "--screenshot", png.string()};
  std::istringstream words(args);
  for (std::string w; words >> w;) argv.push_back(w);
  argv.insert(argv.end(), {"--seed", "1", "--data-dir", (dir / "data").string()});
  test::ChildProcess game("xvfb-run", argv, dir / "log.txt");
  const int rc = game.WaitForExit(300);
  return {rc == 0 ? png : std::filesystem::path(), game.Log()};
}

// Colours (to 4 bits a channel) over a grid of samples, and how much the most
// common one covers.
void ExpectRealContent(const std::filesystem::path& png, const std::string& log) {
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  ASSERT_NE(loaded, nullptr) << log;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  EXPECT_EQ(s->w, 1280);
  EXPECT_EQ(s->h, 720);
  std::map<Uint32, int> colours;
  int samples = 0;
  for (int y = 0; y < s->h; y += 4)
    for (int x = 0; x < s->w; x += 4, ++samples)
      ++colours[reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] & 0x00F0F0F0];
  int most = 0;
  for (auto& [c, n] : colours) most = std::max(most, n);
  EXPECT_GT(colours.size(), 64u) << "too few colours: the frame is nearly blank";
  EXPECT_LT(most, samples / 2) << "one colour covers half the frame";
  SDL_FreeSurface(s);
  SDL_FreeSurface(loaded);
}

TEST(ScreenshotTest, TheMenuAndAMatchShowContentUnderXvfb) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  {
    auto [png, log] = Shoot("menu", "--frames 20 --frame-rate 0");
    ASSERT_FALSE(png.empty()) << log;
    EXPECT_NE(log.find("scene \"MainMenu\" loaded"), std::string::npos) << log;
    ExpectRealContent(png, log);
    std::filesystem::remove_all(png.parent_path());
  }
  {
    // Find a match in a room of two: one bot fills it, the match scene loads.
    auto [png, log] = Shoot("match",
                            "--frames 540 --find-match --autopilot --name shot --set online.requiredPlayers=2 "
                            "--set online.startCreatingBotsAfter=0.5");
    ASSERT_FALSE(png.empty()) << log;
    EXPECT_NE(log.find("scene \"Game\" loaded"), std::string::npos) << log;
    ExpectRealContent(png, log);
    std::filesystem::remove_all(png.parent_path());
  }
}

// Samples (every 4th pixel of every 4th row, to 4 bits a channel) of a shot.
std::vector<Uint32> Samples(const std::filesystem::path& png) {
  std::vector<Uint32> out;
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  if (!loaded) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  for (int y = 0; y < s->h; y += 4)
    for (int x = 0; x < s->w; x += 4)
      out.push_back(reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] & 0x00F0F0F0);
  SDL_FreeSurface(s);
  SDL_FreeSurface(loaded);
  return out;
}
// The share of samples that differ between two shots.
double Difference(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  if (a.size() != b.size() || a.empty()) return 1;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
  return static_cast<double>(differ) / static_cast<double>(a.size());
}

// Each menu screen opened over the menu: drawn content, and a picture clearly
// unlike the bare menu's. The daily reward once available, once waiting (a
// stored claim an hour old).
TEST(ScreenshotTest, TheMenuScreensShowTheirContent) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string quick = "--frames 20 --frame-rate 0 ";
  auto [menuPng, menuLog] = Shoot("plain-menu", quick);
  ASSERT_FALSE(menuPng.empty()) << menuLog;
  const std::vector<Uint32> menu = Samples(menuPng);
  std::filesystem::remove_all(menuPng.parent_path());

  const std::int64_t now = std::time(nullptr);
  std::tm local{};
  const std::time_t claimed = now - 3600;
  localtime_r(&claimed, &local);
  std::ostringstream waiting;
  waiting << R"({"version": 1, "entries": {"FIRSTTIMEOPENING": {"int": 0}, "LANGUAGE": {"int": 10}, )"
          << R"("MusicVolume": {"float": 0.5}, "SfxVolume": {"float": 1.0}, )"
          << R"("RewardDAY": {"int": )" << local.tm_mday + 1 << R"(}, "RewardHOURS": {"int": )" << local.tm_hour
          << R"(}, "RewardMinutes": {"int": )" << local.tm_min << R"(}, "RewardSeconds": {"int": )" << local.tm_sec
          << R"(}, "RewardClaimTime": {"string": ")" << claimed << R"("}}})";

  struct Case {
    const char* name;
    const char* screen;
    std::string prefs;
    double minDifference;  // share of the picture the screen changes
  } cases[] = {
      {"characters", "characters", "", 0.3}, {"shop", "shop", "", 0.4},
      {"shop-buy", "shop-buy", "", 0.4},     {"customise", "customise", "", 0.4},
      {"reward", "reward", "", 0.2},         {"reward-waiting", "reward", waiting.str(), 0.2},
  };
  std::map<std::string, std::vector<Uint32>> shots;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [png, log] = Shoot(c.name, quick + "--set frontend.openScreen=" + c.screen, c.prefs);
    ASSERT_FALSE(png.empty()) << log;
    ExpectRealContent(png, log);
    shots[c.name] = Samples(png);
    EXPECT_GT(Difference(shots[c.name], menu), c.minDifference) << "the screen covers the menu";
    if (std::getenv("ARENA_KEEP_SHOTS"))
      std::filesystem::copy_file(png, std::string(std::getenv("ARENA_KEEP_SHOTS")) + "/" + c.name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(png.parent_path());
  }
  EXPECT_GT(Difference(shots["shop-buy"], shots["shop"]), 0.1) << "the purchase popup shows";
  const double states = Difference(shots["reward-waiting"], shots["reward"]);
  EXPECT_GT(states, 0.002) << "the waiting state looks different (countdown, no sparkles)";
  EXPECT_LT(states, 0.2) << "but it is the same panel";
}

}  // namespace
