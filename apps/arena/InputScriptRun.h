#pragma once
// --input-script FILE: the script read before the game starts, then played
// through the client's Input over the window's devices (or none headless).
#include <string>
#include <vector>

#include "platform/input/InputScript.h"

namespace platform {
class Context;
}

namespace arena {

struct LoadedInputScript {
  std::string name;  // the file, for messages
  std::vector<platform::InputScriptLine> lines;
  bool loaded = false;
};

// Reads and checks FILE; false with every bad line in `error` (one a line).
bool LoadInputScript(const std::string& file, bool headless, LoadedInputScript& out, std::string* error);

// Plays it from the next frame; `shooter` writes screenshots (nullptr headless).
void PlayInputScript(platform::Context& ctx, const LoadedInputScript& script, platform::InputSource* devices,
                     platform::InputScriptPlayer::Shooter shooter);

}  // namespace arena
