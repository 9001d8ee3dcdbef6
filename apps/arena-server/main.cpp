// arena-server: the room service of one region on one UDP port.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ServerOptions.h"
#include "net/InProcessPeers.h"
#include "net/Server.h"
#include "platform/core/Log.h"
#include "referee/RefereeService.h"

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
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
  log::SetMinLevel(o.logLevel == "debug"     ? platform::LogLevel::Debug
                   : o.logLevel == "warning" ? platform::LogLevel::Warning
                   : o.logLevel == "error"   ? platform::LogLevel::Error
                                             : platform::LogLevel::Info);
  const net::ServerConfig& config = o;
  // ENet takes no packet bigger than the largest the service sends (a join)
  // and keeps no more waiting per peer than a few of them.
  o.maxPacketBytes = net::LargestMessage(config.limits);
  o.maxWaitingBytes = 4 * o.maxPacketBytes;
  std::string error;
  auto wire = net::ListenEnet(o, &error);
  if (!wire) {
    log::Error("arena-server: ", error);
    return 1;
  }
  net::EnetServerTransport& enet = *wire;
  // The referees join their rooms over in-process connections beside the wire's.
  net::InProcessPeers transport(std::move(wire));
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

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  log::Info("arena-server: serving region ", o.region.empty() ? "(any)" : o.region, " on UDP port ", enet.BoundPort(),
            " for up to ", o.maxPeers, " connections");
  log::Info("arena-server: a room holds up to ", config.limits.maxRoomBytes, " bytes, all rooms ",
            config.limits.maxServerBytes, "; ENet packets up to ", o.maxPacketBytes, " bytes");

  const double statsInterval = o.statsInterval;
  double nextStats = Seconds() + statsInterval;
  net::ServerStats last;
  while (!g_stop) {
    server.Step(1);
    if (statsInterval > 0 && Seconds() >= nextStats) {
      nextStats += statsInterval;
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
  referees.reset();
  log::Info("arena-server: stopped");
  return 0;
}
