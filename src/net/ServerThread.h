#pragma once
// Runs the room service on a background thread: the game's embedded service
// when it is given no server address, and end-to-end tests.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "net/InProcessPeers.h"
#include "net/Server.h"

namespace net {

class ServerThread {
 public:
  // `referees`, when given, referees every room (see Server::AttachReferees).
  ServerThread(std::unique_ptr<ServerTransport> transport, ServerConfig config, RefereeHost* referees = nullptr);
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
// With `referees`, in-process connections join the wire's (InProcessPeers)
// and the host it gives for them referees every room; that host must outlive
// the thread's Stop().
std::unique_ptr<ServerThread> StartEmbeddedService(ServerConfig config, std::uint16_t& port,
                                                   const std::function<RefereeHost*(InProcessPeers&)>& referees = {});

}  // namespace net
