#pragma once
// A node of a cluster of room servers on Redis.
//
// Keys of one region (prefix "arena:<region>:"):
//   nodes              set of node ids
//   owner:<id>         the id's holder: a token of the running node (expires unless heartbeated)
//   node:<id>          hash: address, region, peers, rooms, cpu, draining (expires unless heartbeated)
//   rooms:<id>         hash: room name -> directory entry (expires with the node)
//   listver:<id>       counter of changes to rooms:<id> (readers skip unchanged lists)
//   room:<name>        hash: node, version, max, open, visible, humans, created (the slot state)
//   res:<name>         sorted set: reservation ticket id -> expiry (ms)
//   pool:<filter>      sorted set: rooms of a matchmaking filter -> creation time (ms)
//   seq                room name counter
//   chatlog            stream of the region's chat messages (every node reads it)
//   chathist:<channel> list of the channel's last messages, for subscribers on any node
// Only the room's node writes its hashes; other nodes add reservations, and a
// Lua script checks humans + live reservations against the size, so two nodes
// never overfill one room. Every request runs on a RedisLane, off the thread
// that polls the node.
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "net/ClusterLink.h"
#include "net/cluster/RedisLane.h"
#include "net/cluster/Ticket.h"

namespace net::cluster {

struct ClusterConfig {
  RedisAddress redis;
  std::string nodeId, publicAddress, region;
  double heartbeat = 1.0;         // seconds between registrations
  double nodeTtl = 5.0;           // seconds a node (and its rooms) outlives its last heartbeat
  double ticketLife = 10.0;       // seconds a ticket stays valid
  double reservationLife = 3.0;   // seconds a slot is held for a client sent to another node
  double reservationGrace = 1.0;  // seconds after which a client sent on but still connected here gives it back
  double listInterval = 0.25;     // seconds between directory reads while someone watches the list
  std::size_t chatHistory = 100;  // messages kept per channel for the region
  double chatHistoryTtl = 3600;   // seconds a quiet channel's history is kept
  double chatKeep = 60;           // seconds chat written while Redis is away is kept for it
  std::size_t chatQueue = 2000;   // chat lines kept for Redis at most
  int redisTimeoutMs = 250;
  std::string redisPassword;  // empty: Redis asks for none
};

class RedisCluster final : public ClusterLink {
 public:
  RedisCluster(ClusterConfig config, TicketKey key, std::function<double()> clock);
  ~RedisCluster() override;

  bool Poll(std::size_t peers, std::size_t rooms, bool lobbyWatched) override;
  bool Available() const override { return lane_.Up() && registered_; }
  bool Answering() const override { return asking_ > 0; }
  const std::string& NodeId() const override { return config_.nodeId; }
  void Publish(const DirectoryRoom& room) override;
  void Withdraw(const std::string& name) override;
  void ForEachRoom(const std::function<bool(const DirectoryRoom&)>& visit) const override;
  void TakeSlot(SlotRequest request, std::function<void(SlotAnswer)> done) override;
  void Left(PeerId peer) override;
  std::optional<Admission> Admit(const std::string& ticket, const SlotHolder& holder, std::string& reason) override;
  void PublishChat(const std::string& channel, const std::string& sender, const std::string& message) override;
  void ChatHistory(const std::string& channel, std::size_t count,
                   std::function<void(std::optional<std::vector<ChatLine>>)> done) override;

  // Stops taking new rooms: the node says so in its registration.
  void SetDraining(bool draining) { draining_ = draining; }
  // Another running node holds this node's id: this one stays out of the directory.
  bool IdConflict() const { return conflict_; }

  struct NodeInfo {
    std::string id, address;
    long long peers = 0, rooms = 0;
    double cpu = 0;
    bool fresh = true;  // heartbeated within two periods (a placement target)
    bool draining = false;
  };
  // The region's nodes as last read (every heartbeat).
  const std::vector<NodeInfo>& Nodes() const { return nodes_; }

  struct Health {
    RedisLane::State state = RedisLane::State::Connecting;
    bool registered = false, conflict = false;
    std::string lastError;
    RedisLane::Stats lane;
    std::size_t nodes = 0, otherRooms = 0, chatQueued = 0, reservationsHeld = 0;
    std::uint64_t redisErrors = 0, chatDropped = 0, reservationsReturned = 0;
  };
  Health GetHealth() const;

 private:
  std::string Key(const std::string& suffix) const { return prefix_ + suffix; }
  double Timeout() const { return config_.redisTimeoutMs / 1000.0; }
  void StartHeartbeat(std::size_t peers, std::size_t rooms);
  void StartFlush();
  void StartListRead();
  void StartChatWrite();
  void StartChatRead();
  void ReturnHeld(PeerId peer);
  // The region's nodes (on the lane's thread).
  bool ReadNodes(RedisConnection& c, std::vector<NodeInfo>& out) const;
  // The node a new room goes to: of two fresh nodes picked at random (this
  // one among them), the less loaded (on the lane's thread).
  std::string Choose(std::vector<NodeInfo>& nodes, NodeInfo self, bool draining);
  // A Redis error among `replies` (logged once per distinct error); empty when none.
  std::string RedisError(const std::vector<RedisReply>& replies);
  void Answered(const SlotRequest& request, const std::string& ticketId, const std::string& picked,
                const std::string& address, const RedisReply& reply, const std::function<void(SlotAnswer)>& done);

  ClusterConfig config_;
  TicketKey key_;
  std::function<double()> clock_;
  std::string prefix_, token_;

  double nextHeartbeat_ = 0, nextList_ = 0, nextChatWrite_ = 0, nextChatRead_ = 0;
  double cpuAt_ = 0, cpuSeconds_ = 0, cpu_ = 0, conflictSince_ = 0;
  std::size_t lastPeers_ = 0, lastRooms_ = 0;
  bool heartbeatBusy_ = false, flushBusy_ = false, listBusy_ = false, chatWriteBusy_ = false, chatReadBusy_ = false;
  bool registered_ = false, joined_ = false, conflict_ = false, draining_ = false, changed_ = false;
  bool wasAvailable_ = false;
  int asking_ = 0;  // clients' requests out on the lane

  std::map<std::string, DirectoryRoom> mine_;  // this node's rooms as published
  std::set<std::string> dirty_, gone_;
  std::vector<NodeInfo> nodes_;
  std::shared_ptr<const std::vector<DirectoryRoom>> others_;  // other nodes' rooms as last read, oldest first

  struct Held {
    std::string room, ticketId;
    double since = 0;
  };
  std::map<PeerId, Held> held_;  // slots held elsewhere for clients still connected here

  struct OutgoingChat {
    std::string channel, packed;
    double at = 0;
  };
  std::deque<OutgoingChat> outbox_;
  std::string chatLastId_;  // the last chatlog entry read ("": not started)

  std::string loggedError_;
  std::uint64_t redisErrors_ = 0, chatDropped_ = 0, reservationsReturned_ = 0;
  UsedTickets used_;

  // Read and written only by work on the lane's thread: the other nodes' lists as last read.
  struct OtherList {
    std::string version;  // the node's count of changes to its list
    std::vector<DirectoryRoom> rooms;
  };
  std::map<std::string, OtherList> laneLists_;
  std::map<std::string, std::pair<double, int>> lanePlaced_;  // node -> (last time, rooms placed there lately)
  std::mt19937 laneRandom_{std::random_device{}()};

  // Last, so their threads stop before anything above goes.
  RedisLane lane_, chatLane_;
};

// Process CPU seconds (user + system).
double ProcessCpuSeconds();

}  // namespace net::cluster
