// arena-server's command line: settings files, then the shorthand flags, then
// every --set, into the fields the server runs with; bad input refused with
// a reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "arena-server/ServerOptions.h"

namespace {

using arena_server::ParseResult;
using arena_server::ServerOptions;
using Status = ParseResult::Status;

ParseResult Parse(std::vector<std::string> args, ServerOptions& o) {
  args.insert(args.begin(), "arena-server");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return arena_server::ParseServerArgs(static_cast<int>(argv.size()), argv.data(), o);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(ServerOptions, WithoutOptionsTheServerRunsOnItsStructsDefaults) {
  ServerOptions o;
  o.port = 1;
  o.limits.violationDecay = 9;
  o.streamFlushInterval = 0.04;
  ASSERT_EQ(Parse({}, o).status, Status::Run);
  const ServerOptions made;
  EXPECT_EQ(o.port, made.port);
  EXPECT_EQ(o.maxPeers, made.maxPeers);
  EXPECT_EQ(o.logLevel, "info");
  EXPECT_EQ(o.limits.maxRoomBytes, made.limits.maxRoomBytes);
  EXPECT_EQ(o.limits.violationDecay, made.limits.violationDecay) << "exactly, not through a float";
  EXPECT_EQ(o.streamFlushInterval, made.streamFlushInterval);
}

TEST(ServerOptions, FilesThenFlagsThenSetsFillTheFields) {
  const std::string file = testing::TempDir() + "arena-server-options.conf";
  std::ofstream(file) << "# tuning\nserver.maxRoomBytes = 8192\nserver.joinsPerSecond = 1\nserver.port = 9000\n"
                      << "server.region = eu\n";
  ServerOptions o;
  const ParseResult r = Parse({"--settings",
                               file,
                               "--port",
                               "0",
                               "--stream-flush-ms",
                               "20",
                               "--region",
                               "us",
                               "--log-level",
                               "debug",
                               "--max-peers",
                               "64",
                               "--set",
                               "server.maxRoomBytes=16384",
                               "--set",
                               "server.region=asia",
                               "--bind",
                               "127.0.0.1",
                               "--set",
                               "cluster.heartbeat=2"},
                              o);
  std::remove(file.c_str());
  ASSERT_EQ(r.status, Status::Run) << Joined(r.errors);
  EXPECT_EQ(o.limits.maxRoomBytes, 16384u) << "--set over the file";
  EXPECT_DOUBLE_EQ(o.limits.joinsPerSecond, 1) << "from the file";
  EXPECT_EQ(o.port, 0) << "the flag over the file";
  EXPECT_EQ(o.region, "asia") << "--set over the flag over the file";
  EXPECT_NEAR(o.streamFlushInterval, 0.02, 1e-6) << "milliseconds on the flag, seconds in the setting";
  EXPECT_EQ(o.logLevel, "debug");
  EXPECT_EQ(o.maxPeers, 64u);
  EXPECT_EQ(o.bindAddress, "127.0.0.1");
  EXPECT_TRUE(o.settings.IsSet("cluster.heartbeat")) << "kept for the cluster's table";
}

TEST(ServerOptions, BadInputIsRefusedWithItsReason) {
  const std::string file = testing::TempDir() + "arena-server-bad.conf";
  std::ofstream(file) << "server.maxRooms = 5\nserver.maxRoomBytes = lots\n";
  struct Case {
    std::vector<std::string> args;
    const char* reason;  // part of the errors
  };
  const Case cases[] = {
      {{"--port", "http"}, "bad value for --port: server.port: expected an integer"},
      {{"--port", "70000"}, "out of range (0 to 65535)"},
      {{"--max-peers", "0"}, "server.maxPeers: out of range (1 to 4095)"},
      {{"--stream-flush-ms", "soon"}, "bad value for --stream-flush-ms: soon"},
      {{"--stream-flush-ms", "60"}, "server.streamFlushInterval: out of range"},
      {{"--set", "server.logLevel=loud"}, "bad log level 'loud'"},
      {{"--set", "server.nothing=1"}, "server.nothing: unknown setting"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--settings", file}, ":2: server.maxRoomBytes: expected an integer"},
      {{"--settings", file}, "bad settings file"},
  };
  for (const Case& c : cases) {
    ServerOptions o;
    const ParseResult r = Parse(c.args, o);
    EXPECT_EQ(r.status, Status::Bad) << c.args[0];
    EXPECT_NE(Joined(r.errors).find(c.reason), std::string::npos) << c.args[0] << ":\n" << Joined(r.errors);
  }
  std::remove(file.c_str());
}

TEST(ServerOptions, HelpListsTheFlagsWithTheSettingsDefaultsAndRanges) {
  ServerOptions o;
  const ParseResult r = Parse({"--help"}, o);
  ASSERT_EQ(r.status, Status::Help);
  for (const char* line :
       {"connections held at once, 1..4095 (default 1024)", "UDP port to listen on, 0 for any free port (default 7777)",
        "share a packet, 0..50 (default 0)", "debug, info, warning or error (default info)",
        "server.violationDecay (float, default 0.2, min 0, max 1e+06)", "[cluster]"})
    EXPECT_NE(r.help.find(line), std::string::npos) << line;
}

TEST(ServerOptions, ThePublicServersGuardsAreSettingsWithTheirDefaults) {
  ServerOptions o;
  const ParseResult help = Parse({"--help"}, o);
  for (const char* name :
       {"server.handshakeTimeout", "server.maxPeersPerAddress", "server.maxPeersPerSubnet", "server.maxWaitingBytes",
        "server.maxWaitingBytesTotal", "server.chatQueueBytes", "server.chatMemoryBytes", "server.maxRoomsPerAddress",
        "server.roomsPerAddressPerSecond", "server.roomBurstPerAddress", "server.roomsPerSecond", "server.roomBurst"})
    EXPECT_NE(help.help.find(name), std::string::npos) << name;
  ASSERT_EQ(Parse({}, o).status, Status::Run);
  EXPECT_EQ(o.maxPeersPerAddress, 32u) << "a public server bounds each address";
  EXPECT_EQ(o.maxPeersPerSubnet, 128u);
  EXPECT_EQ(o.maxWaitingBytesTotal, 64u * 1024 * 1024);
  ServerOptions lifted;
  ASSERT_EQ(Parse({"--set", "server.maxPeersPerAddress=0", "--set", "server.handshakeTimeout=2.5"}, lifted).status,
            Status::Run);
  EXPECT_EQ(lifted.maxPeersPerAddress, 0u);
  EXPECT_EQ(lifted.limits.handshakeTimeout, 2.5);
}

}  // namespace
