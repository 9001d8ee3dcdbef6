// Input scripts: every bad line is refused with its number and what is wrong;
// a played script reaches Input at its times, over the devices' own input,
// clicks at widgets and coordinates, waits for a widget and stops the
// program when it never shows.
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/render/Screen.h"

using namespace platform;

namespace {

// Checks the text form of input scripts and then plays scripts against a real Input. The parser
// either returns the lines or fills a list of errors, each with source name and line number. The
// player is installed as the source of Input, on top of a scripted device source, and works
// through its lines as the context ticks. It finds widgets and takes screenshots through
// callbacks, which the fixture answers from its own maps and lists.
TEST(InputScriptParseTest, BadLinesAreReportedWithTheirNumberAndWhatIsWrong) {
  struct Case {
    const char* line;
    const char* error;  // part of the message
  } cases[] = {
      {"clik 3 4", "unknown action \"clik\""},
      {"-1 tap a", "delay \"-1\""},
      {"1.5x tap a", "delay \"1.5x\""},
      {"2", "a delay without an action"},
      {"tap spcae", "unknown key \"spcae\""},
      {"down mouse-side", "unknown mouse button"},
      {"down a b", "wants one key name"},
      {"move 3", "wants X Y"},
      {"move -3 4", "must not be negative"},
      {"click left @", "wants X Y"},
      {"type", "wants the text"},
      {"wait Close", "wants @WIDGET"},
      {"wait @Close soon", "not a positive number"},
      {"shot", "wants a file name"},
      {"quit 300", "exit code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseInputScript(std::string("# a walk\n\ntap a\n") + c.line + "\n", "walk.txt", &errors));
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only there, so this tests how the message
    // begins.
    EXPECT_EQ(errors[0].rfind("walk.txt:4: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
  // Every bad line is listed, not just the first.
  std::vector<std::string> errors;
  EXPECT_FALSE(ParseInputScript("jump\ntap a\nfly\r\n", "s", &errors));
  // The valid line between the two bad ones adds no error, and the Windows line ending on the last
  // one is accepted.
  EXPECT_EQ(errors.size(), 2u);
}

TEST(InputScriptParseTest, ReadsEveryActionWithItsDelayAndComments) {
  std::vector<std::string> errors;
  auto lines = ParseInputScript(
      "0.5 click @Settings/Close   # close it\n"
      "click right 10 20\n"
      "  .25  down LeftArrow\n"
      "type Player #1 # the name\n"
      "wait @ReturnToMenu 90\n"
      "shot out/over.png\n"
      "tap mouse-middle\n"
      "quit 3\n",
      "s", &errors);
  ASSERT_TRUE(lines) << (errors.empty() ? "" : errors[0]);
  ASSERT_EQ(lines->size(), 8u);
  const auto& l = *lines;
  using A = InputScriptLine::Action;
  EXPECT_EQ(l[0].action, A::Click);
  EXPECT_DOUBLE_EQ(l[0].delay, 0.5);
  EXPECT_EQ(l[0].widget, "Settings/Close");
  // The left button is used when the script names none.
  EXPECT_EQ(l[0].button, MouseButton::Left);
  EXPECT_EQ(l[1].button, MouseButton::Right);
  EXPECT_EQ(l[1].point, Vec2(10, 20));
  EXPECT_EQ(l[2].number, 3);
  // Leading blanks and a number without a leading zero are accepted.
  EXPECT_DOUBLE_EQ(l[2].delay, 0.25);
  EXPECT_EQ(l[2].key, Key::LeftArrow);
  // The # in "#1" belongs to the text, while the one followed by a blank starts a comment. The
  // blank before the comment is cut as well.
  EXPECT_EQ(l[3].text, "Player #1");
  EXPECT_EQ(l[4].widget, "ReturnToMenu");
  EXPECT_DOUBLE_EQ(l[4].timeout, 90);
  EXPECT_EQ(l[5].text, "out/over.png");
  EXPECT_EQ(l[6].button, MouseButton::Middle);
  EXPECT_EQ(l[7].exitCode, 3);
}

struct InputScriptPlayTest : ::testing::Test {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  ScriptedInputSource devices;
  Input& input = ctx.Get<Input>();
  // The transparent comparison lets find() take a string_view without building a string.
  std::map<std::string, Vec2, std::less<>> shown;  // widgets on screen (y up)
  std::set<std::string> busy;                      // shown but not taking input
  std::vector<std::string> shots;

  void Play(const std::string& text) {
    std::vector<std::string> errors;
    auto lines = ParseInputScript(text, "s", &errors);
    ASSERT_TRUE(lines) << errors[0];
    // With ready set, the player asks for a widget that also takes input, so a busy one is
    // answered as if it were not there.
    auto finder = [this](std::string_view path, bool ready) -> std::optional<Vec2> {
      auto it = shown.find(path);
      if (it == shown.end() || (ready && busy.count(std::string(path)))) return std::nullopt;
      return it->second;
    };
    auto shooter = [this](const std::string& path) {
      shots.push_back(path);
      return true;
    };
    // Both callbacks capture the fixture, and the player gets a plain pointer to devices.
    input.SetSource(std::make_shared<InputScriptPlayer>(ctx, *lines, "s", &devices, finder, shooter));
  }
  // Runs frames of 0.1 s until `seconds` of them have passed.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) ctx.Tick(0.1f);
  }
};

TEST_F(InputScriptPlayTest, EventsReachInputAtTheirTimesOverTheDevices) {
  // The height matters: script coordinates count from the top, so y = 50 becomes 600 - 50 = 550.
  ctx.Get<Screen>().Resize(800, 600);
  Play(
      "1 down d\n"
      "0.5 up d\n"
      "click 100 50\n"
      "type Tester\n"
      "shot a.png\n"
      "down leftcontrol\n"
      "tap a\n");
  devices.Press(Key::Space);  // the keyboard keeps working under the script
  Run(0.8);
  EXPECT_FALSE(input.GetKey(Key::D));
  EXPECT_TRUE(input.GetKey(Key::Space));
  Run(0.4);
  EXPECT_TRUE(input.GetKey(Key::D));
  Run(0.3);
  // The delay of 0.5 counts from the previous action, not from the start, so the key is still down
  // at 1.5 s and is released in the next frame.
  EXPECT_TRUE(input.GetKey(Key::D));
  Run(0.1);
  EXPECT_FALSE(input.GetKey(Key::D));
  // The click: the next frame, at the point from the top-left corner.
  Run(0.1);
  EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Left));
  EXPECT_EQ(input.mousePosition(), Vec2(100, 550));
  Run(0.1);
  // The click is spread over two frames, so press and release are each seen once. The typed text
  // arrives in the same frame as the release.
  EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
  EXPECT_EQ(input.inputString(), "Tester");
  Run(0.1);
  EXPECT_EQ(shots, std::vector<std::string>{"a.png"});
  // Two frames, one for holding Control and one for the tap.
  Run(0.2);
  EXPECT_EQ(input.inputString(), std::string(1, TextKeys::kSelectAll)) << "Ctrl+A selects all in text fields";
  EXPECT_TRUE(input.GetKeyDown(Key::A));
  Run(0.1);
  // A tap releases its key in the next frame, while a key pressed with down is held until the
  // script lifts it.
  EXPECT_FALSE(input.GetKey(Key::A));
  EXPECT_TRUE(input.GetKey(Key::LeftControl));
  // The real pointer takes over as soon as it moves.
  devices.MoveMouse({5, 5});
  Run(0.1);
  EXPECT_EQ(input.mousePosition(), Vec2(5, 5));
  // Reaching the end of the script does not ask the program to quit.
  EXPECT_FALSE(ctx.quitRequested());
}

TEST_F(InputScriptPlayTest, WaitsForAWidgetThenClicksItsCentre) {
  Play(
      "wait @Game/ReturnToMenu 5\n"
      "click @Game/ReturnToMenu\n"
      "0.5 quit 4\n");
  // Two of the five seconds allowed for the wait.
  Run(2);
  EXPECT_FALSE(input.GetMouseButton(MouseButton::Left));
  shown["Game/ReturnToMenu"] = {640, 40};
  busy.insert("Game/ReturnToMenu");
  Run(1);
  EXPECT_FALSE(input.GetMouseButton(MouseButton::Left)) << "shown, but not taking input yet";
  busy.clear();
  Run(0.2);
  EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Left));
  // A widget's position is used as the finder gives it, without the flip that coordinates written
  // in a script go through.
  EXPECT_EQ(input.mousePosition(), Vec2(640, 40));
  EXPECT_FALSE(ctx.quitRequested());
  Run(0.6);
  EXPECT_TRUE(ctx.quitRequested());
  EXPECT_EQ(ctx.exitCode(), 4);
}

TEST_F(InputScriptPlayTest, AWidgetThatNeverShowsStopsTheRunWithAnError) {
  for (const char* script : {"wait @Missing 1\ntap a\n", "click @Missing\ntap a\n"}) {
    SCOPED_TRACE(script);
    // A quit request and its exit code belong to the context, so each script gets a new one.
    Context fresh{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
    Input& in = fresh.Get<Input>();
    std::vector<std::string> errors;
    // With no devices and no screenshot callback the script plays alone, and the finder never
    // finds anything.
    in.SetSource(std::make_shared<InputScriptPlayer>(
        fresh, *ParseInputScript(script, "s", &errors), "s", nullptr,
        [](std::string_view, bool) { return std::nullopt; }, nullptr));
    // Both scripts have to give up within 15 frames, or 1.5 s, although only the first states a
    // limit of its own.
    for (int i = 0; i < 15 && !fresh.quitRequested(); ++i) fresh.Tick(0.1f);
    EXPECT_TRUE(fresh.quitRequested());
    EXPECT_EQ(fresh.exitCode(), 1);
    // One more frame after the quit request gives the following tap its chance to be played, which
    // must not happen.
    fresh.Tick(0.1f);
    EXPECT_FALSE(in.GetKey(Key::A)) << "nothing after the failed line is played";
  }
}

}  // namespace
