#include "platform/app/FrameLoop.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/core/Context.h"

namespace platform {
namespace {
std::atomic<bool> gStop{false};
extern "C" void OnStopSignal(int) { gStop = true; }
}  // namespace

void InstallStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

bool StopRequested() { return gStop.load(); }

std::int64_t RunFrames(Context& ctx, const FrameLoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  auto budgetFor = [](int rate) {
    return rate > 0 ? std::chrono::nanoseconds(1'000'000'000LL / rate) : std::chrono::nanoseconds(0);
  };
  auto frameBudget = budgetFor(options.frameRate);
  auto next = Clock::now();
  std::int64_t frames = 0;
  while (!ctx.quitRequested() && !StopRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
    if (frameBudget.count() > 0) {
      ctx.TickFromClock();
    } else {
      ctx.Tick(kUnpacedFrameSeconds);  // simulated time: as fast as the machine goes
    }
    ++frames;
    if (options.afterFrame && !options.afterFrame()) break;
    if (options.frameRateSource && frameBudget.count() > 0)
      if (int rate = options.frameRateSource(); rate > 0) frameBudget = budgetFor(rate);
    if (frameBudget.count() > 0) {
      next += frameBudget;
      auto now = Clock::now();
      if (next > now) {
        std::this_thread::sleep_until(next);
      } else if (now - next > frameBudget * 4) {
        next = now;  // far behind: do not try to catch up
      }
    }
  }
  return frames;
}

}  // namespace platform
