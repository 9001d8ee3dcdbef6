#include "ServerOptions.h"

#include <cstdlib>

#include "net/ServerSettings.h"
#include "platform/app/CommandLine.h"
#include "platform/settings/SettingsTable.h"
#include "referee/RefereeService.h"

namespace arena_server {
namespace {

using Row = platform::SettingsTable<ServerOptions>::Row;
using O = ServerOptions;

const platform::SettingsTable<ServerOptions>& HostSettings() {
  static const platform::SettingsTable<ServerOptions> table{
      "arena-server",
      {
          Row{"server.port", &O::port, 0, 65535, "UDP port to listen on, 0 for any free port"},
          Row{"server.region", &O::region,
              "region code served; clients asking for another are refused (empty: any region)"},
          Row{"server.bind", &O::bindAddress, "address to bind (empty: all interfaces)"},
          Row{"server.maxPeers", &O::maxPeers, 1, 4095, "connections held at once"},
          Row{"server.maxPeersPerAddress", &O::maxPeersPerAddress, 0, 4095,
              "connections (and connect requests) from one address; past it a request is dropped unanswered "
              "(0: no bound)"},
          Row{"server.maxPeersPerSubnet", &O::maxPeersPerSubnet, 0, 4095,
              "the same for all addresses of one IPv4 /24 (0: no bound)"},
          Row{"server.maxWaitingBytes", &O::maxWaitingBytes, 64 * 1024, 256.0 * 1024 * 1024,
              "bytes one connection may hold in unfinished or untaken packets (at least one largest packet)"},
          Row{"server.maxWaitingBytesTotal", &O::maxWaitingBytesTotal, 0, 4095.0 * 1024 * 1024,
              "the same over all connections; past it the one holding the most is cut off (0: no bound)"},
          Row{"server.statsInterval", &O::statsInterval, 0, 1e6,
              "seconds between traffic figures in the log, 0 = never"},
          Row{"server.logLevel", &O::logLevel, "debug, info, warning or error"},
          Row{"server.statusPort", &O::statusPort, 0, 65535,
              "TCP port of the HTTP status endpoint (/health, /ready, /metrics), 0 = none"},
          Row{"server.statusBind", &O::statusBind, "IPv4 address the status endpoint listens on"},
          Row{"server.webPort", &O::webPort, -1, 65535,
              "TCP port serving the web game (HTTP) and browser players (WebSocket at /ws): -1 for the UDP port's "
              "number (any free port with server.port 0), 0 for none"},
          Row{"server.webRoot", &O::webRoot, "directory of the web game's files served over HTTP (empty: none)"},
          Row{"server.webCertificate", &O::webCertificate,
              "PEM certificate (chain) for TLS on the web port, with server.webKey (empty: plain HTTP)"},
          Row{"server.webKey", &O::webKey, "PEM private key of server.webCertificate"},
          Row{"server.webProxy", &O::webProxy,
              "address of a reverse proxy (TLS) in front of the web port: its connections count as the address "
              "its X-Forwarded-For header ends with (empty: none)"},
          Row{"server.drainSeconds", &O::drainSeconds, 0, 86400,
              "on SIGTERM: seconds running matches may go on (no new players) before everyone is told goodbye"},
      }};
  return table;
}

// A flag that is a shorthand of a setting; the setting checks the value. Its
// help ends with the setting's default, after its range if `Range`.
struct Shorthand {
  enum class Tail { None, Default, Range };
  const char* flag;
  const char* valueName;
  const char* setting;
  const char* help;
  Tail tail = Tail::Default;
  double scale = 1;  // the setting holds the flag's value times this
};
using Tail = Shorthand::Tail;
constexpr Shorthand kShorthands[] = {
    {"port", "P", "server.port", "UDP port to listen on, 0 for any free port"},
    {"region", "R", "server.region", "region code served; clients asking for another region are refused (default: any)",
     Tail::None},
    {"bind", "ADDRESS", "server.bind", "address to bind (default: all interfaces)", Tail::None},
    {"max-peers", "N", "server.maxPeers", "connections held at once", Tail::Range},
    {"empty-room-ttl", "S", "server.emptyRoomTtl", "seconds an empty room lives by default", Tail::Range},
    {"stream-flush-ms", "M", "server.streamFlushInterval",
     "let relayed stream records wait up to M ms to share a packet", Tail::Range, 0.001},
    {"stats-interval", "S", "server.statsInterval", "log traffic figures every S seconds, 0 = never"},
    {"log-level", "L", "server.logLevel", "debug, info, warning or error"},
    {"status-port", "P", "server.statusPort", "serve /health, /ready and /metrics over HTTP on TCP port P, 0 = none"},
    {"web-port", "P", "server.webPort",
     "serve the web game and browser players on TCP port P, -1 = the UDP port, 0 = none"},
    {"web-root", "DIR", "server.webRoot", "serve the web game's files from DIR", Tail::None},
    {"drain-seconds", "S", "server.drainSeconds",
     "on SIGTERM, let running matches go on up to S seconds before the goodbye"},
};

// "connections held at once, 1..4095 (default 1024)", in the flag's unit.
std::string ShorthandHelp(const Shorthand& s) {
  const platform::SettingDef* def = platform::SettingsRegistry::Find(s.setting);
  std::string help = s.help;
  if (!def || s.tail == Tail::None) return help;
  auto number = [&](double x) { return platform::SettingText(static_cast<float>(x / s.scale)); };
  if (s.tail == Tail::Range) help += ", " + number(def->min) + ".." + number(def->max);
  const platform::SettingValue& v = def->defaultValue;
  std::string shown = platform::SettingText(v);
  if (const auto* text = std::get_if<std::string>(&v)) shown = *text;
  if (const auto* f = std::get_if<float>(&v)) shown = number(*f);
  return help + " (default " + shown + ")";
}

platform::CommandLine MakeCommandLine() {
  std::vector<platform::OptionDef> options;
  for (const Shorthand& s : kShorthands) options.push_back({s.flag, s.valueName, ShorthandHelp(s)});
  for (platform::OptionDef o : std::vector<platform::OptionDef>{
           {"cluster", "redis://HOST:PORT",
            "join the cluster of nodes on that Redis: one lobby, room list, matchmaking and chat over the region"},
           {"node-id", "ID", "this node's name in the cluster (with --cluster)"},
           {"public-address", "HOST[:PORT]",
            "where clients reach this node (with --cluster); without a port, the port listened on"},
           {"settings", "FILE", "read settings from FILE (name = value lines)"},
           {"set", "NAME=VALUE", "override one setting (repeatable; see the list below)"},
           {"help", "", "show this text and the settings, then exit"},
       })
    options.push_back(std::move(o));
  return platform::CommandLine(std::move(options));
}

}  // namespace

void DeclareServerProgramSettings() {
  HostSettings().Declare();
  net::DeclareServerSettings();
  net::cluster::DeclareClusterSettings();
  referee::DeclareRefereeSettings();
}

ParseResult ParseServerArgs(int argc, const char* const* argv, ServerOptions& o) {
  DeclareServerProgramSettings();
  platform::CommandLine cli = MakeCommandLine();
  ParseResult result;
  auto bad = [&](const std::string& why) {
    result.status = ParseResult::Status::Bad;
    result.errors.push_back(why);
    return result;
  };
  std::string error;
  if (!cli.Parse(argc, argv, &error)) return bad(error);
  if (cli.Has("help")) {
    result.status = ParseResult::Status::Help;
    result.help = cli.Usage("arena-server",
                            "Runs the arena room service (lobby, rooms, properties, network objects, remote calls, "
                            "state streams, network clock, chat) on one UDP port.") +
                  "\nSettings (--set NAME=VALUE):" + platform::SettingsRegistry::HelpText();
    return result;
  }
  platform::Settings& settings = o.settings;
  for (const std::string& file : cli.Values("settings")) {
    std::vector<std::string> errors;
    settings.LoadFile(file, &errors);
    for (const auto& e : errors) result.errors.push_back(file + ": " + e);
    if (!errors.empty()) return bad("bad settings file " + file);
  }
  for (const Shorthand& s : kShorthands) {
    const auto v = cli.Value(s.flag);
    if (!v) continue;
    std::string text = *v;
    if (s.scale != 1) {
      char* end = nullptr;
      const double x = std::strtod(v->c_str(), &end);
      if (v->empty() || *end != '\0') return bad("bad value for --" + std::string(s.flag) + ": " + *v);
      text = std::to_string(x * s.scale);
    }
    if (!settings.Set(s.setting, text, &error)) return bad("bad value for --" + std::string(s.flag) + ": " + error);
  }
  for (const std::string& a : cli.Values("set"))
    if (!settings.SetAssignment(a, &error)) return bad("bad --set " + a + ": " + error);
  HostSettings().Apply(settings, o);
  net::ApplyServerSettings(settings, o);
  if (o.logLevel != "debug" && o.logLevel != "info" && o.logLevel != "warning" && o.logLevel != "error")
    return bad("bad log level '" + o.logLevel + "'");
  o.cluster.url = cli.Value("cluster").value_or("");
  o.cluster.nodeId = cli.Value("node-id").value_or("");
  o.cluster.publicAddress = cli.Value("public-address").value_or("");
  return result;
}

}  // namespace arena_server
