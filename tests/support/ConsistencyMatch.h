#pragma once
// One seeded public match of real programs, played to compare what its
// players saw: a fresh arena-server on loopback (with its referee, or in half
// of the seeds without, so that the first member is the master), three
// headless players who stay to the end (one of them joins the waiting room
// late), one who leaves in the middle of the match (by closing the game or by
// being killed; in half of the seeds it is the room's first member, so
// without a referee the master changes) and bots filling the room. At game over the reports of the players of one room
// are compared: the game-over board, the rankings, the records, the kill feed
// and the pickups each saw taken at each spawn point. Over a lossy link
// (every player through a UdpProxy, every match refereed) it also counts the
// claims the referee refused and the players' own hits claimed and confirmed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/UdpProxy.h"

namespace test {

struct ConsistencyPrograms {
  std::string server, game;       // paths of arena-server and arena
  std::filesystem::path content;  // the content folder the players use
};

// A player's name and its report of the match (the last line of its file).
using PlayerReport = std::pair<std::string, nlohmann::json>;

// What differs among reports of one match, one line per difference; empty
// when every player saw the same. Also checks each report's board against the
// records it holds.
std::vector<std::string> MatchDifferences(const std::vector<PlayerReport>& reports);

struct ConsistencyOutcome {
  std::uint32_t seed = 0;
  std::string variant;                 // referee or not, how the leaver leaves, whether it is the first member
  std::vector<PlayerReport> compared;  // the reports of the largest group of players in one room
  std::vector<std::string> elsewhere;  // players who stayed but played in another room
  std::vector<std::string> failures;   // players who stayed but did not end with a report
  std::vector<std::string> differences;
  int kills = 0, pickups = 0;  // kill-feed lines and pickups taken in the first compared report
  // Over a lossy link: the claims the server's referees refused (from its
  // log), and the stayers' own hits they claimed and the referee confirmed.
  int refusedClaims = 0, hitsClaimed = 0, hitsConfirmed = 0;
};

// Plays the match of `seed` in `dir` (its logs, data folders and reports stay
// there) and compares the reports. With `link` every player reaches the
// server through a UdpProxy of those options and the match is refereed.
ConsistencyOutcome PlayConsistencyMatch(const ConsistencyPrograms& programs, std::uint32_t seed,
                                        const std::filesystem::path& dir,
                                        const std::optional<LinkOptions>& link = std::nullopt);

// The claims refused in the referees' end-of-room lines of a server log;
// nullopt when the log has no such line.
std::optional<int> RefusedClaimsInLog(const std::string& log);

}  // namespace test
