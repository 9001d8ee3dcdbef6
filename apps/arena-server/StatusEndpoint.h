#pragma once
// The host's view of a running node: a small HTTP/1.0 server on a local TCP
// port, polled from the node's loop without blocking it. GET /health answers
// 200 while the loop runs; GET /ready 200 while the node takes players (503
// while it drains or its cluster's directory is away); GET /metrics the
// figures in the Prometheus text format. Anything else is 404; a request
// that does not arrive within a second, or is larger than 4 KB, is dropped.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace arena_server {

struct StatusPage {
  int status = 200;
  std::string body;
};

class StatusEndpoint {
 public:
  // Answers `path` ("/health", "/ready", "/metrics"); 404 for an empty body with status 0.
  using Handler = std::function<StatusPage(const std::string& path)>;
  StatusEndpoint() = default;
  ~StatusEndpoint();
  StatusEndpoint(const StatusEndpoint&) = delete;
  StatusEndpoint& operator=(const StatusEndpoint&) = delete;

  // Listens on `address`:`port` (0: any free port); false with a reason.
  bool Listen(const std::string& address, std::uint16_t port, std::string* error);
  std::uint16_t Port() const { return port_; }
  // Accepts, reads and answers what is ready; never waits.
  void Poll(double now, const Handler& handler);

 private:
  struct Connection {
    int fd = -1;
    std::string in, out;
    double started = 0;
    bool answered = false;
  };
  void Answer(Connection& c, const Handler& handler);
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::vector<Connection> connections_;
};

}  // namespace arena_server
