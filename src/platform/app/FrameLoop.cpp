#include "platform/app/FrameLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace platform {
namespace {
// Shared by the loops of the whole process and not reset here: once it is set, a later RunFrames
// returns 0 without ticking.
std::atomic<bool> gStop{false};
extern "C" void OnStopSignal(int) { gStop = true; }
}  // namespace

void InstallStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

bool StopRequested() { return gStop.load(); }

namespace {

using SteadyClock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frame statistics over windows of real time, logged at the end of each.
class FrameStats {
 public:
  explicit FrameStats(double seconds) : seconds_(seconds) { Restart(); }
  void Add(Context& ctx, SteadyClock::duration work) {
    // Returning before the push keeps workMs_ from growing when statistics are off.
    if (seconds_ <= 0) return;
    workMs_.push_back(std::chrono::duration<double, std::milli>(work).count());
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start_).count();
    if (elapsed < seconds_) return;
    std::sort(workMs_.begin(), workMs_.end());
    auto at = [this](double p) {
      // The index is rounded down: with 100 sorted samples, p95 reads index 94 (0.95 x 99 =
      // 94.05).
      return workMs_[static_cast<std::size_t>(p * static_cast<double>(workMs_.size() - 1))];
    };
    // CPU time is summed over all threads of the process, so the figure can exceed 100%.
    const double cpu = (ProcessCpuSeconds() - cpuStart_) / elapsed * 100;
    log::Info("frames: ", Fixed(static_cast<double>(workMs_.size()) / elapsed), " fps over ", Fixed(elapsed),
              " s; work per frame median ", Fixed(at(0.5)), " ms, p95 ", Fixed(at(0.95)), " ms, max ",
              Fixed(workMs_.back()), " ms; cpu ", Fixed(cpu), "% (scene ", ctx.scenes().activeScene(), ")");
    Restart();
  }

 private:
  static std::string Fixed(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
  }
  void Restart() {
    workMs_.clear();
    start_ = SteadyClock::now();
    cpuStart_ = ProcessCpuSeconds();
  }
  double seconds_;
  std::vector<double> workMs_;
  SteadyClock::time_point start_;
  double cpuStart_ = 0;
};

}  // namespace

#ifdef __EMSCRIPTEN__
// The browser draws a frame when it asks for one (requestAnimationFrame):
// each call runs at most one frame, skipping calls that come sooner than the
// target rate wants. The loop outlives the caller's stack frame, which the
// browser's main loop never returns to.
struct BrowserLoop {
  Context* ctx;
  FrameLoopOptions options;
  std::chrono::nanoseconds budget;
  SteadyClock::time_point next = SteadyClock::now();
  std::int64_t frames = 0;
  FrameStats stats;
};

void BrowserFrame(void* arg) {
  auto& l = *static_cast<BrowserLoop*>(arg);
  if (l.ctx->quitRequested() || (l.options.maxFrames >= 0 && l.frames >= l.options.maxFrames)) {
    emscripten_cancel_main_loop();
    log::Info("frames: stopped after ", l.frames, " frames");
    return;
  }
  const auto now = SteadyClock::now();
  // A quarter of a display frame early still counts as on time.
  if (l.budget.count() > 0 && now + std::chrono::milliseconds(4) < l.next) return;
  l.ctx->TickFromClock();
  ++l.frames;
  if (l.options.afterFrame && !l.options.afterFrame()) l.options.maxFrames = l.frames;
  if (l.options.frameRateSource)
    if (int rate = l.options.frameRateSource(); rate > 0) l.budget = std::chrono::nanoseconds(1'000'000'000LL / rate);
  l.stats.Add(*l.ctx, SteadyClock::now() - now);
  l.next = std::max(l.next + l.budget, now);
}
#endif

std::int64_t RunFrames(Context& ctx, const FrameLoopOptions& options) {
  auto budgetFor = [](int rate) {
    return rate > 0 ? std::chrono::nanoseconds(1'000'000'000LL / rate) : std::chrono::nanoseconds(0);
  };
#ifdef __EMSCRIPTEN__
  // Never freed: the browser runs it until the page closes.
  auto* loop = new BrowserLoop{
      &ctx, options, budgetFor(options.frameRate), SteadyClock::now(), 0, FrameStats(options.statsSeconds)};
  // Does not return: the browser's event loop calls BrowserFrame from now on.
  emscripten_set_main_loop_arg(BrowserFrame, loop, 0, true);
  return 0;
#else
  auto frameBudget = budgetFor(options.frameRate);
  auto next = SteadyClock::now();
  std::int64_t frames = 0;
  FrameStats stats(options.statsSeconds);
  while (!ctx.quitRequested() && !StopRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
    const auto frameStart = SteadyClock::now();
    if (frameBudget.count() > 0) {
      ctx.TickFromClock();
    } else {
      ctx.Tick(kUnpacedFrameSeconds);  // simulated time: as fast as the machine goes
    }
    ++frames;
    if (options.afterFrame && !options.afterFrame()) break;
    if (options.frameRateSource && frameBudget.count() > 0)
      if (int rate = options.frameRateSource(); rate > 0) frameBudget = budgetFor(rate);
    stats.Add(ctx, SteadyClock::now() - frameStart);
    if (frameBudget.count() > 0) {
      next += frameBudget;
      auto now = SteadyClock::now();
      if (next > now) {
        std::this_thread::sleep_until(next);
      } else if (now - next > frameBudget * 4) {
        next = now;  // far behind: do not try to catch up
      }
    }
  }
  return frames;
#endif
}

}  // namespace platform
