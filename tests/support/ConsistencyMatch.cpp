#include "support/ConsistencyMatch.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "support/ChildProcess.h"

namespace test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A report's records sorted by name: every client lists them in its own order.
json SortedRecords(const json& report) {
  const json records = report.value("players", json::array());
  std::vector<json> rows(records.begin(), records.end());
  std::sort(rows.begin(), rows.end(),
            [](const json& a, const json& b) { return a.value("name", "") < b.value("name", ""); });
  return rows;
}

// The pickups taken, by spawn point ("weapon 2": items in the order taken
// there). Decisions at different points may reach the master client itself
// in another order than the others (a weapon's at once, a power-up's through
// the service), so only each point's own order is compared.
json PickupsByPoint(const json& report) {
  json points = json::object();
  for (const json& p : report.value("pickupsTaken", json::array()))
    points[p.value("kind", "") + " " + std::to_string(p.value("point", -1))].push_back(p.value("item", ""));
  return points;
}

// The board against the records and the rankings of the same report.
void CheckBoard(const std::string& who, const json& report, std::vector<std::string>& out) {
  const json board = report.value("gameOverBoard", json::array());
  const json rankings = report.value("rankings", json::array());
  if (board.size() != rankings.size())
    out.push_back(who + "'s board has " + std::to_string(board.size()) + " rows for " +
                  std::to_string(rankings.size()) + " ranked");
  for (std::size_t i = 0; i < board.size(); ++i) {
    const json& row = board[i];
    const std::string name = row.value("name", "");
    if (i < rankings.size() && rankings[i] != name)
      out.push_back(who + "'s board row " + std::to_string(i + 1) + " is " + name + ", ranked " + rankings[i].dump());
    const json records = report.value("players", json::array());
    const auto record =
        std::find_if(records.begin(), records.end(), [&](const json& p) { return p.value("name", "") == name; });
    if (record == records.end()) {
      out.push_back(who + "'s board shows " + name + ", who has no record");
      continue;
    }
    const json expected = {{"name", name},
                           {"kills", record->value("kills", 0)},
                           {"deaths", record->value("deaths", 0)},
                           {"score", record->value("kills", 0) + record->value("otherScore", 0)}};
    if (row != expected)
      out.push_back(who + "'s board row " + row.dump() + " differs from the record " + expected.dump());
  }
}

}  // namespace

std::vector<std::string> MatchDifferences(const std::vector<PlayerReport>& reports) {
  std::vector<std::string> out;
  for (const auto& [who, report] : reports) CheckBoard(who, report, out);
  if (reports.size() < 2) return out;
  const auto& [refName, ref] = reports.front();
  for (std::size_t i = 1; i < reports.size(); ++i) {
    const auto& [who, report] = reports[i];
    for (const char* key : {"room", "map", "draw", "rankings", "gameOverBoard", "killFeed"}) {
      const json mine = report.value(key, json()), theirs = ref.value(key, json());
      if (mine != theirs)
        out.push_back(who + "'s " + key + " " + mine.dump() + " differs from " + refName + "'s " + theirs.dump());
    }
    if (PickupsByPoint(report) != PickupsByPoint(ref))
      out.push_back(who + "'s pickups " + PickupsByPoint(report).dump() + " differ from " + refName + "'s " +
                    PickupsByPoint(ref).dump());
    if (SortedRecords(report) != SortedRecords(ref))
      out.push_back(who + "'s records " + SortedRecords(report).dump() + " differ from " + refName + "'s " +
                    SortedRecords(ref).dump());
  }
  return out;
}

std::optional<int> RefusedClaimsInLog(const std::string& log) {
  static const std::string kEnd = " claims refused";
  std::optional<int> total;
  for (std::size_t at = log.find("referee: room "); at != std::string::npos; at = log.find("referee: room ", at + 1)) {
    const std::size_t eol = std::min(log.find('\n', at), log.size());
    const std::string line = log.substr(at, eol - at);
    const std::size_t done = line.find(" done; "), end = line.rfind(kEnd);
    if (done == std::string::npos || end == std::string::npos || end + kEnd.size() != line.size()) continue;
    total = total.value_or(0) + std::stoi(line.substr(done + 7, end - done - 7));
  }
  return total;
}

ConsistencyOutcome PlayConsistencyMatch(const ConsistencyPrograms& programs, std::uint32_t seed, const fs::path& dir,
                                        const std::optional<LinkOptions>& link) {
  ConsistencyOutcome outcome;
  outcome.seed = seed;
  fs::remove_all(dir);
  fs::create_directories(dir);
  // With the service's referee the room's first member is a player like the
  // others; without it the first member is the master client, so its leaving
  // is a change of master.
  const bool refereed = link || seed % 8 < 4, firstLeaves = seed % 4 >= 2, killed = seed % 2 == 1;
  outcome.variant = std::string(refereed ? link ? "refereed, lossy link: " : "refereed: " : "no referee: ") +
                    (firstLeaves ? refereed ? "the first member" : "the master" : "a player") +
                    (killed ? " is killed" : " closes the game");
  // A room of six: four people and bots, a short match with kills. The
  // referee plays by the same rules and content as the players.
  std::vector<std::string> rules;
  for (const char* s : {"online.requiredPlayers=6", "online.startCreatingBotsAfter=1", "online.minBotCreationTime=2",
                        "online.maxBotCreationTime=3", "match.gameLength=25", "match.invulnerabilityDuration=0",
                        "match.respawnTime=1", "bot.aggressiveness=10", "bot.sightRange=100"}) {
    rules.push_back("--set");
    rules.push_back(s);
  }
  std::vector<std::string> serverArgs{"--port",    "0",     "--bind",
                                      "127.0.0.1", "--set", "referee.content=" + programs.content.string()};
  if (!refereed) serverArgs.insert(serverArgs.end(), {"--set", "server.referee=false"});
  serverArgs.insert(serverArgs.end(), rules.begin(), rules.end());

  ChildProcess server(programs.server, serverArgs, dir / "server.log");
  if (!server.WaitForLog("UDP port ", 10)) {
    outcome.failures.push_back("arena-server did not start: " + server.Log());
    return outcome;
  }
  const std::string log = server.Log();
  const int serverPort = std::stoi(log.substr(log.find("UDP port ") + 9));
  std::optional<UdpProxy> proxy;
  if (link) {
    LinkOptions o = *link;
    o.seed = o.seed * 7919 + seed;
    proxy.emplace(static_cast<std::uint16_t>(serverPort), o);
  }
  const std::string address = "127.0.0.1:" + std::to_string(proxy ? proxy->Port() : serverPort);

  std::map<std::string, std::unique_ptr<ChildProcess>> players;
  int started = 0;
  auto start = [&](const std::string& name) -> ChildProcess& {
    std::vector<std::string> args{"--headless",
                                  "--server",
                                  address,
                                  "--name",
                                  name,
                                  "--data-dir",
                                  (dir / name).string(),
                                  "--seed",
                                  std::to_string(seed * 8 + ++started),
                                  "--report",
                                  (dir / (name + ".jsonl")).string(),
                                  "--find-match",
                                  "--matches",
                                  "1",
                                  "--autopilot",
                                  "--content",
                                  programs.content.string()};
    args.insert(args.end(), rules.begin(), rules.end());
    auto& p = players[name] = std::make_unique<ChildProcess>(programs.game, args, dir / (name + ".log"));
    return *p;
  };
  const std::string leaver = "lee";
  const std::vector<std::string> stayers{"ann", "bob", "cat"};  // cat joins late
  ChildProcess& first = start(firstLeaves ? leaver : stayers[0]);
  if (!first.WaitForLog("arena: in room", 30)) {
    outcome.failures.push_back("the first player found no room: " + first.Log());
    return outcome;
  }
  for (const std::string& name :
       firstLeaves ? std::vector<std::string>{"ann", "bob"} : std::vector<std::string>{"bob", leaver})
    start(name);
  // The late joiner comes once the first bot is in, before the room is complete.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  start("cat");

  ChildProcess& gone = *players[leaver];
  if (gone.WaitForLog("arena: the match has started", 90)) {
    std::this_thread::sleep_for(std::chrono::seconds(2 + seed % 8));
    if (killed) gone.Kill();
    else gone.Terminate();
  } else {
    gone.Kill();
  }

  std::map<std::string, std::vector<PlayerReport>> byRoom;
  for (const std::string& name : stayers) {
    ChildProcess& p = *players[name];
    const int status = p.WaitForExit(150);
    std::ifstream in(dir / (name + ".jsonl"));
    std::string line, last;
    while (std::getline(in, line))
      if (!line.empty()) last = line;
    if (status != 0 || last.empty()) {
      outcome.failures.push_back(name + " ended with status " + std::to_string(status) +
                                 (last.empty() ? " and no report" : ""));
      continue;
    }
    json report = json::parse(last, nullptr, false);
    if (report.is_discarded()) {
      outcome.failures.push_back(name + "'s report is not JSON: " + last);
      continue;
    }
    const json hits = report.value("hits", json::object());
    outcome.hitsClaimed += hits.value("claimed", 0);
    outcome.hitsConfirmed += hits.value("confirmed", 0);
    byRoom[report.value("room", "")].push_back({name, std::move(report)});
  }
  if (link) {
    // The server drains once the players are gone; its referees then log
    // what they refused as they leave their rooms.
    server.Terminate();
    if (const std::optional<int> refused = RefusedClaimsInLog(server.Log())) outcome.refusedClaims = *refused;
    else outcome.failures.push_back("the server logged no referee's count of refused claims");
  }
  for (auto& [room, group] : byRoom)
    if (group.size() > outcome.compared.size()) outcome.compared = group;
  for (auto& [room, group] : byRoom)
    if (group.front().first != (outcome.compared.empty() ? "" : outcome.compared.front().first))
      for (auto& [name, report] : group) outcome.elsewhere.push_back(name);
  outcome.differences = MatchDifferences(outcome.compared);
  if (!outcome.compared.empty()) {
    const json& r = outcome.compared.front().second;
    outcome.kills = static_cast<int>(r.value("killFeed", json::array()).size());
    outcome.pickups = static_cast<int>(r.value("pickupsTaken", json::array()).size());
  }
  return outcome;
}

}  // namespace test
