#pragma once
// Runs the room service on a background thread: the game's embedded service
// when it is given no server address, and end-to-end tests.
#include <atomic>
#include <memory>
#include <thread>

#include "net/Server.h"

namespace net {

class ServerThread {
 public:
  ServerThread(std::unique_ptr<ServerTransport> transport, ServerConfig config);
  ~ServerThread();  // stops, says goodbye to every peer, joins
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;
  void Stop();

 private:
  std::unique_ptr<ServerTransport> transport_;
  std::unique_ptr<Server> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The embedded service on ENet loopback at a free port; nullptr when no port
// can be bound. `port` receives the port to connect to ("127.0.0.1:port").
std::unique_ptr<ServerThread> StartEmbeddedService(ServerConfig config, std::uint16_t& port);

}  // namespace net
