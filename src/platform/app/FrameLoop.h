#pragma once
// Runs a context's frames until it asks to quit, a frame budget is spent or a
// stop signal arrives. Headless runs pace themselves to a target frame rate
// on the real clock (network play needs real time).
#include <cstdint>
#include <functional>

namespace platform {

class Context;

inline constexpr float kUnpacedFrameSeconds = 1.0f / 60.0f;

struct FrameLoopOptions {
  std::int64_t maxFrames = -1;  // < 0: no limit
  int frameRate = 60;           // target frames per second on the real clock; 0: as fast
                                // as possible, each frame counting kUnpacedFrameSeconds
  // Called after every frame; return false to stop.
  std::function<bool()> afterFrame;
  // When set, asked every frame for the rate to pace to (values > 0 replace
  // frameRate; the menu's frame-rate choice changes it while running).
  std::function<int()> frameRateSource;
  // > 0: every statsSeconds of real time, log the frame rate, the work time
  // per frame (the frame without the wait for the next one) and the
  // process's CPU use, with the scene that was showing.
  double statsSeconds = 0;
};

// Installs SIGINT/SIGTERM handlers that ask running loops to stop.
void InstallStopSignals();
bool StopRequested();

// Returns the number of frames run.
std::int64_t RunFrames(Context& ctx, const FrameLoopOptions& options);

}  // namespace platform
