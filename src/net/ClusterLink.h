#pragma once
// What a room server needs from the cluster it belongs to (see
// net/cluster/RedisCluster.h): a shared room directory with atomic slot
// reservation, node placement for new rooms, tickets for clients sent to
// another node, and chat fan-out. Nothing here waits for the directory:
// answers that need it arrive later, during Poll, on the server's thread. A
// server without a cluster link works alone.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "net/Transport.h"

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

// Unavailable: the directory cannot be reached or refused the request (see
// SlotAnswer::reason); NameTaken: another room has the name.
enum class ClaimResult { Ok, NotFound, Full, Closed, NameTaken, Unavailable };

// A slot held for a client on another node.
struct Placement {
  std::string address, ticket;
};

// What a ticket admits, once checked.
struct Admission {
  Op op = Op::JoinRoom;
  std::string room, ticketId;
};

// The client a slot is taken for: its connection here, and what a ticket binds.
struct SlotHolder {
  PeerId peer = 0;
  std::string nickname, version, address;
};

// A slot in a room of the region. JoinRoom: the room `room`. JoinRandom and
// JoinRandomOrCreate: the oldest open room of the matchmaking pool (rooms made
// by JoinRandomOrCreate with the same filter), else the first of `candidates`
// that has room; JoinRandomOrCreate then makes a room of the pool (named
// `room`, or by the directory) on the least-loaded node. CreateRoom: takes the
// name `room` (empty: one the directory makes) for a room on the
// least-loaded node.
struct SlotRequest {
  Op op = Op::JoinRoom;
  std::string room;
  std::vector<std::string> candidates;
  Properties expected;
  std::int32_t maxPlayers = 0;  // the filter's size (0: any); the size of a room made
  SlotHolder holder;
};

struct SlotAnswer {
  ClaimResult result = ClaimResult::Unavailable;
  std::string room;    // the room the slot is in (or the name taken)
  bool here = true;    // the room is (or is to be made) on this node
  bool make = false;   // the room is to be made (a creation, or a new room of the pool)
  Placement place;     // with !here: where the client goes
  std::string reason;  // with Unavailable: what went wrong, for the client
};

class ClusterLink {
 public:
  virtual ~ClusterLink() = default;

  // Delivers answers, chat from other nodes and the directory's latest
  // reads, and starts the upkeep that is due (heartbeat, room updates, list
  // reads); `lobbyWatched` says whether anyone here is looking at the room
  // list. True when the region's directory changed since the last call.
  virtual bool Poll(std::size_t peers, std::size_t rooms, bool lobbyWatched) = 0;
  // False while the directory cannot be reached.
  virtual bool Available() const = 0;
  // True while a client's request waits for the directory's answer (the
  // server then polls its network without waiting, to take the answer up at once).
  virtual bool Answering() const = 0;
  virtual const std::string& NodeId() const = 0;

  // Directory upkeep by the room's node (coalesced until the next Poll).
  virtual void Publish(const DirectoryRoom& room) = 0;
  virtual void Withdraw(const std::string& name) = 0;
  // Visits the region's rooms as last read, this node's included, oldest
  // first, until `visit` returns false; nothing is copied.
  virtual void ForEachRoom(const std::function<bool(const DirectoryRoom&)>& visit) const = 0;

  // Takes a slot (see SlotRequest); `done` runs during a later Poll. A slot
  // here is counted at once; a slot elsewhere is held for the holder until
  // its ticket is used or expires, or the holder stays here instead of going
  // (see Left). A holder has one slot held at a time: a new request gives the
  // last one back.
  virtual void TakeSlot(SlotRequest request, std::function<void(SlotAnswer)> done) = 0;
  // The holder's connection here has ended (it went where it was sent).
  virtual void Left(PeerId peer) = 0;
  // Checks a ticket presented here (its slot then counts as a participant);
  // nullopt (with a reason) when forged, expired, used, for another node, or
  // issued to another participant or address.
  virtual std::optional<Admission> Admit(const std::string& ticket, const SlotHolder& holder, std::string& reason) = 0;

  // Chat published here, for the other nodes (kept while the directory is
  // away and sent once it is back).
  virtual void PublishChat(const std::string& channel, const std::string& sender, const std::string& message) = 0;
  // The region's last `count` messages of a channel (oldest first); `done`
  // gets nullopt when the directory cannot be reached.
  struct ChatLine {
    std::string sender, message;
  };
  virtual void ChatHistory(const std::string& channel, std::size_t count,
                           std::function<void(std::optional<std::vector<ChatLine>>)> done) = 0;
  // Chat published on other nodes, delivered during Poll.
  std::function<void(const std::string& channel, const std::string& sender, const std::string& message)> onChat;
};

}  // namespace net
