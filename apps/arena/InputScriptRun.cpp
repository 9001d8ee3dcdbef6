/*
 * Reads a whole input script and checks it before the game starts, then installs a player for it
 * as the source of the client's Input. A script with any bad line is refused as a whole, so a run
 * does not stop halfway over a typing error.
 */
#include "InputScriptRun.h"

#include <fstream>
#include <sstream>

#include "platform/core/Context.h"
#include "platform/input/Input.h"
#include "platform/ui/WidgetLookup.h"

namespace arena {

bool LoadInputScript(const std::string& file, bool headless, LoadedInputScript& out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    if (error) *error = "cannot read the input script " + file;
    return false;
  }
  std::vector<std::string> errors;
  auto lines = platform::ParseInputScript(text.str(), file, &errors);
  // Screenshots need a window, so a headless run reports each such line here, in the same list as
  // the parse errors.
  if (lines && headless) {
    for (const auto& line : *lines)
      if (line.action == platform::InputScriptLine::Action::Shot)
        errors.push_back(file + ":" + std::to_string(line.number) + ": shot: needs a window (drop --headless)");
  }
  if (!lines || !errors.empty()) {
    if (error) {
      error->clear();
      for (const auto& e : errors) *error += (error->empty() ? "" : "\n") + e;
    }
    return false;
  }
  out.name = file;
  out.lines = std::move(*lines);
  out.loaded = true;
  return true;
}

void PlayInputScript(platform::Context& ctx, const LoadedInputScript& script, platform::InputSource* devices,
                     platform::InputScriptPlayer::Shooter shooter) {
  // Widgets are looked up by path when the player asks, not when the script is loaded, so a script
  // can name widgets that do not exist yet.
  auto finder = [&ctx](std::string_view path, bool ready) {
    return platform::ShownWidgetCentre(ctx.world(), path, ready);
  };
  ctx.Get<platform::Input>().SetSource(std::make_shared<platform::InputScriptPlayer>(
      ctx, script.lines, script.name, devices, std::move(finder), std::move(shooter)));
}

}  // namespace arena
