// arena-server: the room service of one region on one UDP port.
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/EnetTransport.h"
#include "net/Server.h"
#include "net/cluster/ClusterSettings.h"
#include "platform/core/Log.h"

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

constexpr const char* kUsage =
    "usage: arena-server [options]\n"
    "\n"
    "Runs the arena room service (lobby, rooms, properties, network objects,\n"
    "remote calls, state streams, network clock, chat) on one UDP port.\n"
    "\n"
    "options:\n"
    "  --port P            UDP port to listen on, 0 for any free port (default 7777)\n"
    "  --region R          region code served; clients asking for another region are\n"
    "                      refused (default: serve any region)\n"
    "  --bind ADDRESS      address to bind (default: all interfaces)\n"
    "  --max-peers N       connections held at once, 1..4095 (default 1024)\n"
    "  --empty-room-ttl S  seconds an empty room lives by default, 0..300 (default 0)\n"
    "  --stream-flush-ms M let relayed stream records wait up to M ms to share a\n"
    "                      packet, 0..50 (default 0: send every service step)\n"
    "  --stats-interval S  log traffic figures every S seconds, 0 = never (default 60)\n"
    "  --log-level L       debug, info, warning or error (default info)\n"
    "  --cluster redis://HOST:PORT\n"
    "                      join the cluster of nodes on that Redis: one lobby, room\n"
    "                      list, matchmaking and chat over every node of the region\n"
    "  --node-id ID        this node's name in the cluster (with --cluster)\n"
    "  --public-address HOST[:PORT]\n"
    "                      where clients reach this node (with --cluster); without a\n"
    "                      port, the port listened on\n"
    "  --set NAME=VALUE    a setting from the tables below\n"
    "  --help              show this text\n";

struct Options {
  std::uint16_t port = 7777;
  std::string region, bind, logLevel = "info";
  std::size_t maxPeers = 1024;
  double emptyRoomTtl = 0, statsInterval = 60, streamFlushMs = 0;
  net::cluster::ClusterFlags cluster;
  platform::Settings settings;
};

template <class T>
bool ParseNumber(const char* text, T min, T max, T& out) {
  T v{};
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, v);
  if (ec != std::errc() || ptr != end || v < min || v > max) return false;
  out = v;
  return true;
}

// Returns 0 to run, 1 after --help, 2 on a bad command line.
int ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(("\nsettings:" + platform::SettingsRegistry::HelpText()).c_str(), stdout);
      return 1;
    }
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    const char* v = nullptr;
    bool ok = true;
    if (arg == "--port") ok = (v = value()) && ParseNumber<std::uint16_t>(v, 0, 65535, o.port);
    else if (arg == "--region") ok = (v = value()) && (o.region = v, o.region.size() <= 64);
    else if (arg == "--bind") ok = (v = value()) && (o.bind = v, true);
    else if (arg == "--max-peers") ok = (v = value()) && ParseNumber<std::size_t>(v, 1, 4095, o.maxPeers);
    else if (arg == "--empty-room-ttl") ok = (v = value()) && ParseNumber<double>(v, 0, 300, o.emptyRoomTtl);
    else if (arg == "--stream-flush-ms") ok = (v = value()) && ParseNumber<double>(v, 0, 50, o.streamFlushMs);
    else if (arg == "--stats-interval") ok = (v = value()) && ParseNumber<double>(v, 0, 1e6, o.statsInterval);
    else if (arg == "--cluster") ok = (v = value()) && (o.cluster.url = v, true);
    else if (arg == "--node-id") ok = (v = value()) && (o.cluster.nodeId = v, true);
    else if (arg == "--public-address") ok = (v = value()) && (o.cluster.publicAddress = v, true);
    else if (arg == "--set") {
      std::string why;
      if (!(v = value()) || !o.settings.SetAssignment(v, &why)) {
        std::fprintf(stderr, "arena-server: bad --set %s%s%s\n(see --help)\n", v ? v : "", why.empty() ? "" : ": ",
                     why.c_str());
        return 2;
      }
    } else if (arg == "--log-level") {
      ok = (v = value()) != nullptr;
      if (ok) o.logLevel = v;
      ok = ok && (o.logLevel == "debug" || o.logLevel == "info" || o.logLevel == "warning" || o.logLevel == "error");
    } else {
      std::fprintf(stderr, "arena-server: unknown option '%s'\n\n%s", arg.c_str(), kUsage);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "arena-server: bad or missing value for %s%s%s\n(see --help)\n", arg.c_str(), v ? ": " : "",
                   v ? v : "");
      return 2;
    }
  }
  return 0;
}

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  namespace log = platform::log;
  net::cluster::DeclareClusterSettings();
  Options o;
  if (int rc = ParseArgs(argc, argv, o)) return rc == 1 ? 0 : 2;
  log::SetMinLevel(o.logLevel == "debug"     ? platform::LogLevel::Debug
                   : o.logLevel == "warning" ? platform::LogLevel::Warning
                   : o.logLevel == "error"   ? platform::LogLevel::Error
                                             : platform::LogLevel::Info);

  net::EnetServerOptions eo;
  eo.port = o.port;
  eo.bindAddress = o.bind;
  eo.maxPeers = o.maxPeers;
  std::string error;
  auto transport = net::ListenEnet(eo, &error);
  if (!transport) {
    log::Error("arena-server: ", error);
    return 1;
  }
  net::ServerConfig config;
  config.region = o.region;
  config.defaultEmptyRoomTtl = o.emptyRoomTtl;
  config.streamFlushInterval = o.streamFlushMs / 1000.0;
  net::Server server(*transport, config, Seconds);
  std::unique_ptr<net::cluster::RedisCluster> cluster;
  if (o.cluster.Any()) {
    cluster = net::cluster::StartCluster(o.cluster, o.settings, o.region, transport->BoundPort(), Seconds, &error);
    if (!cluster) {
      log::Error("arena-server: ", error);
      return 2;
    }
    server.AttachCluster(cluster.get());
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  log::Info("arena-server: serving region ", o.region.empty() ? "(any)" : o.region, " on UDP port ",
            transport->BoundPort(), " for up to ", o.maxPeers, " connections");

  double nextStats = Seconds() + o.statsInterval;
  net::ServerStats last;
  while (!g_stop) {
    server.Step(1);
    if (o.statsInterval > 0 && Seconds() >= nextStats) {
      nextStats += o.statsInterval;
      const net::ServerStats s = server.Stats();
      log::Info("arena-server: ", s.peers, " peers, ", s.rooms, " rooms, ", s.messages - last.messages, " messages, ",
                s.recordsRelayed - last.recordsRelayed, " stream records relayed (",
                s.recordsReplaced - last.recordsReplaced, " replaced by newer), ", s.refusals - last.refusals,
                " refusals, bytes in ", s.bytesIn - last.bytesIn, " payload / ", s.wire.bytesIn - last.wire.bytesIn,
                " wire, bytes out ", s.bytesOut - last.bytesOut, " payload / ", s.wire.bytesOut - last.wire.bytesOut,
                " wire in the last ", o.statsInterval, " s");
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
