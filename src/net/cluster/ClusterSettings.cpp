#include "net/cluster/ClusterSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "net/Regions.h"
#include "platform/settings/SettingsTable.h"

namespace net::cluster {

namespace {

struct ClusterOptions {
  std::string keyFile;
  float heartbeat = 1;
  float nodeTtl = 5;
  float ticketLife = 10;
  float reservationLife = 3;
  int redisTimeoutMs = 250;
  std::string redisPasswordFile;
};

using Row = platform::SettingsTable<ClusterOptions>::Row;
const platform::SettingsTable<ClusterOptions> kClusterSettings{
    "cluster",
    {
        Row{"cluster.keyFile", &ClusterOptions::keyFile,
            "file holding the cluster's shared secret (at least 32 bytes); required with --cluster"},
        Row{"cluster.heartbeat", &ClusterOptions::heartbeat, 0.05, 60, "seconds between a node's registrations"},
        Row{"cluster.nodeTtl", &ClusterOptions::nodeTtl, 0.2, 600,
            "seconds a node and its rooms stay listed after its last heartbeat (more than the heartbeat)"},
        Row{"cluster.ticketLife", &ClusterOptions::ticketLife, 0.5, 600, "seconds a redirect's ticket stays valid"},
        Row{"cluster.reservationLife", &ClusterOptions::reservationLife, 0.5, 600,
            "seconds a slot stays held for a client sent to another node (the client's one slot at a time)"},
        Row{"cluster.redisTimeoutMs", &ClusterOptions::redisTimeoutMs, 10, 10000,
            "milliseconds one directory request may take"},
        Row{"cluster.redisPasswordFile", &ClusterOptions::redisPasswordFile,
            "file holding the Redis password (first line); empty: Redis asks for none"},
    }};

// A secret's file that other users can read is refused: they could forge
// tickets or reach the directory.
bool OwnerOnly(const std::string& path, const char* what, std::string* why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;  // reading it says what is wrong
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return true;
  *why = std::string(what) + " " + path + " can be read by other users; make it readable only by its owner (chmod 600)";
  return false;
}

}  // namespace

void DeclareClusterSettings() { kClusterSettings.Declare(); }

std::unique_ptr<RedisCluster> StartCluster(const ClusterFlags& flags, const platform::Settings& settings,
                                           const std::string& region, std::uint16_t boundPort,
                                           std::function<double()> clock, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<RedisCluster> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  auto redis = ParseRedisUrl(flags.url);
  if (!redis) return fail("--cluster needs redis://HOST:PORT");
  if (flags.nodeId.empty() || flags.nodeId.size() > 64 || flags.nodeId.find_first_of(": \t") != std::string::npos)
    return fail("--cluster needs --node-id ID (up to 64 characters, no spaces or ':')");
  std::string address = flags.publicAddress;
  if (address.find(':') == std::string::npos) address += ":0";
  if (address.size() > 2 && address.compare(address.size() - 2, 2, ":0") == 0)
    address = address.substr(0, address.size() - 1) + std::to_string(boundPort);
  if (!ParseHostPort(address))
    return fail("--cluster needs --public-address HOST:PORT, the address clients reach this node at");
  ClusterOptions options;
  kClusterSettings.Apply(settings, options);
  const std::string& keyFile = options.keyFile;
  if (keyFile.empty()) return fail("--cluster needs --set cluster.keyFile=PATH, the cluster's secret");
  std::string why;
  if (!OwnerOnly(keyFile, "the cluster key file", &why)) return fail(why);
  TicketKey key;
  if (!key.Load(keyFile, &why)) return fail(why);
  ClusterConfig c;
  if (const std::string& passwordFile = options.redisPasswordFile; !passwordFile.empty()) {
    if (!OwnerOnly(passwordFile, "the Redis password file", &why)) return fail(why);
    std::ifstream in(passwordFile);
    if (!in || !std::getline(in, c.redisPassword) || c.redisPassword.empty())
      return fail("cannot read a password from the Redis password file " + passwordFile);
    if (!c.redisPassword.empty() && c.redisPassword.back() == '\r') c.redisPassword.pop_back();
  }
  c.redis = *redis;
  c.nodeId = flags.nodeId;
  c.publicAddress = address;
  c.region = region;
  c.heartbeat = options.heartbeat;
  c.nodeTtl = options.nodeTtl;
  c.ticketLife = options.ticketLife;
  c.reservationLife = std::min(options.reservationLife, options.ticketLife);
  c.redisTimeoutMs = options.redisTimeoutMs;
  if (c.nodeTtl <= c.heartbeat) return fail("cluster.nodeTtl must be longer than cluster.heartbeat");
  return std::make_unique<RedisCluster>(c, key, std::move(clock));
}

}  // namespace net::cluster
