#pragma once
// An in-process network: one listening server endpoint and any number of
// client endpoints, with latency, jitter and loss (loss hits only the
// unreliable channel). Time comes from the injected clock, randomness from a
// seed, so a test is repeatable. Safe to use from a server thread and client
// threads at once.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "net/Transport.h"

namespace net {

struct MemoryLinkSettings {
  double latency = 0;  // one-way seconds
  double jitter = 0;   // extra one-way seconds, uniform in [0, jitter]
  double loss = 0;     // probability of dropping an unreliable packet
  std::uint32_t seed = 1;
};

inline constexpr const char* kMemoryAddress = "memory";

class MemoryNetwork {
 public:
  explicit MemoryNetwork(std::function<double()> clock, MemoryLinkSettings settings = {});
  ~MemoryNetwork();
  // The server endpoint; only one may exist at a time.
  std::unique_ptr<ServerTransport> Listen();
  // A new client endpoint; fails (Disconnected event) when no server listens.
  // `address` is what the server sees as its address (empty: kMemoryAddress,
  // the one machine every endpoint of the network runs on).
  std::unique_ptr<ClientTransport> Connect(const std::string& address = "");
  void SetSettings(MemoryLinkSettings settings);
  // The id of the endpoint made last (as the server sees it); 0 before any.
  PeerId Newest() const;
  // Cuts the link of `peer` as a network outage would: what is on its way is
  // lost and the client hears its connection is gone. The server hears it at
  // once with `serverNotices`, else never (as before a transport's timeout).
  void Sever(PeerId peer, bool serverNotices = true);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace net
