// arena-server: the room service of one region on one UDP port.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/EnetTransport.h"
#include "net/Server.h"
#include "net/ServerSettings.h"
#include "net/cluster/ClusterSettings.h"
#include "platform/app/CommandLine.h"
#include "platform/core/Log.h"

namespace {

// Written by the signal handler and read by the loop in main between steps, so a stop request
// takes effect once the Step in progress has returned.
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

// The host's options, besides the service's own table (net/ServerSettings.h).
void DeclareHostSettings() {
  // Each row gives a name, its default, the lowest and highest value, and the help text; the text
  // settings carry 0, 0 as their range. No row can limit the log level to its four words, so
  // ParseArgs checks that one itself.
  platform::SettingsRegistry::Declare(
      "arena-server",
      {
          {"server.port", 7777, 0, 65535, "UDP port to listen on, 0 for any free port"},
          {"server.region", std::string(), 0, 0,
           "region code served; clients asking for another are refused (empty: any region)"},
          {"server.bind", std::string(), 0, 0, "address to bind (empty: all interfaces)"},
          {"server.maxPeers", 1024, 1, 4095, "connections held at once"},
          {"server.statsInterval", 60.0f, 0, 1e6, "seconds between traffic figures in the log, 0 = never"},
          {"server.logLevel", std::string("info"), 0, 0, "debug, info, warning or error"},
      });
}

// Flags that are shorthands of a setting; the value is checked by the setting.
struct Shorthand {
  const char* flag;
  const char* setting;
  // With 0.001, --stream-flush-ms 20 is stored as 0.02 seconds. At 1 the text is handed on exactly
  // as typed.
  double scale = 1;  // the setting holds the flag's value times this
};
// Some of these settings are not in the host's table above, so main declares the service's table
// as well before it parses.
constexpr Shorthand kShorthands[] = {
    {"port", "server.port"},
    {"region", "server.region"},
    {"bind", "server.bind"},
    {"max-peers", "server.maxPeers"},
    {"empty-room-ttl", "server.emptyRoomTtl"},
    {"stream-flush-ms", "server.streamFlushInterval", 0.001},
    {"stats-interval", "server.statsInterval"},
    {"log-level", "server.logLevel"},
};

// The defaults and ranges in these texts are written by hand and not read from the settings
// tables, so a changed default has to be changed here too.
platform::CommandLine MakeCommandLine() {
  return platform::CommandLine({
      {"port", "P", "UDP port to listen on, 0 for any free port (default 7777)"},
      {"region", "R", "region code served; clients asking for another region are refused (default: any)"},
      {"bind", "ADDRESS", "address to bind (default: all interfaces)"},
      {"max-peers", "N", "connections held at once, 1..4095 (default 1024)"},
      {"empty-room-ttl", "S", "seconds an empty room lives by default, 0..300 (default 0)"},
      {"stream-flush-ms", "M", "let relayed stream records wait up to M ms to share a packet, 0..50 (default 0)"},
      {"stats-interval", "S", "log traffic figures every S seconds, 0 = never (default 60)"},
      {"log-level", "L", "debug, info, warning or error (default info)"},
      {"cluster", "redis://HOST:PORT",
       "join the cluster of nodes on that Redis: one lobby, room list, matchmaking and chat over the region"},
      {"node-id", "ID", "this node's name in the cluster (with --cluster)"},
      {"public-address", "HOST[:PORT]",
       "where clients reach this node (with --cluster); without a port, the port listened on"},
      {"settings", "FILE", "read settings from FILE (name = value lines)"},
      {"set", "NAME=VALUE", "override one setting (repeatable; see the list below)"},
      {"help", "", "show this text and the settings, then exit"},
  });
}

struct Options {
  net::cluster::ClusterFlags cluster;
  platform::Settings settings;
};

// Returns 0 to run, 1 after --help, 2 on a bad command line. Settings files
// apply first, then the shorthand flags, then every --set.
int ParseArgs(int argc, char** argv, Options& o) {
  platform::CommandLine cli = MakeCommandLine();
  std::string error;
  // Prints the reason and yields 2, so that every failure below can leave with a single return.
  auto bad = [&](const std::string& why) {
    std::fprintf(stderr, "arena-server: %s\nTry 'arena-server --help'.\n", why.c_str());
    return 2;
  };
  if (!cli.Parse(argc, argv, &error)) return bad(error);
  if (cli.Has("help")) {
    std::fputs(cli.Usage("arena-server",
                         "Runs the arena room service (lobby, rooms, properties, network objects, remote calls, "
                         "state streams, network clock, chat) on one UDP port.")
                   .c_str(),
               stdout);
    std::fputs(("\nSettings (--set NAME=VALUE):" + platform::SettingsRegistry::HelpText()).c_str(), stdout);
    return 1;
  }
  // All the errors of one file are printed before giving up, so its bad lines can be corrected
  // together. Files after a bad one are not read.
  for (const std::string& file : cli.Values("settings")) {
    std::vector<std::string> errors;
    o.settings.LoadFile(file, &errors);
    for (const auto& e : errors) std::fprintf(stderr, "arena-server: %s: %s\n", file.c_str(), e.c_str());
    if (!errors.empty()) return bad("bad settings file " + file);
  }
  for (const Shorthand& s : kShorthands) {
    const auto v = cli.Value(s.flag);
    if (!v) continue;
    std::string text = *v;
    // Only a scaled flag is parsed as a number here. The whole text has to be one: "5ms" stops at
    // the m and is refused, and an empty text is tested separately because strtod would also end
    // at the terminator. A good value goes on as text again, 5 becoming "0.005000".
    if (s.scale != 1) {
      char* end = nullptr;
      const double x = std::strtod(v->c_str(), &end);
      if (v->empty() || *end != '\0') return bad("bad value for --" + std::string(s.flag) + ": " + *v);
      text = std::to_string(x * s.scale);
    }
    if (!o.settings.Set(s.setting, text, &error)) return bad("bad value for --" + std::string(s.flag) + ": " + error);
  }
  for (const std::string& a : cli.Values("set"))
    if (!o.settings.SetAssignment(a, &error)) return bad("bad --set " + a + ": " + error);
  // Checked after the files, the flags and every --set have been applied, so a bad word is caught
  // whichever of them it came from.
  const std::string level = o.settings.String("server.logLevel");
  if (level != "debug" && level != "info" && level != "warning" && level != "error")
    return bad("bad log level '" + level + "'");
  // An absent flag becomes an empty string; main then asks Any() whether a cluster is wanted at
  // all.
  o.cluster.url = cli.Value("cluster").value_or("");
  o.cluster.nodeId = cli.Value("node-id").value_or("");
  o.cluster.publicAddress = cli.Value("public-address").value_or("");
  return 0;
}

// A monotonic clock, so setting the system time disturbs neither the statistics nor the shutdown
// wait. Its zero point is arbitrary and only differences mean something. The server and the
// cluster get this same function and therefore share one time base.
double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  namespace log = platform::log;
  // The tables come before ParseArgs, which prints them for --help and sets values by their names.
  DeclareHostSettings();
  net::DeclareServerSettings();
  net::cluster::DeclareClusterSettings();
  Options o;
  // Exit codes: 0 after --help or a normal stop, 1 when the port cannot be opened, 2 for a bad
  // command line or a cluster that does not start.
  if (int rc = ParseArgs(argc, argv, o)) return rc == 1 ? 0 : 2;
  const platform::Settings& set = o.settings;
  const std::string level = set.String("server.logLevel");
  // Info needs no test of its own, since ParseArgs has refused everything but the four known
  // words.
  log::SetMinLevel(level == "debug"     ? platform::LogLevel::Debug
                   : level == "warning" ? platform::LogLevel::Warning
                   : level == "error"   ? platform::LogLevel::Error
                                        : platform::LogLevel::Info);
  const std::string region = set.String("server.region");
  const double statsInterval = set.Float("server.statsInterval");
  net::ServerConfig config;
  config.region = region;
  // Has to run before the transport options are filled in, because the packet ceiling below is
  // computed from config.limits.
  net::ApplyServerSettings(set, config);

  net::EnetServerOptions eo;
  // The declared range of 0 to 65535 is what makes this narrowing lossless.
  eo.port = static_cast<std::uint16_t>(set.Int("server.port"));
  eo.bindAddress = set.String("server.bind");
  eo.maxPeers = static_cast<std::size_t>(set.Int("server.maxPeers"));
  // ENet takes no packet bigger than the largest the service sends (a join)
  // and keeps no more waiting per peer than a few of them.
  eo.maxPacketBytes = net::LargestMessage(config.limits);
  eo.maxWaitingBytes = 4 * eo.maxPacketBytes;
  std::string error;
  auto transport = net::ListenEnet(eo, &error);
  if (!transport) {
    log::Error("arena-server: ", error);
    return 1;
  }
  // The server works on the transport by reference, so the transport is declared first and
  // outlives it.
  net::Server server(*transport, config, Seconds);
  std::unique_ptr<net::cluster::RedisCluster> cluster;
  if (o.cluster.Any()) {
    // Started only after the socket is open, because it needs the port really bound: with
    // server.port 0 the number is not known earlier.
    cluster = net::cluster::StartCluster(o.cluster, set, region, transport->BoundPort(), Seconds, &error);
    if (!cluster) {
      log::Error("arena-server: ", error);
      return 2;
    }
    server.AttachCluster(cluster.get());
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  log::Info("arena-server: serving region ", region.empty() ? "(any)" : region, " on UDP port ", transport->BoundPort(),
            " for up to ", eo.maxPeers, " connections");
  log::Info("arena-server: a room holds up to ", config.limits.maxRoomBytes, " bytes, all rooms ",
            config.limits.maxServerBytes, "; ENet packets up to ", eo.maxPacketBytes, " bytes");

  // Each deadline is counted from the previous one and not from the moment of logging, so delays
  // do not add up: a start at 100 s with an interval of 60 gives 160, 220 and 280, even if the
  // first report comes at 160.3. An interval of 0 is tested first, as the deadline alone would be
  // met on every pass.
  double nextStats = Seconds() + statsInterval;
  net::ServerStats last;
  while (!g_stop) {
    server.Step(1);
    if (statsInterval > 0 && Seconds() >= nextStats) {
      nextStats += statsInterval;
      // Counters such as messages and bytes run from the start of the server, so the previous
      // snapshot is subtracted to get the figure for one interval. Peers, rooms and the bytes held
      // are current amounts and are printed as they stand.
      const net::ServerStats s = server.Stats();
      log::Info("arena-server: ", s.peers, " peers, ", s.rooms, " rooms, ", s.messages - last.messages, " messages, ",
                s.recordsRelayed - last.recordsRelayed, " stream records relayed (",
                s.recordsReplaced - last.recordsReplaced, " replaced by newer), ", s.refusals - last.refusals,
                " refusals, bytes in ", s.bytesIn - last.bytesIn, " payload / ", s.wire.bytesIn - last.wire.bytesIn,
                " wire, bytes out ", s.bytesOut - last.bytesOut, " payload / ", s.wire.bytesOut - last.wire.bytesOut,
                " wire, datagrams in ", s.wire.datagramsIn - last.wire.datagramsIn, " / out ",
                s.wire.datagramsOut - last.wire.datagramsOut, " in the last ", statsInterval, " s; rooms hold ",
                s.roomBytes, " bytes, chat ", s.chatChannels, " channels with ", s.chatBytes, " bytes of history, ",
                s.disconnectsForAbuse - last.disconnectsForAbuse, " cut off for bad input");
      last = s;
    }
  }
  log::Info("arena-server: shutting down, disconnecting ", server.Stats().peers, " peers");
  server.DisconnectAll();
  // Give the goodbyes a moment on the wire.
  const double until = Seconds() + 0.2;
  while (Seconds() < until) server.Step(10);
  log::Info("arena-server: stopped");
  return 0;
}
