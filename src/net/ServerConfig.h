#pragma once
// Settings and safety bounds of the room service. Every incoming message is
// checked against these; a violation is refused with an error, and a peer that
// keeps violating them is disconnected.
#include <cstddef>
#include <string>

#include "net/CoalescingWindow.h"

namespace net {

struct ServerLimits {
  std::size_t maxReliablePacket = 32 * 1024;  // bytes of one operation message
  std::size_t maxStreamPacket = 2048;         // bytes of one upstream stream frame
  std::size_t maxRecordBytes = 256;           // bytes of one stream record
  std::size_t maxRecordsPerPacket = 64;
  std::size_t maxName = 64;      // nickname, room name, blueprint, method, scene, channel
  std::size_t maxKey = 64;       // property key
  std::size_t maxString = 1024;  // string value
  std::size_t maxArray = 256;    // elements of an array value
  std::size_t maxPropsPerWrite = 64;
  std::size_t maxPropsPerSet = 128;  // keys held by one room or one player
  std::size_t maxListedKeys = 16;
  std::size_t maxArgs = 32;  // remote-call arguments and creation data
  std::size_t maxObjectsPerRoom = 2048;
  std::size_t maxBufferedPerRoom = 4096;
  // Bytes a room holds in properties, participants, objects and buffered
  // calls: all of it travels in the message a newcomer receives on joining.
  std::size_t maxRoomBytes = 256 * 1024;
  std::size_t maxServerBytes = 256u * 1024 * 1024;  // the same, over all rooms
  std::size_t maxRooms = 20000;
  int maxPlayersPerRoom = 255;
  // Empty rooms that wait out their lifetime, counted against the client (and
  // its address) that left each last.
  int maxEmptyRoomsPerPeer = 4;
  int maxEmptyRoomsPerAddress = 32;
  // Room creation across addresses: rooms one address keeps alive, its own
  // creation rate, and the server-wide rate for addresses that keep a room
  // already (an address's first room never waits for it).
  int maxRoomsPerAddress = 64;
  double roomsPerAddressPerSecond = 2;
  double roomBurstPerAddress = 64;
  double roomsPerSecond = 20;
  double roomBurst = 100;
  // Seconds from connecting to the hello of the room or chat service; a
  // connection still silent then is closed (0: no deadline).
  double handshakeTimeout = 10;
  double messagesPerSecond = 300;  // reliable messages per peer (token bucket)
  double messageBurst = 600;
  double streamsPerSecond = 120;  // stream frames per peer; excess is dropped
  double streamBurst = 240;
  double joinsPerSecond = 2;  // room creations and joins per peer
  double joinBurst = 10;
  int maxViolations = 20;        // bad-input score at which a peer is disconnected
  double violationDecay = 0.2;   // score points forgiven per second
  double masterChangeGrace = 5;  // seconds after a master change in which refused rights are not held against a peer
  std::size_t maxChatMessage = 1024;
  std::size_t maxChannelsPerPeer = 16;
  std::size_t chatHistory = 100;  // messages kept per channel
  std::size_t chatHistoryBytes = 32 * 1024;
  // Chat bytes one subscriber may leave unread before it is cut off, and the
  // chat's memory over all channels (histories and unread bytes).
  std::size_t chatQueueBytes = 256 * 1024;
  std::size_t chatMemoryBytes = 64u * 1024 * 1024;
  // Seconds the place of a member whose connection dropped is kept for its
  // return (Rejoin); a room with such a place waits that long for it even
  // when nobody else is in it. 0: places are not kept.
  double seatKeepSeconds = 60;
};

// The largest message the server sends: a join of a room at its budget.
inline std::size_t LargestMessage(const ServerLimits& l) {
  return l.maxRoomBytes + 4096 > l.maxReliablePacket ? l.maxRoomBytes + 4096 : l.maxReliablePacket;
}

struct ServerConfig {
  std::string region;  // the region this server serves; empty accepts any
  ServerLimits limits;
  double defaultEmptyRoomTtl = 0;  // seconds an empty room lives when its creator asks for the default
  double maxEmptyRoomTtl = 300;
  double roomListInterval = 0.25;  // lobby updates are coalesced to at most one per interval
  // Relayed stream records wait at most this long to share a packet with
  // others for the same receiver (fewer bytes, more latency); 0 sends every
  // step. A newer record of an object replaces its older one still waiting.
  double streamFlushInterval = 0;
  // Under load a receiver's records wait for one another, up to a window
  // that grows with the loop's busy fraction (see CoalescingWindow.h).
  CoalescingBounds coalescing;
  // Every room gets the service's referee as its master client (see
  // Server::AttachReferees); off, a room's first member is its master client.
  bool referee = true;
  // Rooms whose names start with this get no referee (a bench's synthetic
  // rooms, which play no match); empty: every room has one.
  std::string unrefereedPrefix;
};

}  // namespace net
