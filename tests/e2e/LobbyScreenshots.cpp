// The lobby screens in a real window under Xvfb, against the real room
// service: the browser listing two custom games, and a room screen whose chat
// holds lines from both members. The pictures are kept for the README when
// ARENA_SHOT_DIR names a folder.
#include <SDL_image.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "PlayersOnServer.h"

namespace fs = std::filesystem;
using e2e::Process;

namespace {

class LobbyScreenshot : public e2e::PlayersOnServer {
 protected:
  void SetUp() override {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    PlayersOnServer::SetUp();
  }
  // A player in a 1280x720 window that writes its last frame to `png`.
  Process& Windowed(const std::string& name, const fs::path& png, int frames, std::vector<std::string> extra) {
    std::vector<std::string> args{"-a",
                                  "-s",
                                  "-screen 0 1280x720x24",
                                  ARENA_PATH,
                                  "--screenshot",
                                  png.string(),
                                  "--frames",
                                  std::to_string(frames),
                                  "--server",
                                  address_,
                                  "--name",
                                  name,
                                  "--data-dir",
                                  (dir_ / name).string(),
                                  "--seed",
                                  "7"};
    args.insert(args.end(), extra.begin(), extra.end());
    players_.push_back(std::make_unique<Process>("/usr/bin/xvfb-run", args, dir_ / (name + ".log")));
    return *players_.back();
  }
  static void Keep(const fs::path& png, const std::string& as) {
    if (const char* dir = std::getenv("ARENA_SHOT_DIR"))
      fs::copy_file(png, fs::path(dir) / as, fs::copy_options::overwrite_existing);
  }
};

// Counts the colours (4 bits a channel) of the samples inside a rectangle and
// how much the most common covers; text and entries make many.
void ExpectDrawn(const fs::path& png, int x0, int y0, int x1, int y1, std::size_t minColours) {
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  ASSERT_NE(loaded, nullptr) << png;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_EQ(s->w, 1280);
  ASSERT_EQ(s->h, 720);
  std::map<Uint32, int> colours;
  int samples = 0, most = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2, ++samples)
      ++colours[reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] & 0x00F0F0F0];
  for (auto& [c, n] : colours) most = std::max(most, n);
  EXPECT_GE(colours.size(), minColours) << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") is nearly blank";
  EXPECT_LT(most, samples * 9 / 10);
  SDL_FreeSurface(s);
  SDL_FreeSurface(loaded);
}

}  // namespace

TEST_F(LobbyScreenshot, TheBrowserListsTwoGamesAndTheRoomScreenShowsTheChat) {
  // Two hosts wait in games of four; a windowed player opens the browser.
  Process& ann = Player("ann", {"--create-game", "map=0,size=4,bots=false"});
  Process& bob = Player("bob", {"--create-game", "map=2,size=4,bots=false"});
  ASSERT_TRUE(ann.WaitForLog("arena: in room ann", 15)) << ann.Log();
  ASSERT_TRUE(bob.WaitForLog("arena: in room bob", 15)) << bob.Log();
  const fs::path browser = dir_ / "browser.png";
  Process& viewer = Windowed("viewer", browser, 300, {"--browse"});
  EXPECT_EQ(viewer.WaitForExit(60), 0) << viewer.Log();
  EXPECT_NE(viewer.Log().find("arena: the lobby lists 2 custom games"), std::string::npos) << viewer.Log();
  // The list (left half of the browser panel) holds two entries with text.
  ExpectDrawn(browser, 90, 170, 700, 300, 24);
  Keep(browser, "lobby-browser.png");

  // A windowed host greets in a game of three; a headless guest joins and answers.
  const fs::path room = dir_ / "room.png";
  Process& cat = Windowed("cat", room, 600, {"--create-game", "map=1,size=3,bots=false", "--say", "hello"});
  ASSERT_TRUE(cat.WaitForLog("arena: in room cat", 20)) << cat.Log();
  Process& dan = Player("dan", {"--join-game", "cat", "--say", "hi, <b>cat</b>"});
  EXPECT_EQ(cat.WaitForExit(60), 0) << cat.Log();
  EXPECT_NE(dan.Log().find("arena: joining the custom game cat"), std::string::npos) << dan.Log();
  // The chat box on the right shows lines (from its foot up: the lines' own
  // width, the room panel being opaque); the player list on the left two names.
  ExpectDrawn(room, 515, 420, 745, 500, 16);
  ExpectDrawn(room, 120, 140, 500, 250, 16);
  Keep(room, "lobby-room.png");
}
