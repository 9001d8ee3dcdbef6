#pragma once
// Timed input from a text file, so a menu walk or a short fight repeats the
// same way in a window (tests, demos, screenshots). One event a line:
//
//   [DELAY] ACTION [ARGUMENTS]        # a comment
//
// (a comment is a line starting with '#' or a '#' standing alone as a word).
// DELAY is the seconds to wait after the previous line (default 0). Actions:
//   move X Y | move @WIDGET           the pointer to window pixels (top-left
//                                     origin) or to a widget's centre
//   click [BUTTON] X Y | @WIDGET      moves there and clicks (BUTTON: left,
//                                     right or middle; default left)
//   down KEY | up KEY | tap KEY       a key (names as in settings: a, space,
//                                     return, escape, leftarrow, alpha1, f11)
//                                     or mouse-left, mouse-right, mouse-middle
//   type TEXT                         text typed (the rest of the line, UTF-8)
//   wait @WIDGET [SECONDS]            until the widget is shown and, when it is
//                                     a button or other control, takes input
//                                     (default 30 s; past that the run stops
//                                     with an error)
//   shot FILE                         writes the next drawn frame to a PNG file
//   quit [CODE]                       ends the program (exit code, default 0)
// A WIDGET is an object name, or names from an ancestor down ("Settings/Close"
// is a Close with a Settings above it). At most one line takes effect per
// frame, so events of one moment reach the game on consecutive frames.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputSource.h"

namespace platform {

class Context;

struct InputScriptLine {
  enum class Action { Move, Click, Down, Up, Tap, Type, Wait, Shot, Quit };
  int number = 0;    // line in the file, from 1
  double delay = 0;  // seconds after the previous line
  Action action = Action::Move;
  std::string widget;  // "@" target without the "@"; empty for coordinates
  Vec2 point;          // window pixels, top-left origin
  Key key = Key::None;
  std::optional<MouseButton> button;  // click, and down/up/tap of a mouse button
  std::string text;                   // typed text, shot file
  double timeout = 30;                // wait
  int exitCode = 0;                   // quit
};

// Reads a script; every bad line gives "NAME:LINE: what was wrong" in
// `errors` and the result is then nullopt.
std::optional<std::vector<InputScriptLine>> ParseInputScript(std::string_view text, std::string_view name,
                                                             std::vector<std::string>* errors);

// Plays a script over another source (the window's devices, or none): what
// the script holds is added to what the devices hold; the script's pointer
// stays until the real pointer moves. Times are the frame's unscaled time.
class InputScriptPlayer final : public InputSource {
 public:
  // Screen centre of a shown widget, or nullopt when none by that path is
  // shown (with `ready`: shown and, when a control, taking input).
  using WidgetFinder = std::function<std::optional<Vec2>(std::string_view path, bool ready)>;
  // Writes the next drawn frame to a file; false when it cannot.
  using Shooter = std::function<bool(const std::string& path)>;

  InputScriptPlayer(Context& ctx, std::vector<InputScriptLine> lines, std::string name, InputSource* devices,
                    WidgetFinder widgets, Shooter shooter);

  InputSnapshot Sample() override;
  bool finished() const { return next_ >= lines_.size(); }

 private:
  // Runs the line due now, if any; false while waiting.
  void Step(double now);
  bool Run(const InputScriptLine& line, double now);
  void Fail(const InputScriptLine& line, const std::string& what);
  std::optional<Vec2> Target(const InputScriptLine& line);

  Context& ctx_;
  std::vector<InputScriptLine> lines_;
  std::string name_;
  InputSource* devices_;
  WidgetFinder widgets_;
  Shooter shooter_;
  std::size_t next_ = 0;
  double lastRan_ = -1;          // when the previous line ran (< 0: not started)
  double waitStart_ = -1;        // when the current wait line began
  InputSnapshot held_;           // keys and buttons the script holds, taps, typed text
  std::optional<Vec2> pointer_;  // the script's pointer (y up)
  Vec2 lastDevicePointer_;
};

}  // namespace platform
