#pragma once
// What arena-server's status endpoint answers: health, readiness and the
// node's figures in the Prometheus text format.
#include "StatusEndpoint.h"
#include "net/Server.h"
#include "net/cluster/RedisCluster.h"

namespace arena_server {

struct HostView {
  net::ServerStats stats;
  const net::cluster::RedisCluster* cluster = nullptr;  // null: the node runs alone
  bool draining = false;
  double uptime = 0;  // seconds
  std::uint64_t refereeClaimsRefused = 0;
};

// The page for `path`; status 0 for a path it does not know.
StatusPage HostStatus(const std::string& path, const HostView& view);

}  // namespace arena_server
