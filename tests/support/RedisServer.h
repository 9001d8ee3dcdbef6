#pragma once
// A private redis-server for one test: started on a free loopback port with
// nothing saved to disk, stopped (and started again on the same port) at will,
// killed when the test ends.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// A TCP port on loopback that nothing listens on right now (0 if none found).
std::uint16_t FreeTcpPort();

class RedisServer {
 public:
  // Starts it (with `extraArgs` for redis-server); Running() says whether that worked.
  explicit RedisServer(std::vector<std::string> extraArgs = {});
  ~RedisServer();
  RedisServer(const RedisServer&) = delete;
  RedisServer& operator=(const RedisServer&) = delete;

  bool Running() const { return pid_ > 0; }
  std::uint16_t Port() const { return port_; }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  void Stop();
  bool Start();  // again on the same port
  const std::string& Log() const { return log_; }

 private:
  std::vector<std::string> extraArgs_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  std::string log_;
};

// Writes a secret (a cluster key, a Redis password) readable only by its owner, as a node requires.
void WriteSecret(const std::filesystem::path& path, const std::string& contents);

}  // namespace test
