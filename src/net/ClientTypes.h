#pragma once
// What the client shows the game: its state, the room, its participants,
// network objects and incoming remote calls.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/Protocol.h"

namespace net {

enum class ClientState {
  Disconnected,
  Connecting,  // transport and handshake under way
  Ready,       // connected and ready (the lobby may be joined)
  Joining,     // a create/join request is pending
  InRoom,
  Leaving,
  Disconnecting,
};
const char* StateName(ClientState state);

enum class DisconnectCause {
  ClientRequest,  // Disconnect() was called
  ConnectFailed,  // no address for the region, or the server could not be reached
  Timeout,        // the handshake took too long
  Refused,        // the server refused the handshake (wrong region, bad nickname)
  ServerClosed,   // the server ended the connection or it was lost
};
const char* CauseName(DisconnectCause cause);

struct Player {
  std::int32_t number = 0;
  std::string nickname;
  Properties props;
  bool isLocal = false;
};

struct RoomState {
  std::string name;
  std::int32_t maxPlayers = 0;
  bool open = true, visible = true, cleanupOnLeave = true;
  Properties props;
  std::map<std::int32_t, Player> players;  // ascending number
  std::int32_t master = 0, localNumber = 0;
  std::string scene;
  std::vector<std::int32_t> kickedHere;  // participants this client removed as master client
  std::size_t PlayerCount() const { return players.size(); }
  bool KickedHere(std::int32_t number) const {
    return std::find(kickedHere.begin(), kickedHere.end(), number) != kickedHere.end();
  }
};

struct NetworkObject {
  ObjectInfo info;
  bool isRoomObject() const { return info.owner == 0; }
};

struct RemoteCall {
  std::uint32_t objectId = 0;
  std::int32_t sender = 0;  // participant number, set by the server
  std::string method;
  Values args;
  double sentTime = 0;  // network time at which the server took the call
};

}  // namespace net
