#pragma once
// The referees of a room service, stepped by a small pool of worker threads:
// each worker steps every referee it holds once a frame and then sleeps out
// the rest of the frame, so a host pays one wake-up a frame per worker, not
// per room. A referee starts when the service asks for one and ends when it
// leaves its room. arena-server and the game's embedded service both run it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/InProcessPeers.h"
#include "net/Server.h"
#include "platform/settings/Settings.h"
#include "referee/Referee.h"

namespace referee {

// The "referee" settings: how the service's referees play.
struct RefereeOptions {
  std::string content;  // empty: the default content folder
  // The physics steps at 50 Hz: at 50 frames a second each frame sees one
  // new step, and no state goes unseen.
  int frameRate = 50;
  int threads = 0;  // worker threads; 0: one per core
};

class RefereeService final : public net::RefereeHost {
 public:
  // `settings`: what every referee's match takes (the match rules, bots).
  RefereeService(net::InProcessPeers& peers, platform::Settings settings, std::uint64_t seed);
  ~RefereeService() override;  // stops every referee and waits for its worker
  RefereeService(const RefereeService&) = delete;
  RefereeService& operator=(const RefereeService&) = delete;

  void RoomNeedsReferee(const std::string& room, const std::string& version) override;
  // Referees running now (and those about to start).
  std::size_t Running();
  // Claims the referees refused since the service started.
  std::uint64_t ClaimsRefused() const { return claimsRefused_.load(std::memory_order_relaxed); }

 private:
  // A worker thread and the referees it steps; the jobs wait in `incoming`
  // until it makes their referees on its own thread.
  struct Worker {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<RefereeJob> incoming;
    std::atomic<std::size_t> load{0};  // referees held and waiting
  };
  void Work(Worker& w);

  net::InProcessPeers& peers_;
  platform::Settings settings_;
  std::uint64_t seed_;
  RefereeOptions options_;
  std::size_t maxWorkers_ = 1;
  std::mutex mutex_;  // guards workers_ and seed_
  std::list<std::unique_ptr<Worker>> workers_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> claimsRefused_{0};
};

// Declares the settings tables a referee's match reads (the match rules, the
// bots, the connector's), so a service's settings can carry them.
void DeclareRefereeSettings();

}  // namespace referee
