// arena-server: the room service of one region on one UDP port.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ServerOptions.h"
#include "net/Server.h"
#include "platform/core/Log.h"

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
  // ENet takes no packet bigger than the largest the service sends (a join);
  // a peer may always have one of them waiting. Connect requests get the
  // service's handshake time to finish ENet's part of it.
  o.maxPacketBytes = net::LargestMessage(config.limits);
  o.maxWaitingBytes = std::max(o.maxWaitingBytes, o.maxPacketBytes);
  o.handshakeSeconds = config.limits.handshakeTimeout;
  std::string error;
  auto transport = net::ListenEnet(o, &error);
  if (!transport) {
    log::Error("arena-server: ", error);
    return 1;
  }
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
  log::Info("arena-server: stopped");
  return 0;
}
