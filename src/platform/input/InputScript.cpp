/*
 * Turns script text into a list of timed lines and replays them as input laid over a device
 * source. ParseInputScript strips comments, reads an optional delay and hands the rest to
 * ReadAction, which fills one InputScriptLine. During play, Sample takes the devices' snapshot,
 * lets Step run at most one due line, and merges in held_, the state that Run changes. Keys and
 * buttons in held_ last until a line releases them, while taps and text last for one snapshot. A
 * failure in Run moves next_ to the end of the list and requests exit code 1.
 */
#include "platform/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"

namespace platform {
namespace {

using Action = InputScriptLine::Action;

struct ActionName {
  std::string_view name;
  Action action;
};
// Names match exactly, so "Click" is unknown. A new action also needs a case in ReadAction and in
// Run.
constexpr ActionName kActions[] = {
    {"move", Action::Move}, {"click", Action::Click}, {"down", Action::Down},
    {"up", Action::Up},     {"tap", Action::Tap},     {"type", Action::Type},
    {"wait", Action::Wait}, {"shot", Action::Shot},   {"quit", Action::Quit},
};

std::optional<MouseButton> ButtonNamed(std::string_view name) {
  if (name == "left") return MouseButton::Left;
  if (name == "right") return MouseButton::Right;
  if (name == "middle") return MouseButton::Middle;
  return std::nullopt;
}

// Accepts s only if all of it is one finite number: "12x" stops early and fails, and "inf" parses
// but is turned down. On failure out may already have been written, as it is for "12x".
bool ParseNumber(std::string_view s, double& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the first word; `rest` keeps what follows it, trimmed.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  std::size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
  return word;
}

std::vector<std::string_view> Words(std::string_view rest) {
  std::vector<std::string_view> out;
  while (!(rest = Trim(rest)).empty()) out.push_back(NextWord(rest));
  return out;
}

// A pointer target: "@PATH" or "X Y". Empty on success, else what is wrong.
std::string ReadTarget(const std::vector<std::string_view>& args, std::size_t from, InputScriptLine& line) {
  const std::size_t n = args.size() - from;
  // A lone "@" has no name, so it falls through to the error below.
  if (n == 1 && args[from].size() > 1 && args[from][0] == '@') {
    line.widget = std::string(args[from].substr(1));
    return {};
  }
  double x = 0, y = 0;
  if (n == 2 && ParseNumber(args[from], x) && ParseNumber(args[from + 1], y)) {
    if (x < 0 || y < 0) return "coordinates must not be negative";
    line.point = {static_cast<float>(x), static_cast<float>(y)};
    return {};
  }
  return "wants X Y (window pixels from the top-left corner) or @WIDGET";
}

// Parses the action and its arguments. Empty on success, else what is wrong.
std::string ReadAction(std::string_view word, std::string_view rest, InputScriptLine& line) {
  const ActionName* found = nullptr;
  for (const auto& a : kActions)
    if (a.name == word) found = &a;
  if (!found)
    return "unknown action \"" + std::string(word) + "\" (move, click, down, up, tap, type, wait, shot, quit)";
  line.action = found->action;
  const std::vector<std::string_view> args = Words(rest);
  const std::string what = std::string(word) + ": ";
  switch (line.action) {
    case Action::Move: {
      std::string e = ReadTarget(args, 0, line);
      return e.empty() ? e : what + e;
    }
    case Action::Click: {
      std::size_t from = 0;
      line.button = MouseButton::Left;
      // A button name is consumed by from++: "click right 10 20" reads its target from index 1,
      // "click 10 20" from index 0 with the left button.
      if (!args.empty() && ButtonNamed(args[0])) line.button = ButtonNamed(args[from++]);
      std::string e = ReadTarget(args, from, line);
      return e.empty() ? e : what + e;
    }
    case Action::Down:
    case Action::Up:
    case Action::Tap: {
      if (args.size() != 1) return what + "wants one key name";
      if (args[0].starts_with("mouse-")) {
        line.button = ButtonNamed(args[0].substr(6));
        if (!line.button)
          return what + "unknown mouse button \"" + std::string(args[0]) +
                 "\" (mouse-left, "
                 "mouse-right, mouse-middle)";
        return {};
      }
      auto key = KeyFromName(args[0]);
      if (!key) return what + "unknown key \"" + std::string(args[0]) + "\"";
      line.key = *key;
      return {};
    }
    case Action::Type:
      if (rest.empty()) return what + "wants the text to type";
      // Taken from rest and not from args, so runs of blanks inside the text survive.
      line.text = std::string(rest);
      return {};
    case Action::Wait: {
      if (args.empty() || args.size() > 2 || args[0].size() < 2 || args[0][0] != '@')
        return what + "wants @WIDGET and an optional time limit in seconds";
      line.widget = std::string(args[0].substr(1));
      if (args.size() == 2 && (!ParseNumber(args[1], line.timeout) || line.timeout <= 0))
        return what + "the time limit \"" + std::string(args[1]) + "\" is not a positive number of seconds";
      return {};
    }
    case Action::Shot:
      if (rest.empty()) return what + "wants a file name";
      line.text = std::string(rest);
      return {};
    case Action::Quit: {
      double code = 0;
      if (args.size() > 1 ||
          (args.size() == 1 && (!ParseNumber(args[0], code) || code < 0 || code > 255 || code != std::floor(code))))
        return what + "wants an optional exit code 0..255";
      line.exitCode = static_cast<int>(code);
      return {};
    }
  }
  return {};
}

}  // namespace

// Parsing goes on after a bad line so that one pass reports them all, but a single error discards
// the whole script. Skipped lines still count in number; errors may be null.
std::optional<std::vector<InputScriptLine>> ParseInputScript(std::string_view text, std::string_view name,
                                                             std::vector<std::string>* errors) {
  std::vector<InputScriptLine> lines;
  bool ok = true;
  int number = 0;
  while (!text.empty()) {
    ++number;
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // A comment is a line starting with '#', or a '#' standing alone as a
    // word, so typed text may hold "#1".
    std::string_view rest = Trim(raw);
    if (rest.starts_with('#')) continue;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    // rest does not start with '#' here, so at is at least 1 and rest[at - 1] is valid. "type #1
    // wins # note" passes over the first '#', since a '1' follows it, and is cut to "type #1
    // wins".
    for (std::size_t at = rest.find('#'); at != std::string_view::npos; at = rest.find('#', at + 1))
      if (blank(rest[at - 1]) && (at + 1 == rest.size() || blank(rest[at + 1]))) {
        rest = Trim(rest.substr(0, at));
        break;
      }
    if (rest.empty()) continue;
    InputScriptLine line;
    line.number = number;
    std::string_view word = NextWord(rest);
    std::string error;
    // No action name begins with these characters, so such a word must be a delay. '-' is among
    // them so that "-1 tap a" gets the delay message, not "unknown action".
    if (!word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.' || word[0] == '-')) {
      if (!ParseNumber(word, line.delay) || line.delay < 0)
        error = "the delay \"" + std::string(word) + "\" is not a number of seconds (0 or more)";
      else if (rest.empty()) error = "a delay without an action";
      else word = NextWord(rest);
    }
    if (error.empty()) error = ReadAction(word, rest, line);
    if (!error.empty()) {
      ok = false;
      if (errors) errors->push_back(std::string(name) + ":" + std::to_string(number) + ": " + error);
      continue;
    }
    lines.push_back(std::move(line));
  }
  if (!ok) return std::nullopt;
  return lines;
}

// devices is not owned and must outlive the player; when it is null, Sample starts from an empty
// snapshot.
InputScriptPlayer::InputScriptPlayer(Context& ctx, std::vector<InputScriptLine> lines, std::string name,
                                     InputSource* devices, WidgetFinder widgets, Shooter shooter)
    : ctx_(ctx),
      lines_(std::move(lines)),
      name_(std::move(name)),
      devices_(devices),
      widgets_(std::move(widgets)),
      shooter_(std::move(shooter)) {}

// Ends the run by moving next_ past the last line, which makes finished() true. Keys already in
// held_ stay held.
void InputScriptPlayer::Fail(const InputScriptLine& line, const std::string& what) {
  log::Error(name_, ":", line.number, ": ", what);
  next_ = lines_.size();
  ctx_.RequestQuit(1);
}

std::optional<Vec2> InputScriptPlayer::Target(const InputScriptLine& line) {
  // Script y runs down from the top and snapshot y runs up from the bottom: with a screen height
  // of 720, y 20 becomes 700.
  if (line.widget.empty()) return Vec2{line.point.x, static_cast<float>(ctx_.Get<Screen>().height) - line.point.y};
  std::optional<Vec2> at = widgets_ ? widgets_(line.widget, false) : std::nullopt;
  if (!at) Fail(line, "no widget \"" + line.widget + "\" is shown");
  return at;
}

bool InputScriptPlayer::Run(const InputScriptLine& line, double now) {
  // Shared by down, up and tap. The tapped flag is set beside the held one so that a press still
  // shows for one snapshot after tap clears the held state.
  auto setKey = [&](bool down) {
    if (line.button) {
      held_.mouseButtons[static_cast<std::size_t>(*line.button)] = down;
      if (down) held_.mouseTapped[static_cast<std::size_t>(*line.button)] = true;
      return;
    }
    held_.keys[static_cast<std::size_t>(line.key)] = down;
    if (!down) return;
    held_.keysTapped[static_cast<std::size_t>(line.key)] = true;
    // Editing keys also travel in the typed text, as a window's keyboard sends them.
    switch (line.key) {
      case Key::Backspace: held_.text += TextKeys::kBackspace; break;
      case Key::Delete: held_.text += TextKeys::kDelete; break;
      case Key::LeftArrow: held_.text += TextKeys::kLeft; break;
      case Key::RightArrow: held_.text += TextKeys::kRight; break;
      case Key::Home: held_.text += TextKeys::kHome; break;
      case Key::End: held_.text += TextKeys::kEnd; break;
      case Key::A:
        // Looks only at the script's own Control keys; one held on the real keyboard is not in
        // held_.
        if (held_.KeyHeld(Key::LeftControl) || held_.KeyHeld(Key::RightControl)) held_.text += TextKeys::kSelectAll;
        break;
      default: break;
    }
  };
  switch (line.action) {
    case Action::Move:
    case Action::Click: {
      std::optional<Vec2> at = Target(line);
      if (!at) return false;
      pointer_ = at;
      // Only the tapped flag is set, so no release is needed. pointer_ was set just above, so one
      // snapshot can carry both the position and the click.
      if (line.action == Action::Click) held_.mouseTapped[static_cast<std::size_t>(*line.button)] = true;
      return true;
    }
    case Action::Down: setKey(true); return true;
    case Action::Up: setKey(false); return true;
    case Action::Tap:
      setKey(true);
      if (line.button) held_.mouseButtons[static_cast<std::size_t>(*line.button)] = false;
      else held_.keys[static_cast<std::size_t>(line.key)] = false;
      return true;
    case Action::Type: held_.text += line.text; return true;
    case Action::Wait:
      // Checked before the time limit, so a widget that appears on a late frame still counts.
      // Resetting waitStart_ lets the next wait line start its own clock.
      if (widgets_ && widgets_(line.widget, true)) {
        waitStart_ = -1;
        return true;
      }
      if (waitStart_ < 0) waitStart_ = now;
      if (now - waitStart_ > line.timeout) {
        std::ostringstream what;
        what << "\"" << line.widget << "\" was not shown (or did not take input) within " << line.timeout << " s";
        Fail(line, what.str());
      }
      return false;
    case Action::Shot:
      if (!shooter_ || !shooter_(line.text)) Fail(line, "cannot write a screenshot to \"" + line.text + "\"");
      return true;
    case Action::Quit:
      log::Info(name_, ":", line.number, ": the script ends the program");
      ctx_.RequestQuit(line.exitCode);
      return true;
  }
  return true;
}

void InputScriptPlayer::Step(double now) {
  if (finished()) return;
  // The clock starts at the first sampled frame, so the first line's delay counts from there.
  if (lastRan_ < 0) lastRan_ = now;
  const InputScriptLine& line = lines_[next_];
  // The 1e-9 absorbs rounding, so a delay is not missed by a whole frame when the difference comes
  // out a hair short.
  if (now - lastRan_ + 1e-9 < line.delay) return;
  // Run can return true after Fail, as it does for a failed shot, so finished() is tested again.
  // Without that, next_ would step past the end and a failed run would log "every line played".
  if (!Run(line, now) || finished()) return;
  lastRan_ = now;
  ++next_;
  if (finished()) log::Info(name_, ": every line played");
}

InputSnapshot InputScriptPlayer::Sample() {
  InputSnapshot out = devices_ ? devices_->Sample() : InputSnapshot{};
  // Step runs before the merge so that what a line does lands in this very snapshot.
  Step(ctx_.time().unscaledTime);
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    out.keys[i] = out.keys[i] || held_.keys[i];
    out.keysTapped[i] = out.keysTapped[i] || held_.keysTapped[i];
  }
  for (std::size_t i = 0; i < kMouseButtonCount; ++i) {
    out.mouseButtons[i] = out.mouseButtons[i] || held_.mouseButtons[i];
    out.mouseTapped[i] = out.mouseTapped[i] || held_.mouseTapped[i];
  }
  out.text += held_.text;
  // Text and taps belong to this snapshot alone; left in place they would repeat every frame. The
  // held keys and buttons are kept, so one the script never releases stays down even after its
  // last line.
  held_.text.clear();
  held_.keysTapped.fill(false);
  held_.mouseTapped.fill(false);
  // The real pointer takes over once it moves.
  if (out.mousePosition != lastDevicePointer_) pointer_.reset();
  // Stores the device's own position before the script's replaces it; otherwise the script's moves
  // would look like real ones.
  lastDevicePointer_ = out.mousePosition;
  if (pointer_) out.mousePosition = *pointer_;
  return out;
}

}  // namespace platform
