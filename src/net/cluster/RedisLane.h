#pragma once
// One Redis connection on a thread of its own, so a slow or absent Redis never
// holds up the thread that owns the lane (a node's game loop). Work is queued
// with a deadline and runs on the lane's thread; its answer runs on the
// owner's thread in Deliver(). A circuit breaker stands between them: after a
// failed connect or a request that timed out, the lane stops trying for a
// while (backing off to a few seconds) and fails queued work at once instead
// of making it wait. Changes of state are logged once each.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/cluster/Redis.h"

namespace net::cluster {

struct LaneConfig {
  std::string name;  // in log lines: what the lane serves
  RedisAddress redis;
  std::string password;
  int timeoutMs = 250;     // connect and each request
  double retryMin = 0.5;   // seconds the breaker stays open after the first failure
  double retryMax = 5;     // ... at most, doubling in between
  bool logChanges = true;  // log when Redis goes away and comes back
};

class RedisLane {
 public:
  enum class State { Connecting, Up, Down };
  // Runs on the lane's thread with the live connection; false when the
  // connection failed (the lane then opens its breaker).
  using Work = std::function<bool(RedisConnection&)>;
  // Runs on the owner's thread; `ok` is false when the work did not run or failed.
  using Done = std::function<void(bool ok)>;
  using Replies = std::optional<std::vector<RedisReply>>;

  RedisLane(LaneConfig config, std::function<double()> clock);
  ~RedisLane();
  RedisLane(const RedisLane&) = delete;
  RedisLane& operator=(const RedisLane&) = delete;

  // Queues `work`; when it has not started `timeout` seconds from now (or the
  // breaker is open) it is dropped and `done(false)` runs.
  void Submit(Work work, Done done, double timeout);
  // The commands in one round trip; `done` gets the replies or nullopt.
  void Run(std::vector<RedisCommand> commands, std::function<void(Replies)> done, double timeout);
  // Runs the answers that have come back. Call from the owner's thread.
  void Deliver();
  // Lets queued work finish (up to `seconds`), then stops the thread.
  void Finish(double seconds);

  State GetState() const { return state_.load(); }
  bool Up() const { return state_.load() == State::Up; }
  std::string LastError() const;

  struct Stats {
    std::uint64_t requests = 0, failures = 0;
    double latencySum = 0;   // seconds, over requests that ran
    double latencyLast = 0;  // seconds
    std::uint64_t stateChanges = 0;
  };
  Stats GetStats() const;

 private:
  struct Job {
    Work work;
    Done done;
    double deadline = 0;
  };
  void Loop();
  bool EnsureConnected(double now);
  void SetState(State s, const std::string& why);
  void Answer(Done done, bool ok);

  LaneConfig config_;
  std::function<double()> clock_;
  RedisConnection connection_;  // the lane's thread only
  double retryAt_ = 0, retryDelay_ = 0;
  std::atomic<State> state_{State::Connecting};

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::vector<std::pair<Done, bool>> answers_;
  std::string lastError_;
  Stats stats_;
  bool stop_ = false;
  double finishBy_ = 0;
  std::thread thread_;
};

}  // namespace net::cluster
