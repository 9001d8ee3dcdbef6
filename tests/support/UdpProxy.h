#pragma once
// A UDP relay between clients and one server on loopback that loses and
// delays datagrams both ways, as a poor network link would (this kernel has
// no netem). Each client address gets its own socket towards the server, so
// the server still tells the clients apart. Losses and delays follow a seed.
#include <atomic>
#include <cstdint>
#include <thread>

namespace test {

struct LinkOptions {
  double loss = 0.10;    // share of datagrams dropped, each way
  double delayMs = 50;   // mean one-way delay
  double jitterMs = 20;  // delays spread evenly over delayMs +- jitterMs
  std::uint64_t seed = 1;
};

class UdpProxy {
 public:
  UdpProxy(std::uint16_t serverPort, LinkOptions options = {});
  ~UdpProxy();
  UdpProxy(const UdpProxy&) = delete;
  UdpProxy& operator=(const UdpProxy&) = delete;

  // The loopback port clients connect to.
  std::uint16_t Port() const { return port_; }
  // Datagrams relayed and dropped so far (both ways).
  std::uint64_t Relayed() const { return relayed_; }
  std::uint64_t Dropped() const { return dropped_; }

 private:
  void Run(std::uint16_t serverPort, LinkOptions options);

  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> relayed_{0}, dropped_{0};
  std::thread thread_;
};

}  // namespace test
