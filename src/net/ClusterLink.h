#pragma once
// What a room server needs from the cluster it belongs to (see
// net/cluster/RedisCluster.h): a shared room directory with atomic slot
// reservation, node placement for new rooms, tickets for clients sent to
// another node, and chat fan-out. A server without a cluster link works alone.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/Protocol.h"

namespace net {

// A room as the directory lists it.
struct DirectoryRoom {
  std::string name, version, node;
  bool open = true, visible = true;
  std::int32_t humans = 0, maxPlayers = 0;
  std::int64_t created = 0;  // Unix milliseconds, set by the directory
  std::vector<std::string> listed;
  Properties props;  // every room property (join-random filters on any of them)
  template <class S>
  void Fields(S& s) {
    s(name, version, node, open, visible, humans, maxPlayers, created, listed, props);
  }
};

enum class ClaimResult { Ok, NotFound, Full, Closed, Unavailable };

// A slot held for a client on another node.
struct Placement {
  std::string address, ticket;
};

// What a ticket admits, once checked.
struct Admission {
  Op op = Op::JoinRoom;
  std::string room, ticketId;
};

class ClusterLink {
 public:
  virtual ~ClusterLink() = default;

  // Heartbeat, directory upkeep and chat from other nodes; `lobbyWatched`
  // says whether anyone here is looking at the room list. True when the
  // region's directory changed since the last call.
  virtual bool Poll(std::size_t peers, std::size_t rooms, bool lobbyWatched) = 0;
  // False while the directory cannot be reached.
  virtual bool Available() const = 0;
  virtual const std::string& NodeId() const = 0;

  // Directory upkeep by the room's node (coalesced until the next Poll).
  virtual void Publish(const DirectoryRoom& room) = 0;
  virtual void Withdraw(const std::string& name) = 0;
  // The region's rooms, this node's included, oldest first.
  virtual std::vector<DirectoryRoom> Rooms(bool fresh) = 0;

  // A slot in a room of this node, taken atomically against other nodes' reservations.
  virtual ClaimResult ClaimHere(const std::string& room, bool random) = 0;
  // A slot in a room of another node, with the ticket that admits the client there.
  virtual ClaimResult Reserve(const std::string& room, Op op, const std::string& nickname, const std::string& version,
                              Placement& out) = 0;
  // A cluster-wide unique room name: takes `name` (NameTaken when another room
  // has it) or makes one when empty.
  virtual std::optional<std::string> TakeName(const std::string& name, bool& taken) = 0;
  // Where a new room goes: nullopt to make it here, else the placement on the least-loaded node.
  virtual std::optional<Placement> PlaceNewRoom(const std::string& name, const std::string& nickname,
                                                const std::string& version) = 0;
  // Checks a ticket presented here; nullopt (with a reason) when forged,
  // expired, used, for another node or another participant.
  virtual std::optional<Admission> Admit(const std::string& ticket, const std::string& nickname,
                                         const std::string& version, std::string& reason) = 0;

  // Chat published here, for the other nodes.
  virtual void PublishChat(const std::string& channel, const std::string& sender, const std::string& message) = 0;
  // The region's last `count` messages of a channel (oldest first), for a
  // subscriber here; nullopt while the directory cannot be reached.
  struct ChatLine {
    std::string sender, message;
  };
  virtual std::optional<std::vector<ChatLine>> ChatHistory(const std::string& channel, std::size_t count) = 0;
  // Chat published on other nodes, delivered during Poll.
  std::function<void(const std::string& channel, const std::string& sender, const std::string& message)> onChat;
};

}  // namespace net
