// A scripted walk in a real window (Xvfb): --input-script types a name,
// changes the region, opens every menu panel and plays a short match to its
// game-over screen, taking pictures on the way; each picture is checked for
// what should be on it, at its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PictureText.h"
#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// Runs the game's binary as a separate process under a virtual display, steered by a script
// written here, and then judges the pictures it saved. The script's shot names tie the two halves
// together: each picture is loaded by the name it was shot under. Texts are looked for with the
// mask search of PictureText.h at fixed places in a 1280x720 window, and button states by the
// share of pixels that changed. The log and the stored preferences are read once the process has
// ended. ReadFile gives an empty string for a file it can't open, so a missing log only leaves the
// failure message bare.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The top-left corner of a text centred on the point (x, y) may sit this far from it.
SDL_Rect Around(int x, int y, int halfWidth, int halfHeight = 30) {
  // The rectangle bounds the corner, not the whole text: Around(640, 314, 180, 26) is {460, 288,
  // 360, 52}, so corners from x 460 to 819 are tried.
  return {x - halfWidth, y - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

// The share of samples in a rectangle that differ between two pictures.
double Changed(const test::Picture& a, const test::Picture& b, SDL_Rect r) {
  // Looks at every second pixel of every second row and counts one as changed when some colour
  // channel differs by more than 24. The rectangle must lie inside both pictures, because At does
  // not check its arguments.
  int n = 0, differ = 0;
  for (int y = r.y; y < r.y + r.h; y += 2)
    for (int x = r.x; x < r.x + r.w; x += 2, ++n) differ += test::Distance(a.At(x, y), b.At(x, y)) > 24;
  // An empty rectangle has no samples and counts as unchanged.
  return n ? static_cast<double>(differ) / n : 0;
}

TEST(ScriptedWalkTest, AScriptTypesANameOpensEveryPanelAndPlaysToGameOver) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  if (platform::FindDefaultFont().empty()) GTEST_SKIP() << "no DejaVu Sans font installed";
  const fs::path dir = fs::temp_directory_path() / ("arena-walk-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  auto shot = [&](const char* name) { return (dir / (std::string(name) + ".png")).string(); };
  std::ofstream(dir / "walk.txt") << "1 wait @PlayerName 20\n"
                                  << "shot " << shot("before-name") << "\n"
                                  << "click @PlayerName\n"
                                  << "down leftcontrol\n"
                                  << "tap a\n"
                                  << "up leftcontrol\n"
                                  << "type Tester\n"
                                  << "tap return\n"
                                  << "0.3 shot " << shot("name") << "\n"
                                  << "click @HowToPlay\n"
                                  << "0.4 shot " << shot("tutorial") << "\n"
                                  << "tap escape\n"
                                  << "0.3 click @OpenSettings\n"
                                  << "0.4 shot " << shot("settings") << "\n"
                                  << "click @Settings/Region1\n"
                                  << "0.3 shot " << shot("region") << "\n"
                                  << "click @Settings/Close\n"
                                  << "0.3 click @Characters\n"
                                  << "0.4 shot " << shot("characters") << "\n"
                                  << "click @CharacterSelection/Close\n"
                                  << "0.3 click @Shop\n"
                                  << "0.4 shot " << shot("shop") << "\n"
                                  << "click @Shop/Close\n"
                                  << "0.3 click @Customise\n"
                                  << "0.4 shot " << shot("customise") << "\n"
                                  << "click @Customise/Close\n"
                                  << "0.3 click @Reward\n"
                                  << "0.4 shot " << shot("reward") << "\n"
                                  << "click @DailyReward/Close\n"
                                  << "0.3 click @CustomMatch\n"
                                  << "0.8 shot " << shot("lobby") << "\n"
                                  << "click @LobbyBrowser/Close\n"
                                  << "0.3 tap escape  # no panel open: the quit question\n"
                                  << "0.4 shot " << shot("quit") << "\n"
                                  << "click @QuitQuestion/Cancel\n"
                                  << "0.3 click @FindMatch\n"
                                  << "wait @HUD 30\n"
                                  << "2.5 down d\n"
                                  << "down mouse-left\n"
                                  << "1 up d\n"
                                  << "up mouse-left\n"
                                  << "shot " << shot("match") << "\n"
                                  << "wait @ReturnToMenu 40\n"
                                  << "0.5 shot " << shot("game-over") << "\n"
                                  << "click @ReturnToMenu\n"
                                  << "wait @FindMatch 20\n"
                                  << "0.3 shot " << shot("back") << "\n"
                                  << "quit\n";
  test::ChildProcess game(
      "xvfb-run",
      {"-a", "-s", "-screen 0 1280x720x24", ARENA_BINARY, "--input-script", (dir / "walk.txt").string(), "--seed", "1",
       "--data-dir", (dir / "data").string(), "--set", "online.requiredPlayers=2", "--set",
       "online.startCreatingBotsAfter=0.5", "--set", "match.gameLength=10", "--set", "match.preparationTime=1"},
      dir / "log.txt");
  const int rc = game.WaitForExit(300);
  const std::string log = game.Log();
  ASSERT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("the script ends the program"), std::string::npos) << log;

  auto load = [&](const char* name) {
    test::Picture p = test::LoadPicture(shot(name));
    EXPECT_EQ(p.w, 1280) << name << "\n" << log;
    EXPECT_EQ(p.h, 720) << name;
    return p;
  };
  const test::Picture before = load("before-name"), named = load("name");
  if (before.w != 1280 || named.w != 1280) return;
  // The name typed over the old one shows in the name box, and was not there before.
  const SDL_Rect nameBox = Around(640, 314, 180, 26);
  EXPECT_TRUE(test::ShowsText(named, "Tester", {26}, {nameBox.x - 20, nameBox.y - 12, nameBox.w, nameBox.h}));
  EXPECT_FALSE(test::ShowsText(before, "Tester", {26}, {nameBox.x - 20, nameBox.y - 12, nameBox.w, nameBox.h}));
  EXPECT_FALSE(test::ShowsText(named, "Player", {26}, {nameBox.x - 20, nameBox.y - 12, nameBox.w, nameBox.h}))
      << "Ctrl+A then typing replaced the old name";

  // Each panel's header at the top of its panel (centre y in window pixels).
  struct Panel {
    const char* shot;
    const char* header;
    int size, centreY;
  } panels[] = {
      {"tutorial", "How to play", 32, 180},
      {"settings", "Settings", 34, 90},
      {"characters", "Choose your fighter", 32, 135},
      {"shop", "Weapon Shop", 34, 70},
      {"customise", "Customize", 34, 68},
      {"reward", "Daily Reward", 34, 160},
      {"lobby", "Custom Games", 34, 90},
      {"quit", "Quit the game?", 32, 315},
  };
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.shot);
    const test::Picture pic = load(p.shot);
    if (pic.w != 1280) continue;
    const test::TextMask m = test::MaskOf(p.header, p.size);
    EXPECT_TRUE(test::ShowsText(pic, p.header, {p.size}, Around(640 - m.w / 2, p.centreY - m.h / 2, 12, 16)))
        << test::FoundAt(pic, p.header, {p.size});
    EXPECT_FALSE(test::ShowsText(named, p.header, {p.size}, Around(640 - m.w / 2, p.centreY - m.h / 2, 12, 16)))
        << "not on the bare menu";
  }
  // The region button chosen is drawn chosen: the USA button changed, Europe's too, the rest did not.
  const test::Picture settings = load("settings"), region = load("region");
  if (settings.w == 1280 && region.w == 1280) {
    EXPECT_GT(Changed(settings, region, {420, 475, 120, 30}), 0.3) << "USA";
    EXPECT_GT(Changed(settings, region, {260, 475, 120, 30}), 0.3) << "Europe";
    EXPECT_LT(Changed(settings, region, {580, 475, 120, 30}), 0.05) << "Asia";
  }
  EXPECT_NE(ReadFile(dir / "data" / "prefs.json").find("\"us\""), std::string::npos) << "the region is kept";

  // The match shows the typed name over the character; the game-over screen
  // has its banner at the top, the name on the scoreboard and the way back.
  const test::Picture match = load("match"), over = load("game-over"), back = load("back");
  if (match.w == 1280) {
    EXPECT_TRUE(test::ShowsText(match, "Tester", {15}, {0, 0, 1280, 720}));
  }
  if (over.w == 1280) {
    EXPECT_TRUE(test::ShowsText(over, "Game Over", {28, 27, 26, 25, 24}, {0, 10, 1280, 60}))
        << test::FoundAt(over, "Game Over", {28, 27, 26, 25, 24});
    EXPECT_TRUE(test::ShowsText(over, "Tester", {24, 22, 20}, {300, 250, 600, 150}))
        << test::FoundAt(over, "Tester", {24, 22, 20});
    EXPECT_TRUE(test::ShowsText(over, "Return to Menu", {30, 28}, {0, 620, 1280, 80}))
        << test::FoundAt(over, "Return to Menu", {30, 28});
  }
  if (back.w == 1280) {
    EXPECT_TRUE(test::ShowsText(back, "Tester", {26}, nameBox)) << "back at the menu";
  }

  if (const char* keep = std::getenv("ARENA_KEEP_SHOTS"))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".png")
        fs::copy_file(e.path(), fs::path(keep) / ("walk-" + e.path().filename().string()),
                      fs::copy_options::overwrite_existing);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
