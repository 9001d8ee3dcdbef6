#include "platform/core/Context.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform {
namespace {
thread_local Context* tCurrent = nullptr;
}

Context::Context(ContextOptions options)
    : name_(std::move(options.name)),
      clock_(options.clock ? std::move(options.clock) : std::make_shared<SystemClock>()),
      random_(options.seed),
      presentationRandom_(options.seed ^ 0xA5A5F00DCAFEBEEFull),
      scheduler_(time_),
      world_(*this),
      scenes_(world_),
      maxFixedSteps_(std::max(1, options.maxFixedStepsPerFrame)) {}

Context::~Context() {
  // Teardown code that asks for Current() gets this context.
  ContextScope scope(*this);
  // Objects go while the services still exist, so their teardown can use them.
  world_.Clear();
  // Services go newest first: later ones may use earlier ones.
  while (!services_.empty()) services_.pop_back();
}

Context* Context::Current() { return tCurrent; }

void Context::AddSubsystem(Subsystem* s) {
  if (std::find(subsystems_.begin(), subsystems_.end(), s) == subsystems_.end()) subsystems_.push_back(s);
}

void Context::RemoveSubsystem(Subsystem* s) { std::erase(subsystems_, s); }

void Context::Tick(float realSeconds) {
  ContextScope scope(*this);
  if (realSeconds < 0) realSeconds = 0;
  // Only game time is clipped; the unscaled values keep the full duration.
  float dt = std::min(realSeconds, time_.maximumDeltaTime);
  time_.unscaledDeltaTime = realSeconds;
  time_.unscaledTime += realSeconds;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  ++time_.frameCount;

  // Subsystems may be added or removed while they run: iterate a copy.
  auto subsystems = subsystems_;
  auto stillThere = [this](Subsystem* s) {
    return std::find(subsystems_.begin(), subsystems_.end(), s) != subsystems_.end();
  };
  // A subsystem removed by an earlier one in this pass is skipped, as its pointer may no longer be
  // valid.
  for (Subsystem* s : subsystems)
    if (stillThere(s)) s->BeginFrame();

  world_.RunStarts();
  world_.RunUpdate();
  scheduler_.RunDue();

  fixedAccumulator_ += time_.deltaTime;
  int steps = 0;
  const float frameDelta = time_.deltaTime;
  // With a step of 0.02 s, a 0.05 s frame runs two steps and carries about 0.01 s over. During a
  // step deltaTime holds the step length; the frame's value is restored after the loop.
  while (fixedAccumulator_ >= time_.fixedDeltaTime && steps < maxFixedSteps_) {
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    world_.RunStarts();
    world_.RunFixedUpdate();
    for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->FixedStep(time_.fixedDeltaTime);
    time_.fixedTime += time_.fixedDeltaTime;
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
  }
  // When the step limit is reached with a full step still owed, the backlog is dropped so slow
  // frames do not pile up more physics work.
  if (steps == maxFixedSteps_ && fixedAccumulator_ >= time_.fixedDeltaTime) fixedAccumulator_ = 0;
  time_.inFixedStep = false;
  time_.deltaTime = frameDelta;

  world_.RunStarts();
  world_.RunLateUpdate();
  world_.Sweep();
  scenes_.ApplyPending();
  for (Subsystem* s : std::vector<Subsystem*>(subsystems_))
    if (stillThere(s)) s->EndFrame();
}

void Context::TickFromClock() {
  double now = clock_->RealSeconds();
  // lastReal_ starts at -1, so the first frame has length 0 instead of the clock's whole reading.
  float dt = lastReal_ < 0 ? 0.0f : static_cast<float>(now - lastReal_);
  lastReal_ = now;
  Tick(dt);
}

ContextScope::ContextScope(Context& ctx) : previous_(tCurrent), previousTag_(log::ThreadTag()) {
  tCurrent = &ctx;
  log::SetThreadTag(ctx.name());
}

ContextScope::~ContextScope() {
  tCurrent = previous_;
  log::SetThreadTag(previousTag_);
}

}  // namespace platform
