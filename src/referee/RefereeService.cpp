#include "referee/RefereeService.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

#include "platform/core/Log.h"
#include "platform/settings/SettingsTable.h"
#include "sim/match/MatchSetup.h"
#include "sim/online/OnlineSettings.h"

namespace referee {

namespace {

using Row = platform::SettingsTable<RefereeOptions>::Row;

const platform::SettingsTable<RefereeOptions>& RefereeSettings() {
  static const platform::SettingsTable<RefereeOptions> table{
      "referee",
      {
          Row{"referee.content", &RefereeOptions::content,
              "content folder the referees play from (empty: the game's own); players must have the same"},
          Row{"referee.frameRate", &RefereeOptions::frameRate, 10, 240,
              "frames per second a referee runs its match at"},
          Row{"referee.threads", &RefereeOptions::threads, 0, 256,
              "worker threads that step the referees (0: one per core)"},
      }};
  return table;
}

// The cores this process may run on.
std::size_t CoresAvailable() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

RefereeService::RefereeService(net::InProcessPeers& peers, platform::Settings settings, std::uint64_t seed)
    : peers_(peers), settings_(std::move(settings)), seed_(seed) {
  RefereeSettings().Apply(settings_, options_);
  maxWorkers_ = options_.threads > 0 ? static_cast<std::size_t>(options_.threads) : CoresAvailable();
}

RefereeService::~RefereeService() {
  stop_ = true;
  std::lock_guard lock(mutex_);
  for (auto& w : workers_) {
    { std::lock_guard wl(w->mutex); }
    w->wake.notify_all();
  }
  for (auto& w : workers_) w->thread.join();
  workers_.clear();
}

void RefereeService::RoomNeedsReferee(const std::string& room, const std::string& version) {
  std::lock_guard lock(mutex_);
  RefereeJob job;
  job.room = room;
  job.version = version;
  job.settings = settings_;
  job.seed = ++seed_;
  job.content = options_.content;
  job.connect = [this] { return peers_.Connect(); };
  job.claimsRefused = &claimsRefused_;
  // An idle worker if there is one, else a new one while the pool may grow,
  // else the least loaded.
  Worker* to = nullptr;
  for (auto& w : workers_)
    if (!to || w->load < to->load) to = w.get();
  if (!to || (to->load > 0 && workers_.size() < maxWorkers_)) {
    to = workers_.emplace_back(std::make_unique<Worker>()).get();
    to->thread = std::thread([this, to] { Work(*to); });
  }
  ++to->load;
  {
    std::lock_guard wl(to->mutex);
    to->incoming.push_back(std::move(job));
  }
  to->wake.notify_one();
}

void RefereeService::Work(Worker& w) {
  using Clock = std::chrono::steady_clock;
  std::list<std::unique_ptr<Referee>> referees;
  const auto frame =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options_.frameRate));
  auto next = Clock::now();
  while (true) {
    std::vector<RefereeJob> jobs;
    {
      std::unique_lock lock(w.mutex);
      if (referees.empty()) {
        // Nothing to step: sleep until a job comes or the service stops.
        w.wake.wait(lock, [&] { return stop_ || !w.incoming.empty(); });
        next = Clock::now();
      }
      jobs.swap(w.incoming);
    }
    if (stop_) break;
    for (RefereeJob& job : jobs) referees.push_back(std::make_unique<Referee>(std::move(job)));
    for (auto it = referees.begin(); it != referees.end();) {
      if ((*it)->Step(false)) {
        ++it;
      } else {
        it = referees.erase(it);
        --w.load;
      }
    }
    // The next frame is due a frame after this one was; a worker that falls
    // behind starts the next at once rather than catching up.
    next = std::max(next + frame, Clock::now() - frame);
    std::this_thread::sleep_until(next);
  }
  for (auto& r : referees) r->Step(true);
}

std::size_t RefereeService::Running() {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (auto& w : workers_) n += w->load;
  return n;
}

void DeclareRefereeSettings() {
  RefereeSettings().Declare();
  Morvet::DeclareMatchRuleSettings();
  Morvet::DeclareOnlineSettings();
}

}  // namespace referee
