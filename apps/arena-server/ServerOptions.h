#pragma once
// arena-server's options: where it listens, what it serves, how it logs, and
// the settings behind them. Each is a setting of one of three tables
// ("arena-server", the service's "server" and the cluster's) bound to the
// field it fills; most flags are shorthands of settings, the cluster's three
// flags stand alone.
#include <string>
#include <vector>

#include "net/EnetTransport.h"
#include "net/ServerConfig.h"
#include "net/cluster/ClusterSettings.h"
#include "platform/settings/Settings.h"

namespace arena_server {

// The transport's options and the service's config in one place, so the
// host's settings bind to their fields and take their defaults.
struct ServerOptions : net::EnetServerOptions, net::ServerConfig {
  // A public server bounds what one address, one subnet and all unfinished
  // packets together may hold (the embedded service does not need to).
  ServerOptions() {
    maxPeersPerAddress = 32;
    maxPeersPerSubnet = 128;
    maxWaitingBytesTotal = 64u * 1024 * 1024;
  }
  float statsInterval = 60;       // seconds between traffic figures in the log; 0: never
  std::string logLevel = "info";  // debug, info, warning or error
  std::uint16_t statusPort = 0;   // the status endpoint's TCP port; 0: none
  std::string statusBind = "127.0.0.1";
  // The TCP port of the web side (the game's files over HTTP, browser players
  // over WebSocket): -1 for the UDP port's number, 0 for none.
  int webPort = -1;
  std::string webRoot;                 // the web game's files; empty: none served
  std::string webCertificate, webKey;  // PEM files: the web side speaks TLS (https, wss)
  std::string webProxy;                // a reverse proxy's address whose X-Forwarded-For is believed
  float drainSeconds = 60;             // on SIGTERM: how long running matches may go on before the goodbye
  net::cluster::ClusterFlags cluster;
  platform::Settings settings;  // as given, for the cluster's own table
};

// Declares the program's settings tables (idempotent).
void DeclareServerProgramSettings();

struct ParseResult {
  enum class Status { Run, Help, Bad } status = Status::Run;
  std::string help;                 // with Help: the options and the settings
  std::vector<std::string> errors;  // with Bad: what is wrong, the reason last
};

// Settings files apply first, then the shorthand flags, then every --set.
ParseResult ParseServerArgs(int argc, const char* const* argv, ServerOptions& options);

}  // namespace arena_server
