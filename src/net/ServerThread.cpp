#include "net/ServerThread.h"

#include <chrono>

#include "net/EnetTransport.h"
#include "platform/core/Log.h"

namespace net {

static double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ServerThread::ServerThread(std::unique_ptr<ServerTransport> transport, ServerConfig config, RefereeHost* referees)
    : transport_(std::move(transport)),
      server_(std::make_unique<Server>(*transport_, std::move(config), SteadySeconds)) {
  server_->AttachReferees(referees);
  thread_ = std::thread([this] {
    platform::log::SetThreadTag("server");
    while (!stop_.load(std::memory_order_relaxed)) server_->Step(1);
    server_->DisconnectAll();
  });
}

ServerThread::~ServerThread() { Stop(); }

void ServerThread::Stop() {
  stop_ = true;
  // Not joinable on a second call, so the destructor may follow an explicit Stop.
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<ServerThread> StartEmbeddedService(ServerConfig config, std::uint16_t& port,
                                                   const std::function<RefereeHost*(InProcessPeers&)>& referees) {
  EnetServerOptions o;
  o.bindAddress = "127.0.0.1";
  o.port = 0;
  o.maxPeers = 64;
  std::string error;
  auto transport = ListenEnet(o, &error);
  if (!transport) {
    platform::log::Error("net: embedded service failed to start: ", error);
    return nullptr;
  }
  port = transport->BoundPort();
  if (!referees || !config.referee) return std::make_unique<ServerThread>(std::move(transport), std::move(config));
  auto joined = std::make_unique<InProcessPeers>(std::move(transport));
  RefereeHost* host = referees(*joined);
  return std::make_unique<ServerThread>(std::move(joined), std::move(config), host);
}

}  // namespace net
