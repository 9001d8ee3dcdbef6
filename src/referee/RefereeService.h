#pragma once
// The referees of a room service: one thread per refereed room, started when
// the service asks for a referee and ended when that referee leaves its
// room. arena-server and the game's embedded service both run it.
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/InProcessPeers.h"
#include "net/Server.h"
#include "platform/settings/Settings.h"

namespace referee {

// The "referee" settings: how the service's referees play.
struct RefereeOptions {
  std::string content;  // empty: the default content folder
  int frameRate = 60;
};

class RefereeService final : public net::RefereeHost {
 public:
  // `settings`: what every referee's match takes (the match rules, bots).
  RefereeService(net::InProcessPeers& peers, platform::Settings settings, std::uint64_t seed);
  ~RefereeService() override;  // stops every referee and waits for it
  RefereeService(const RefereeService&) = delete;
  RefereeService& operator=(const RefereeService&) = delete;

  void RoomNeedsReferee(const std::string& room, const std::string& version) override;
  // Referees running now.
  std::size_t Running();
  // Claims the referees refused since the service started.
  std::uint64_t ClaimsRefused() const { return claimsRefused_.load(std::memory_order_relaxed); }

 private:
  struct Running_ {
    std::thread thread;
    std::atomic<bool> stop{false}, done{false};
  };
  void Reap();

  net::InProcessPeers& peers_;
  platform::Settings settings_;
  std::uint64_t seed_;
  RefereeOptions options_;
  std::mutex mutex_;
  std::list<std::unique_ptr<Running_>> running_;
  std::atomic<std::uint64_t> claimsRefused_{0};
};

// Declares the settings tables a referee's match reads (the match rules, the
// bots, the connector's), so a service's settings can carry them.
void DeclareRefereeSettings();

}  // namespace referee
