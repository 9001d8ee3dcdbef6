// The game in a real X window (Xvfb): screenshots of the main menu and of a
// running match show drawn content, not a single colour.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Runs the game in a window with `args` and returns the screenshot's path
// (empty when it failed) and the log.
std::pair<std::filesystem::path, std::string> Shoot(const std::string& name, const std::string& args) {
  auto dir = std::filesystem::temp_directory_path() / ("arena-shot-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto png = dir / "shot.png";
  std::ostringstream cmd;
  cmd << "xvfb-run -a -s '-screen 0 1280x720x24' " << ARENA_BINARY << " --screenshot " << png << " " << args
      << " --seed 1 --data-dir " << (dir / "data") << " > " << (dir / "log.txt") << " 2>&1";
  int rc = std::system(cmd.str().c_str());
  std::ifstream logFile(dir / "log.txt");
  std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  return {rc == 0 ? png : std::filesystem::path(), log};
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

}  // namespace
