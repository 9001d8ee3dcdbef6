#include "net/cluster/RedisLane.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace net::cluster {
namespace log = platform::log;

RedisLane::RedisLane(LaneConfig config, std::function<double()> clock)
    : config_(std::move(config)), clock_(std::move(clock)) {
  thread_ = std::thread([this] { Loop(); });
}

RedisLane::~RedisLane() { Finish(0); }

void RedisLane::Finish(double seconds) {
  {
    std::lock_guard lock(mutex_);
    if (stop_ && !thread_.joinable()) return;
    stop_ = true;
    finishBy_ = clock_() + seconds;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RedisLane::Submit(Work work, Done done, double timeout) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Job{.work = std::move(work), .done = std::move(done), .deadline = clock_() + timeout});
  }
  wake_.notify_one();
}

void RedisLane::Run(std::vector<RedisCommand> commands, std::function<void(Replies)> done, double timeout) {
  auto replies = std::make_shared<Replies>();
  Submit(
      [commands = std::move(commands), replies](RedisConnection& c) {
        *replies = c.RunAll(commands);
        return replies->has_value();
      },
      [replies, done = std::move(done)](bool ok) {
        if (done) done(ok ? std::move(*replies) : std::nullopt);
      },
      timeout);
}

void RedisLane::Deliver() {
  std::vector<std::pair<Done, bool>> ready;
  {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return;
    ready.swap(answers_);
  }
  for (auto& [done, ok] : ready)
    if (done) done(ok);
}

std::string RedisLane::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

RedisLane::Stats RedisLane::GetStats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

void RedisLane::Answer(Done done, bool ok) {
  std::lock_guard lock(mutex_);
  if (!ok) ++stats_.failures;
  answers_.emplace_back(std::move(done), ok);
}

void RedisLane::SetState(State s, const std::string& why) {
  const State was = state_.exchange(s);
  std::string logged;
  {
    std::lock_guard lock(mutex_);
    if (s == State::Down) lastError_ = why;
    if (was != s) ++stats_.stateChanges;
    // Once per change of state (the reason may change while Redis is away: the
    // health page shows the latest).
    if (was == s) return;
  }
  if (!config_.logChanges) return;
  if (s == State::Down) log::Warn("cluster: ", config_.name, " unreachable: ", why);
  else if (s == State::Up && was == State::Down) log::Info("cluster: ", config_.name, " reachable again");
}

bool RedisLane::EnsureConnected(double now) {
  if (connection_.Connected()) return true;
  if (now < retryAt_) return false;
  std::string error;
  if (connection_.Connect(config_.redis.host, config_.redis.port, config_.timeoutMs, &error, config_.password)) {
    retryDelay_ = 0;
    SetState(State::Up, {});
    return true;
  }
  retryDelay_ = std::clamp(retryDelay_ * 2, config_.retryMin, config_.retryMax);
  retryAt_ = clock_() + retryDelay_;
  SetState(State::Down, error);
  return false;
}

void RedisLane::Loop() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) break;
      if (stop_ && clock_() > finishBy_) {
        for (auto& j : queue_) answers_.emplace_back(std::move(j.done), false);
        queue_.clear();
        break;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    const double now = clock_();
    if (now > job.deadline || !EnsureConnected(now)) {
      Answer(std::move(job.done), false);
      continue;
    }
    const double start = clock_();
    const bool ok = job.work(connection_);
    const double took = clock_() - start;
    {
      std::lock_guard lock(mutex_);
      ++stats_.requests;
      stats_.latencySum += took;
      stats_.latencyLast = took;
    }
    if (!ok) {
      const std::string why = connection_.LastError();
      connection_.Close();
      retryDelay_ = std::clamp(retryDelay_ * 2, config_.retryMin, config_.retryMax);
      retryAt_ = clock_() + retryDelay_;
      SetState(State::Down, why);
    }
    Answer(std::move(job.done), ok);
  }
  connection_.Close();
}

}  // namespace net::cluster
