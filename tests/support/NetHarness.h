#pragma once
// One room server and several complete clients in one process, on one virtual
// clock. Each client has its own platform::Context (world, scenes, scheduler)
// with the net::Client stored in it as a per-client service; the client is
// serviced at the start of every frame, as in the game. `Step` advances the
// clock by one frame, runs the server, then every client's frame. Everything
// is deterministic: the in-memory network is seeded.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/ChatClient.h"
#include "net/Client.h"
#include "net/InProcessPeers.h"
#include "net/MemoryTransport.h"
#include "net/Server.h"
#include "platform/core/Context.h"
#include "platform/core/Time.h"
#include "support/EventLog.h"

namespace test {

struct HarnessOptions {
  net::MemoryLinkSettings link;  // latency, jitter, loss, seed
  net::ServerConfig server;
  double frameSeconds = 1.0 / 60;
  // Every room gets a referee seat (Server::AttachReferees); a test seats
  // its referee with AddInProcess and a join of the room.
  bool referees = false;
  // Virtual seconds each server step spends working (a busy core): the clock
  // moves on by this much while the step sends what it has.
  double serverStepSeconds = 0;
};

class NetHarness {
 public:
  struct Peer {
    std::string name;
    std::unique_ptr<platform::Context> context;
    net::Client* client = nullptr;  // owned by the context
    EventLog log;
    net::PeerId link = 0;  // the in-memory endpoint of its latest connection
  };

  explicit NetHarness(HarnessOptions options = {});
  ~NetHarness();

  // A client with its own context; not yet connected.
  Peer& AddClient(const std::string& name);
  // AddClient + Connect, stepping until it is connected and ready.
  Peer& AddConnected(const std::string& name, const std::string& version = "0.1", const std::string& region = "eu");
  // A client connected in process (a referee), not yet connected; needs `referees`.
  Peer& AddInProcess(const std::string& name);
  // The rooms that asked for a referee, in order.
  const std::vector<std::string>& refereeRequests() const { return referees_.rooms; }
  // A chat client serviced with every step (listener may be null).
  net::ChatClient& AddChatClient(net::ChatListener* listener);

  // Cuts `peer`'s connection as a network outage would (see MemoryNetwork::Sever).
  void LoseConnection(Peer& peer, bool serverNotices = true) { network_.Sever(peer.link, serverNotices); }

  void Step(int frames = 1);
  // Steps until `done` holds; false if it still does not after `maxFrames`.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 600);
  void RunFor(double seconds);

  // A transport factory bound to this harness's network ("embedded" or anything).
  net::TransportFactory Factory();

  net::Server& server() { return *server_; }
  net::MemoryNetwork& network() { return network_; }
  platform::VirtualClock& clock() { return *clock_; }
  double frameSeconds() const { return options_.frameSeconds; }
  std::vector<std::unique_ptr<Peer>>& peers() { return peers_; }

 private:
  HarnessOptions options_;
  std::shared_ptr<platform::VirtualClock> clock_;
  net::MemoryNetwork network_;
  struct Referees : net::RefereeHost {
    std::vector<std::string> rooms;
    void RoomNeedsReferee(const std::string& room, const std::string&) override { rooms.push_back(room); }
  } referees_;
  Peer& Add(const std::string& name, net::TransportFactory factory);
  net::InProcessPeers* inProcess_ = nullptr;
  std::unique_ptr<net::ServerTransport> serverTransport_;
  std::unique_ptr<net::Server> server_;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::vector<std::unique_ptr<net::ChatClient>> chats_;
};

}  // namespace test
