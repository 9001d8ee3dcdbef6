#pragma once
// The service's referee of one room: a headless game client of the service's
// own that joins the room as its master client and runs the match there with
// the simulation alone (no view, no local player): the lobby's bots and
// start, then the clock, the bots, the pickups, the scores, the rankings and
// the end of the match, by the same code a player's game runs as master
// client. It runs on a thread of its own and ends when it leaves the room.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "net/Transport.h"
#include "platform/settings/Settings.h"

namespace platform {
class Context;
}

namespace referee {

struct RefereeJob {
  std::string room, version;
  // The service's settings: the match rules, the bots' timings and the rest.
  platform::Settings settings;
  std::uint64_t seed = 1;
  std::string content;  // the content folder; empty: the default
  double frameSeconds = 1.0 / 60;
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

// Runs the referee of `job.room` until it leaves the room, its connection
// ends or `stop` is set. Returns when done; logs why it ended.
void RunReferee(const RefereeJob& job, const std::atomic<bool>& stop);

// The referee's nickname (the service's own participant; no player sees it).
inline constexpr const char* kRefereeName = "referee";

}  // namespace referee
