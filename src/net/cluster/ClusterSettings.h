#pragma once
// The cluster's host options: the command-line flags that make a node, and
// the "cluster" settings table (`--set cluster.name=value`).
#include <functional>
#include <memory>
#include <string>

#include "net/cluster/RedisCluster.h"
#include "platform/settings/Settings.h"

namespace net::cluster {

void DeclareClusterSettings();

struct ClusterFlags {
  std::string url, nodeId, publicAddress;  // --cluster, --node-id, --public-address
  bool Any() const { return !url.empty() || !nodeId.empty() || !publicAddress.empty(); }
};

// Checks the flags and settings, reads the key file and makes the node; null
// with a reason that never includes the secret. A public address without a
// port (or with port 0) takes the port the node listens on.
std::unique_ptr<RedisCluster> StartCluster(const ClusterFlags& flags, const platform::Settings& settings,
                                           const std::string& region, std::uint16_t boundPort,
                                           std::function<double()> clock, std::string* error);

}  // namespace net::cluster
