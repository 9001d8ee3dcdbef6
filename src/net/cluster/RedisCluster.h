#pragma once
// A node of a cluster of room servers on Redis.
//
// Keys of one region (prefix "arena:<region>:"):
//   nodes              set of node ids
//   node:<id>          hash: address, region, peers, rooms, cpu (expires unless heartbeated)
//   rooms:<id>         hash: room name -> directory entry (expires with the node)
//   listver:<id>       counter of changes to rooms:<id> (readers skip unchanged lists)
//   room:<name>        hash: node, version, max, open, visible, humans, created (the slot state)
//   res:<name>         sorted set: reservation ticket id -> expiry (ms)
//   seq                room name counter
//   chat:<channel>     pub/sub channel of chat messages
//   chathist:<channel> list of the channel's last messages, for subscribers on any node
// Only the room's node writes its hashes; other nodes add reservations, and a
// Lua script checks humans + live reservations against the size, so two nodes
// never overfill one room.
#include <map>
#include <memory>
#include <random>
#include <set>

#include "net/ClusterLink.h"
#include "net/cluster/Redis.h"
#include "net/cluster/Ticket.h"

namespace net::cluster {

struct ClusterConfig {
  RedisAddress redis;
  std::string nodeId, publicAddress, region;
  double heartbeat = 1.0;         // seconds between registrations
  double nodeTtl = 5.0;           // seconds a node (and its rooms) outlives its last heartbeat
  double ticketLife = 10.0;       // seconds a ticket (and its reservation) stays valid
  double listInterval = 0.25;     // seconds between directory reads while someone watches the list
  std::size_t chatHistory = 100;  // messages kept per channel for the region
  double chatHistoryTtl = 3600;   // seconds a quiet channel's history is kept
  double reconnectInterval = 1;   // seconds between attempts while Redis is away
  int redisTimeoutMs = 250;
  std::string redisPassword;  // empty: Redis asks for none
};

class RedisCluster final : public ClusterLink {
 public:
  RedisCluster(ClusterConfig config, TicketKey key, std::function<double()> clock);
  ~RedisCluster() override;

  bool Poll(std::size_t peers, std::size_t rooms, bool lobbyWatched) override;
  bool Available() const override { return data_.Connected(); }
  const std::string& NodeId() const override { return config_.nodeId; }
  void Publish(const DirectoryRoom& room) override;
  void Withdraw(const std::string& name) override;
  std::vector<DirectoryRoom> Rooms(bool fresh) override;
  ClaimResult ClaimHere(const std::string& room, bool random) override;
  ClaimResult Reserve(const std::string& room, Op op, const std::string& nickname, const std::string& version,
                      Placement& out) override;
  std::optional<std::string> TakeName(const std::string& name, bool& taken) override;
  std::optional<Placement> PlaceNewRoom(const std::string& name, const std::string& nickname,
                                        const std::string& version) override;
  std::optional<Admission> Admit(const std::string& ticket, const std::string& nickname, const std::string& version,
                                 std::string& reason) override;
  void PublishChat(const std::string& channel, const std::string& sender, const std::string& message) override;
  std::optional<std::vector<ChatLine>> ChatHistory(const std::string& channel, std::size_t count) override;

  struct NodeInfo {
    std::string id, address;
    long long peers = 0, rooms = 0;
    double cpu = 0;
  };
  // The live nodes of the region as last read.
  std::vector<NodeInfo> Nodes(bool fresh);

 private:
  std::string Key(const std::string& suffix) const { return prefix_ + suffix; }
  bool EnsureConnected();
  void Lost(const char* during);
  void Register(std::size_t peers, std::size_t rooms);
  void FlushRooms();
  bool ReadDirectory();
  void ReadChat();
  ClaimResult Claim(const std::string& room, const std::string& version, bool random, const std::string& ticketId,
                    std::string* node);
  std::optional<std::vector<RedisReply>> Run(const std::vector<RedisCommand>& commands, const char* during);

  ClusterConfig config_;
  TicketKey key_;
  std::function<double()> clock_;
  std::string prefix_;
  RedisConnection data_, sub_;
  double nextConnect_ = 0, nextHeartbeat_ = 0, nextList_ = 0, cpuAt_ = 0, cpuSeconds_ = 0, cpu_ = 0;
  std::size_t lastPeers_ = 0, lastRooms_ = 0;
  bool wasUp_ = false, joined_ = false;
  double retryDelay_ = 0;
  std::map<std::string, DirectoryRoom> mine_;  // this node's rooms as published
  std::set<std::string> dirty_, gone_;
  std::vector<DirectoryRoom> others_;  // other nodes' rooms as last read
  struct OtherList {
    std::string version;  // the node's count of changes to its list
    std::vector<DirectoryRoom> rooms;
  };
  std::map<std::string, OtherList> otherLists_;  // by node id, as last read
  std::vector<NodeInfo> nodes_;
  double nodesRead_ = -1e9;
  UsedTickets used_;
  std::mt19937 random_{std::random_device{}()};
};

// Process CPU seconds (user + system).
double ProcessCpuSeconds();

}  // namespace net::cluster
