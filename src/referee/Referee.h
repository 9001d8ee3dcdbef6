#pragma once
// The service's referee of one room: a headless game client of the service's
// own that joins the room as its master client and runs the match there with
// the simulation alone (no view, no local player): the lobby's bots and
// start, then the clock, the bots, the pickups, the scores, the rankings and
// the end of the match, by the same code a player's game runs as master
// client. Whoever runs it steps it a frame at a time (RefereeService's
// workers step many on one thread); it is done when it leaves the room.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/Transport.h"
#include "platform/settings/Settings.h"

namespace platform {
class Context;
}
namespace net {
class Client;
}

namespace referee {

struct RefereeJob {
  std::string room, version;
  // The service's settings: the match rules, the bots' timings and the rest.
  platform::Settings settings;
  std::uint64_t seed = 1;
  std::string content;  // the content folder; empty: the default
  // Opens the referee's in-process connection to the service.
  std::function<std::unique_ptr<net::ClientTransport>()> connect;
  // When set, the claims this referee refuses are added here as it goes.
  std::atomic<std::uint64_t>* claimsRefused = nullptr;
};

// The scenes a headless client of the simulation plays: its lobby ("MainMenu",
// the connector alone, for the version `version`), the loading screen and the
// match's simulation with the character. The referee plays them; so may a
// test's or a bench's headless client.
void RegisterHeadlessScenes(platform::Context& ctx, const std::string& version);

class Referee {
 public:
  // Starts connecting to the service; the thread that steps it makes it.
  explicit Referee(RefereeJob job);
  ~Referee();
  Referee(const Referee&) = delete;
  Referee& operator=(const Referee&) = delete;

  // Runs one frame: the handshake, the join, then the match. False once it
  // is done (it left the room, lost its connection or gave up joining); with
  // `stop` it leaves at once. Logs why it ended.
  bool Step(bool stop);

 private:
  enum class Phase { Connecting, Joining, Refereeing, Done };
  void Finish();

  RefereeJob job_;
  std::unique_ptr<platform::Context> ctx_;
  net::Client* client_ = nullptr;
  Phase phase_ = Phase::Connecting;
  double phaseUntil_ = 0;  // the handshake's or the join's deadline
  int refused_ = 0;        // claims refused, as last added to the job's tally
};

// The referee's nickname (the service's own participant; no player sees it).
inline constexpr const char* kRefereeName = "referee";

}  // namespace referee
