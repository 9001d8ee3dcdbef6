#pragma once
// The game in a window: the SDL backend attached to a client and the frame
// loop, optionally writing the last frame to a PNG file.
#include <cstdint>
#include <string>

#include "platform/sdl/SdlBackend.h"

namespace platform {
class Context;
}

namespace arena {

struct LoadedInputScript;

struct WindowOptions {
  bool fullscreen = false;
  bool vsync = true;
  platform::RendererChoice renderer = platform::RendererChoice::Automatic;
  std::int64_t maxFrames = -1;  // < 0: until closed
  int frameRate = 60;
  double statsSeconds = 0;                    // > 0: log frame statistics this often
  std::string screenshot;                     // PNG of the last frame; needs maxFrames > 0
  const LoadedInputScript* script = nullptr;  // played over the window's devices when loaded
};

// Runs until the window closes, the frames are spent or a stop signal comes;
// returns the exit code (2 when the window cannot open, 1 when the
// screenshot was not written).
int RunWindowed(platform::Context& ctx, const WindowOptions& options);

}  // namespace arena
