// The game in a real X window (Xvfb): a screenshot of the showcase scene
// shows drawn content, not a single colour.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

TEST(ScreenshotTest, TheWindowShowsTheSceneUnderXvfb) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  auto dir = std::filesystem::temp_directory_path() / ("arena-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto png = dir / "shot.png";
  std::ostringstream cmd;
  cmd << "xvfb-run -a -s '-screen 0 1280x720x24' " << ARENA_BINARY << " --screenshot " << png
      << " --frames 20 --frame-rate 0 --seed 1 --data-dir " << (dir / "data") << " > " << (dir / "log.txt")
      << " 2>&1";
  int rc = std::system(cmd.str().c_str());
  std::ifstream logFile(dir / "log.txt");
  std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  ASSERT_EQ(rc, 0) << log;

  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  ASSERT_NE(loaded, nullptr) << log;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  EXPECT_EQ(s->w, 1280);
  EXPECT_EQ(s->h, 720);
  // Count colours (to 4 bits a channel) over a grid of samples.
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
  std::filesystem::remove_all(dir);
}

}  // namespace
