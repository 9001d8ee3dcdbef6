// arena-server: the room service of one region on one UDP port.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "HostStatus.h"
#include "ServerOptions.h"
#include "StatusEndpoint.h"
#include "net/CombinedTransport.h"
#include "net/InProcessPeers.h"
#include "net/Server.h"
#include "platform/core/Log.h"
#include "referee/RefereeService.h"

namespace {

std::atomic<int> g_interrupts{0}, g_terminations{0};
void OnInterrupt(int) { ++g_interrupts; }
void OnTerminate(int) { ++g_terminations; }

// A monotonic clock, so setting the system time disturbs neither the statistics nor the shutdown
// wait. Its zero point is arbitrary and only differences mean something. The server and the
// cluster get this same function and therefore share one time base.
double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Log lines start with the UTC time to the millisecond, as hosts' log collectors expect.
void StampLogLines() {
  platform::log::SetSink([](platform::LogLevel level, std::string_view line) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    std::fprintf(stderr, "%s.%03dZ %-7s %.*s\n", stamp, static_cast<int>(ms), platform::log::LevelName(level),
                 static_cast<int>(line.size()), line.data());
  });
}

}  // namespace

int main(int argc, char** argv) {
  namespace log = platform::log;
  arena_server::ServerOptions o;
  const arena_server::ParseResult parsed = arena_server::ParseServerArgs(argc, argv, o);
  if (parsed.status == arena_server::ParseResult::Status::Help) {
    std::fputs(parsed.help.c_str(), stdout);
    return 0;
  }
  if (parsed.status == arena_server::ParseResult::Status::Bad) {
    for (const std::string& e : parsed.errors) std::fprintf(stderr, "arena-server: %s\n", e.c_str());
    std::fputs("Try 'arena-server --help'.\n", stderr);
    return 2;
  }
  StampLogLines();
  log::SetMinLevel(o.logLevel == "debug"     ? platform::LogLevel::Debug
                   : o.logLevel == "warning" ? platform::LogLevel::Warning
                   : o.logLevel == "error"   ? platform::LogLevel::Error
                                             : platform::LogLevel::Info);
  const net::ServerConfig& config = o;
  // ENet takes no packet bigger than the largest the service sends (a join);
  // a peer may always have one of them waiting. Connect requests get the
  // service's handshake time to finish ENet's part of it.
  o.maxPacketBytes = net::LargestMessage(config.limits);
  o.maxWaitingBytes = std::max(o.maxWaitingBytes, o.maxPacketBytes);
  o.handshakeSeconds = config.limits.handshakeTimeout;
  std::string error;
  auto wire = net::ListenEnet(o, &error);
  if (!wire) {
    log::Error("arena-server: ", error);
    return 1;
  }
  net::EnetServerTransport& enet = *wire;
  // Browser players and the web game's files on a TCP port beside ENet's.
  std::unique_ptr<net::ServerTransport> both;
  std::uint16_t webPort = 0;
  if (o.webPort != 0) {
    net::WebSocketServerOptions web;
    web.bindAddress = o.bindAddress;
    // The UDP port's number; with --port 0 (any free port) any free TCP port.
    web.port = o.webPort < 0 ? o.port : static_cast<std::uint16_t>(o.webPort);
    web.webRoot = o.webRoot;
    web.maxPeers = o.maxPeers;
    web.maxPacketBytes = o.maxPacketBytes;
    web.maxWaitingBytesTotal = o.maxWaitingBytesTotal;
    web.maxPeersPerAddress = o.maxPeersPerAddress;
    web.maxPeersPerSubnet = o.maxPeersPerSubnet;
    web.handshakeSeconds = o.handshakeSeconds;
    web.tlsCertificate = o.webCertificate;
    web.tlsKey = o.webKey;
    web.trustedProxy = o.webProxy;
    auto webWire = net::ListenWebSocket(web, &error);
    if (!webWire) {
      log::Error("arena-server: ", error, " (server.webPort=0 turns the web side off)");
      return 1;
    }
    webPort = webWire->BoundPort();
    both = std::make_unique<net::CombinedTransport>(std::move(wire), std::move(webWire));
  } else {
    both = std::move(wire);
  }
  arena_server::StatusEndpoint status;
  if (o.statusPort != 0 && !status.Listen(o.statusBind, o.statusPort, &error)) {
    log::Error("arena-server: ", error);
    return 1;
  }
  // The referees join their rooms over in-process connections beside the wire's.
  net::InProcessPeers transport(std::move(both));
  net::Server server(transport, config, Seconds);
  std::unique_ptr<referee::RefereeService> referees;
  if (config.referee) {
    referees = std::make_unique<referee::RefereeService>(
        transport, o.settings, static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    server.AttachReferees(referees.get());
  }
  std::unique_ptr<net::cluster::RedisCluster> cluster;
  if (o.cluster.Any()) {
    cluster = net::cluster::StartCluster(o.cluster, o.settings, o.region, enet.BoundPort(), Seconds, &error);
    if (!cluster) {
      log::Error("arena-server: ", error);
      return 2;
    }
    server.AttachCluster(cluster.get());
  }

  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnTerminate);
  // Before the line that ends the start-up (those who wait for it find this one too).
  if (webPort != 0)
    log::Info("arena-server: web game and browser players on TCP port ", webPort, " (",
              o.webCertificate.empty() ? "http" : "https", "://HOST:", webPort, "/",
              o.webRoot.empty() ? ", no files: server.webRoot is not set" : "", ")");
  log::Info("arena-server: serving region ", o.region.empty() ? "(any)" : o.region, " on UDP port ", enet.BoundPort(),
            " for up to ", o.maxPeers, " connections");
  log::Info("arena-server: a room holds up to ", config.limits.maxRoomBytes, " bytes, all rooms ",
            config.limits.maxServerBytes, "; ENet packets up to ", o.maxPacketBytes, " bytes");
  if (o.statusPort != 0)
    log::Info("arena-server: status on http://", o.statusBind, ":", status.Port(), " (/health, /ready, /metrics)");

  const double started = Seconds(), statsInterval = o.statsInterval;
  double nextStats = started + statsInterval, drainUntil = 0;
  bool draining = false;
  net::ServerStats last;
  int exitStatus = 0;
  while (g_interrupts == 0 && g_terminations < 2) {
    server.Step(1);
    const double now = Seconds();
    if (g_terminations == 1 && !draining) {
      // A drain: no new players here, running matches go on until they end or the deadline.
      draining = true;
      drainUntil = now + o.drainSeconds;
      server.SetDraining(true);
      if (cluster) cluster->SetDraining(true);
      log::Info("arena-server: draining: taking no new players; ", server.Stats().playing,
                " players in rooms may play on for up to ", o.drainSeconds, " s (SIGTERM again stops at once)");
    }
    if (draining && (server.Stats().playing == 0 || now >= drainUntil)) {
      log::Info("arena-server: drained", server.Stats().playing == 0 ? ": no one is playing" : ": deadline reached");
      break;
    }
    if (cluster && cluster->IdConflict()) {
      log::Error("arena-server: another node runs with --node-id ", o.cluster.nodeId, "; stopping");
      exitStatus = 2;
      break;
    }
    status.Poll(now, [&](const std::string& path) {
      return arena_server::HostStatus(
          path, arena_server::HostView{
                    .stats = server.Stats(), .cluster = cluster.get(), .draining = draining, .uptime = now - started});
    });
    if (statsInterval > 0 && now >= nextStats) {
      nextStats += statsInterval;
      const net::ServerStats s = server.Stats();
      log::Info(
          "arena-server: ", s.peers, " peers, ", s.rooms, " rooms, ", s.messages - last.messages, " messages, ",
          s.recordsRelayed - last.recordsRelayed, " stream records relayed (", s.recordsReplaced - last.recordsReplaced,
          " replaced by newer), ", s.refusals - last.refusals, " refusals, bytes in ", s.bytesIn - last.bytesIn,
          " payload / ", s.wire.bytesIn - last.wire.bytesIn, " wire, bytes out ", s.bytesOut - last.bytesOut,
          " payload / ", s.wire.bytesOut - last.wire.bytesOut, " wire, datagrams in ",
          s.wire.datagramsIn - last.wire.datagramsIn, " / out ", s.wire.datagramsOut - last.wire.datagramsOut,
          " in the last ", statsInterval, " s; rooms hold ", s.roomBytes, " bytes, chat ", s.chatChannels,
          " channels with ", s.chatBytes, " bytes of history, ", s.disconnectsForAbuse - last.disconnectsForAbuse,
          " cut off for bad input, ", s.handshakesTimedOut - last.handshakesTimedOut, " closed for no hello, ",
          s.guards.connectsRefused - last.guards.connectsRefused, " connect requests refused, ",
          s.guards.handshakesExpired - last.guards.handshakesExpired, " unfinished handshakes expired, ",
          s.guards.peersCutOff - last.guards.peersCutOff, " cut off by the transport, ", s.chatCutOff - last.chatCutOff,
          " slow chat readers cut off, ", s.emptyRoomsEvicted - last.emptyRoomsEvicted, " empty rooms removed early");
      last = s;
    }
  }
  log::Info("arena-server: shutting down, disconnecting ", server.Stats().peers, " peers");
  server.DisconnectAll();
  // Give the goodbyes a moment on the wire.
  const double until = Seconds() + 0.2;
  while (Seconds() < until) server.Step(10);
  referees.reset();
  log::Info("arena-server: stopped");
  return exitStatus;
}
