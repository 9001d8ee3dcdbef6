#pragma once
// Tickets that let a client into a room on another node of the cluster. The
// node that serves the client's lobby reserves the slot and issues the ticket;
// the room's node admits the client only with a ticket that is signed with the
// cluster's secret, names this node, has not expired, matches the client's
// identity (its name and the address it connects from) and has not been
// used before.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "net/Protocol.h"

namespace net::cluster {

struct Ticket {
  Op op = Op::JoinRoom;           // JoinRoom, JoinRandom or CreateRoom (the room is made on arrival)
  std::string room, node;         // the room and the node that holds (or will make) it
  std::string nickname, version;  // the participant it was issued to
  double expires = 0;             // Unix seconds
  std::string id;                 // random, unique per ticket
  std::string address;            // the client's IP address, which it proves by connecting from there
  template <class S>
  void Fields(S& s) {
    s(op, room, node, nickname, version, expires, id, address);
  }
};

// The cluster secret: a digest of a key file's contents, so any file of at
// least 32 bytes serves (e.g. `head -c 32 /dev/urandom > cluster.key`).
class TicketKey {
 public:
  // False (with a reason that never quotes the file) when the file cannot be
  // read or is shorter than 32 bytes.
  bool Load(const std::string& path, std::string* error);
  void SetForTest(const std::string& secret);

  std::string Issue(const Ticket& ticket) const;
  // The ticket when its signature holds; nullopt for anything forged or malformed.
  std::optional<Ticket> Open(const std::string& text) const;

 private:
  std::array<unsigned char, 32> key_{};
};

// New random ticket id.
std::string NewTicketId();

// Remembers admitted ticket ids until they expire, so a ticket is used once.
class UsedTickets {
 public:
  // False when `id` was used already; records it otherwise.
  bool Use(const std::string& id, double expires, double now);
  std::size_t Size() const { return used_.size(); }

 private:
  std::map<std::string, double> used_;
};

}  // namespace net::cluster
