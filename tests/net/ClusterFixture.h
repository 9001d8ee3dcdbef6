#pragma once
// Several real arena-server nodes on one real redis-server, and players
// connected to them: the fixture of the cluster's tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/ChatClient.h"
#include "net/Client.h"
#include "net/EnetTransport.h"
#include "net/cluster/Redis.h"
#include "net/cluster/Ticket.h"
#include "support/EventLog.h"
#include "support/RedisServer.h"
#include "support/ServerProcess.h"

namespace fs = std::filesystem;

namespace net {
// Unnamed, as each test file's own helpers are (net::Player is the client's).
namespace {

using test::Seconds;

struct Player {
  Client client;
  test::EventLog log;
  explicit Player(const std::string& address) : Player(Settings(address)) {}
  explicit Player(ClientSettings settings) : client(EnetTransportFactory(), Seconds, std::move(settings)) {
    client.AddListener(&log);
  }
  static ClientSettings Settings(const std::string& address) {
    ClientSettings s;
    s.regions.SetFallback(address);
    return s;
  }
};

// A chat user on one node: what it has been told, as "channel sender: text".
struct ChatUser : ChatListener {
  explicit ChatUser(std::string name) : name(std::move(name)) {}
  std::string name;
  bool connected = false, subscribed = false;
  std::vector<std::string> got;
  ChatClient chat{EnetTransportFactory(), this};
  void OnChatConnected() override { connected = true; }
  void OnSubscribed(const std::string&) override { subscribed = true; }
  void OnChatMessages(const std::string& channel, const std::vector<std::string>& senders,
                      const std::vector<std::string>& messages) override {
    for (std::size_t i = 0; i < messages.size(); ++i) got.push_back(channel + " " + senders[i] + ": " + messages[i]);
  }
};

// Services every user until `done` holds or `timeout` seconds pass; returns `done()`.
template <class Done>
bool ServeChatUntil(const std::vector<ChatUser*>& users, Done done, double timeout = 10) {
  for (const double end = Seconds() + timeout; Seconds() < end && !done();) {
    for (ChatUser* user : users) user->chat.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// Connects each user to its node's address and subscribes it to `channel`,
// asking for up to `history` earlier messages.
inline bool ConnectAndSubscribe(const std::vector<std::pair<ChatUser*, std::string>>& users, const std::string& channel,
                                int history = 0) {
  std::vector<ChatUser*> all;
  for (const auto& [user, address] : users) {
    if (!user->chat.Connect(address, "arena", "0.1", user->name)) return false;
    all.push_back(user);
  }
  auto every = [&all](bool ChatUser::*flag) {
    return [&all, flag] { return std::all_of(all.begin(), all.end(), [flag](ChatUser* u) { return u->*flag; }); };
  };
  if (!ServeChatUntil(all, every(&ChatUser::connected))) return false;
  for (ChatUser* user : all) user->chat.Subscribe(channel, history);
  return ServeChatUntil(all, every(&ChatUser::subscribed));
}

class Cluster : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(redis_.Running()) << redis_.Log();
    dir_ = fs::temp_directory_path() / ("arena-cluster-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    keyFile_ = (dir_ / "cluster.key").string();
    test::WriteSecret(keyFile_, "a test cluster's secret of more than thirty-two bytes");
    ASSERT_TRUE(key_.Load(keyFile_, nullptr));
  }
  void TearDown() override {
    players_.clear();
    if (HasFailure())
      for (auto& [id, node] : nodes_) {
        node->WaitFor("\x01", 0.2);
        std::fprintf(stderr, "--- %s ---\n%s\n", id.c_str(), node->output.c_str());
      }
    nodes_.clear();
    fs::remove_all(dir_);
  }

  // Starts node `id` (with `extra` arguments); its address is "127.0.0.1:port".
  std::string StartNode(const std::string& id, const std::vector<std::string>& extra = {}) {
    auto node = Launch(id, extra);
    EXPECT_TRUE(node->WaitFor("UDP port ")) << node->output;
    EXPECT_TRUE(node->WaitFor("cluster: joined")) << node->output;
    const std::string address = "127.0.0.1:" + std::to_string(node->Port());
    nodes_[id] = std::move(node);
    return address;
  }
  // Starts node `id` and leaves the waiting to the caller. The service's own
  // behaviour is under test: its rooms' first members are their masters.
  std::unique_ptr<test::ServerProcess> Launch(const std::string& id, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--port", "0", "--bind", "127.0.0.1", "--region", "eu", "--cluster", redis_.Url(),
                                  "--node-id", id, "--public-address", "127.0.0.1", "--set", "server.referee=false",
                                  // Every test client comes from 127.0.0.1.
                                  "--set", "server.maxPeersPerAddress=0", "--set", "server.maxPeersPerSubnet=0",
                                  "--set", "cluster.keyFile=" + keyFile_, "--set", "cluster.heartbeat=0.2", "--set",
                                  "cluster.nodeTtl=1.5", "--log-level", "debug"};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<test::ServerProcess>(ARENA_SERVER_PATH, args);
  }

  Player& Join(const std::string& address, const std::string& nickname) {
    players_.push_back(std::make_unique<Player>(address));
    Player& p = *players_.back();
    EXPECT_TRUE(p.client.Connect("0.1", nickname, "eu"));
    EXPECT_TRUE(Until([&] { return p.client.IsConnectedAndReady(); })) << nickname;
    return p;
  }

  template <class F>
  bool Until(F done, double timeout = 20) {
    for (const double end = Seconds() + timeout; Seconds() < end;) {
      for (auto& p : players_) p->client.Service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  // Runs one command on the cluster's Redis.
  cluster::RedisReply Redis(const cluster::RedisCommand& command) {
    cluster::RedisConnection c;
    if (!c.Connect("127.0.0.1", redis_.Port(), 1000)) return {};
    return c.Run(command).value_or(cluster::RedisReply{});
  }
  std::string NodeOf(const std::string& room) { return Redis({"HGET", "arena:eu:room:" + room, "node"}).str; }

  // Waits until node `id` has reported `peers` connections in its registration.
  bool Reported(const std::string& id, int peers) {
    return Until([&] { return Redis({"HGET", "arena:eu:node:" + id, "peers"}).str == std::to_string(peers); }, 5);
  }

  // A room named `name` (empty: one the cluster names) with `host` in it, wherever the cluster puts it.
  void Host(Player& host, const std::string& name, int maxPlayers, Properties props = {}) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.initial = std::move(props);
    for (const auto& [k, v] : o.initial) o.listed.push_back(k);
    ASSERT_TRUE(host.client.CreateRoom(name, o));
    ASSERT_TRUE(Until([&] { return host.client.InRoom(); })) << name;
    if (!name.empty()) {
      EXPECT_EQ(host.client.CurrentRoom()->name, name);
    }
  }

  test::RedisServer redis_;
  fs::path dir_;
  std::string keyFile_;
  cluster::TicketKey key_;
  std::map<std::string, std::unique_ptr<test::ServerProcess>> nodes_;
  std::vector<std::unique_ptr<Player>> players_;
};

}  // namespace
}  // namespace net
