#pragma once
// Messages between the room service and its clients. Operations, properties and
// remote calls travel on the reliable channel as MessagePack arrays whose first
// element is the operation code. State streams travel on the unreliable channel
// in a compact binary frame (see StreamFrame.h).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/Codec.h"

namespace net {

enum class Op : std::uint8_t {
  None = 0,  // an error not tied to one operation
  // client to server
  Hello = 1,
  Ping,
  JoinLobby,
  LeaveLobby,
  CreateRoom,
  JoinRoom,
  JoinRandom,
  LeaveRoom,
  SetRoomProps,
  SetPlayerProps,
  SetRoomFlags,
  Kick,
  CreateObject,
  DestroyObject,
  CallOut,
  LoadScene,
  ChatHello,
  ChatSubscribe,
  ChatUnsubscribe,
  ChatPublish,
  TicketJoin,
  SetNickname,
  JoinRandomOrCreate,
  Rejoin,
  // server to client
  Welcome = 64,
  Pong,
  Error,
  LobbyJoined,
  RoomList,
  JoinedRoom,
  JoinFailed,
  LeftRoom,
  PlayerEntered,
  PlayerLeft,
  MasterChanged,
  RoomPropsChanged,
  PlayerPropsChanged,
  RoomFlagsChanged,
  ObjectCreated,
  ObjectDestroyed,
  CallIn,
  SceneLoad,
  ChatWelcome,
  ChatSubscribed,
  ChatUnsubscribed,
  ChatMessages,
  Redirect,
};

// Refusal and error codes a client can receive.
enum class ErrorCode : std::int32_t {
  Ok = 0,
  BadMessage = 1,  // malformed or oversized message
  NotAllowed = 2,  // the sender lacks the right (not owner, not master client, ...)
  NotInRoom = 3,
  AlreadyInRoom = 4,
  RoomFull = 10,
  RoomClosed = 11,
  RoomNotFound = 12,
  NoMatchFound = 13,
  NameTaken = 14,
  InvalidOptions = 15,
  TooMany = 16,  // a per-room or per-peer quota is reached
  RateLimited = 17,
  VersionMismatch = 20,
  WrongRegion = 21,
  NotReady = 22,  // operation before the handshake
  ServerFull = 23,
  DirectoryUnavailable = 24,  // the cluster's room directory cannot be reached
  Timeout = 25,               // the service did not answer in time (raised by the client)
};
const char* ErrorName(ErrorCode code);

// Who receives a remote call.
enum class Target : std::uint8_t {
  All = 0,           // everyone; the sender runs it locally at once
  Others = 1,        // everyone but the sender
  MasterClient = 2,  // the master client only (locally if the sender is master)
  AllViaServer = 3,  // everyone, the sender included, in the server's order
  AllBuffered = 4,   // as All, and kept for late joiners while the object lives
  // As AllViaServer (the sender too, in the server's one order), and kept for
  // late joiners while the object lives.
  AllBufferedViaServer = 5,
};

enum class LeaveReason : std::int32_t { Requested = 0, Kicked = 1, Disconnected = 2 };

inline void Put(Writer& w, const Vec3& v) { w.Val(Value(v)); }
inline void Put(Writer& w, const Vec2& v) { w.Val(Value(v)); }
inline void Take(Reader& r, Vec3& v) {
  Value x = r.Val();
  if (!std::holds_alternative<Vec3>(x)) throw DecodeError("expected vector3");
  v = std::get<Vec3>(x);
}
inline void Take(Reader& r, Vec2& v) {
  Value x = r.Val();
  if (!std::holds_alternative<Vec2>(x)) throw DecodeError("expected vector2");
  v = std::get<Vec2>(x);
}

struct RoomOptions {
  std::int32_t maxPlayers = 0;      // 0: the server's maximum
  bool visible = true;              // listed in the lobby
  bool open = true;                 // accepts newcomers
  bool cleanupOnLeave = true;       // a leaver's objects and buffered calls go with it
  double emptyRoomTtl = -1;         // seconds an empty room lives on; < 0: server default
  Properties initial;               // initial room properties
  std::vector<std::string> listed;  // property keys shown in the room list, in order
  // Room property keys only the master client may write; an entry ending in
  // '*' covers every key that starts with the rest.
  std::vector<std::string> masterOnly;
  template <class S>
  void Fields(S& s) {
    s(maxPlayers, visible, open, cleanupOnLeave, emptyRoomTtl, initial, listed);
    s.Trailing(masterOnly);
  }
};

struct RoomInfo {
  std::string name;
  bool open = true, visible = true;
  std::int32_t players = 0, maxPlayers = 0;
  Properties listed;  // only the lobby-listed keys
  template <class S>
  void Fields(S& s) {
    s(name, open, visible, players, maxPlayers, listed);
  }
};

struct PlayerInfo {
  std::int32_t number = 0;
  std::string nickname;
  Properties props;
  template <class S>
  void Fields(S& s) {
    s(number, nickname, props);
  }
};

struct ObjectInfo {
  std::uint32_t id = 0;
  std::int32_t owner = 0;    // participant number; 0 = owned by the room
  std::int32_t creator = 0;  // participant number of the creator
  std::string blueprint;
  Vec3 position;
  float rotation = 0;      // degrees about z
  std::uint8_t group = 0;  // interest group
  Values data;             // creation data
  template <class S>
  void Fields(S& s) {
    s(id, owner, creator, blueprint, position, rotation, group, data);
  }
};

struct CallInfo {
  std::uint32_t objectId = 0;
  std::int32_t sender = 0;  // set by the server
  std::string method;
  Values args;
  double sentTime = 0;  // server time when the server took the call
  template <class S>
  void Fields(S& s) {
    s(objectId, sender, method, args, sentTime);
  }
};

#define NET_MESSAGE(Name) static constexpr Op kOp = Op::Name;

// ---- client to server ----
struct Hello {
  NET_MESSAGE(Hello) std::string version, nickname, region;
  template <class S>
  void Fields(S& s) {
    s(version, nickname, region);
  }
};
struct Ping {
  NET_MESSAGE(Ping) double clientTime = 0;
  template <class S>
  void Fields(S& s) {
    s(clientTime);
  }
};
struct JoinLobby {
  NET_MESSAGE(JoinLobby)
  template <class S>
  void Fields(S&) {}
};
struct LeaveLobby {
  NET_MESSAGE(LeaveLobby)
  template <class S>
  void Fields(S&) {}
};
struct CreateRoom {
  NET_MESSAGE(CreateRoom) std::string name;
  RoomOptions options;
  template <class S>
  void Fields(S& s) {
    s(name, options);
  }
};
struct JoinRoom {
  NET_MESSAGE(JoinRoom) std::string name;
  template <class S>
  void Fields(S& s) {
    s(name);
  }
};
struct JoinRandom {
  NET_MESSAGE(JoinRandom) Properties expected;
  std::int32_t maxPlayers = 0;
  template <class S>
  void Fields(S& s) {
    s(expected, maxPlayers);
  }
};
// Joins the oldest open room that matches, as JoinRandom, or else creates one
// with `name` and `options`, in one step on the server: two players asking at
// the same moment end up in the same room.
struct JoinRandomOrCreate {
  NET_MESSAGE(JoinRandomOrCreate) Properties expected;
  std::int32_t maxPlayers = 0;
  std::string name;
  RoomOptions options;
  template <class S>
  void Fields(S& s) {
    s(expected, maxPlayers, name, options);
  }
};
struct LeaveRoom {
  NET_MESSAGE(LeaveRoom)
  template <class S>
  void Fields(S&) {}
};
struct SetRoomProps {
  NET_MESSAGE(SetRoomProps) Properties props;
  template <class S>
  void Fields(S& s) {
    s(props);
  }
};
struct SetPlayerProps {
  NET_MESSAGE(SetPlayerProps) std::int32_t number = 0;
  Properties props;
  template <class S>
  void Fields(S& s) {
    s(number, props);
  }
};
// -1 leaves a flag as it is, 0 clears it, 1 sets it.
struct SetRoomFlags {
  NET_MESSAGE(SetRoomFlags) std::int8_t open = -1, visible = -1;
  template <class S>
  void Fields(S& s) {
    s(open, visible);
  }
};
struct Kick {
  NET_MESSAGE(Kick) std::int32_t number = 0;
  std::string reason;  // shown to the one removed; empty: the host's plain removal
  template <class S>
  void Fields(S& s) {
    s(number);
    s.Trailing(reason);
  }
};
// Object ids are chosen by the creating client (see ObjectIdFor), so the
// creator can use the object at once; the server checks the id is the
// sender's own and unused.
struct CreateObject {
  NET_MESSAGE(CreateObject) std::string blueprint;
  Vec3 position;
  float rotation = 0;
  std::uint8_t group = 0;
  Values data;
  bool roomObject = false;
  std::uint32_t id = 0;
  template <class S>
  void Fields(S& s) {
    s(blueprint, position, rotation, group, data, roomObject, id);
  }
};

// A network object id: the creator's participant number in the high bits, the
// creator's own sequence number in the low bits (never 0).
inline constexpr int kObjectSeqBits = 20;
inline constexpr std::int32_t kMaxObjectCreatorNumber = (1 << (32 - kObjectSeqBits)) - 1;
constexpr std::uint32_t ObjectIdFor(std::int32_t creator, std::uint32_t seq) {
  return (static_cast<std::uint32_t>(creator) << kObjectSeqBits) | (seq & ((1u << kObjectSeqBits) - 1));
}
constexpr std::int32_t ObjectCreatorOf(std::uint32_t id) { return static_cast<std::int32_t>(id >> kObjectSeqBits); }
struct DestroyObject {
  NET_MESSAGE(DestroyObject) std::uint32_t id = 0;
  template <class S>
  void Fields(S& s) {
    s(id);
  }
};
struct CallOut {
  NET_MESSAGE(CallOut) std::uint32_t objectId = 0;
  std::string method;
  Target target = Target::All;
  Values args;
  template <class S>
  void Fields(S& s) {
    s(objectId, method, target, args);
  }
};
struct LoadScene {
  NET_MESSAGE(LoadScene) std::string name;
  template <class S>
  void Fields(S& s) {
    s(name);
  }
};
// The nickname this peer shows in the rooms it joins from now on.
struct SetNickname {
  NET_MESSAGE(SetNickname) std::string nickname;
  template <class S>
  void Fields(S& s) {
    s(nickname);
  }
};
struct ChatHello {
  NET_MESSAGE(ChatHello) std::string appId, appVersion, userId;
  template <class S>
  void Fields(S& s) {
    s(appId, appVersion, userId);
  }
};
struct ChatSubscribe {
  NET_MESSAGE(ChatSubscribe) std::string channel;
  std::int32_t history = 0;
  template <class S>
  void Fields(S& s) {
    s(channel, history);
  }
};
struct ChatUnsubscribe {
  NET_MESSAGE(ChatUnsubscribe) std::string channel;
  template <class S>
  void Fields(S& s) {
    s(channel);
  }
};
struct ChatPublish {
  NET_MESSAGE(ChatPublish) std::string channel, message;
  template <class S>
  void Fields(S& s) {
    s(channel, message);
  }
};
// Enters the room a Redirect sent this client to, on the room's node. For a
// creation the options are the ones of the original CreateRoom.
struct TicketJoin {
  NET_MESSAGE(TicketJoin) std::string ticket;
  RoomOptions options;
  template <class S>
  void Fields(S& s) {
    s(ticket, options);
  }
};

// Comes back into the room a lost connection dropped this player from, as
// the same participant with its properties, while the service keeps the
// place. `seat` is the token of the last JoinedRoom.
struct Rejoin {
  NET_MESSAGE(Rejoin) std::string seat;
  template <class S>
  void Fields(S& s) {
    s(seat);
  }
};

// ---- server to client ----
struct Welcome {
  NET_MESSAGE(Welcome) std::string region;
  double serverTime = 0;
  template <class S>
  void Fields(S& s) {
    s(region, serverTime);
  }
};
struct Pong {
  NET_MESSAGE(Pong) double clientTime = 0, serverTime = 0;
  template <class S>
  void Fields(S& s) {
    s(clientTime, serverTime);
  }
};
struct Error {
  NET_MESSAGE(Error) Op op = Op::Hello;
  ErrorCode code = ErrorCode::Ok;
  std::string message;
  template <class S>
  void Fields(S& s) {
    s(op, code, message);
  }
};
struct LobbyJoined {
  NET_MESSAGE(LobbyJoined)
  template <class S>
  void Fields(S&) {}
};
struct RoomList {
  NET_MESSAGE(RoomList) std::vector<RoomInfo> rooms;
  template <class S>
  void Fields(S& s) {
    s(rooms);
  }
};
struct JoinedRoom {
  NET_MESSAGE(JoinedRoom) std::string name;
  std::int32_t you = 0, master = 0, maxPlayers = 0;
  bool open = true, visible = true, cleanupOnLeave = true;
  Properties props;
  std::vector<PlayerInfo> players;
  std::vector<ObjectInfo> objects;
  std::vector<CallInfo> buffered;
  std::string scene;
  bool created = false;  // this join created the room
  // The token that brings this member back as itself after a lost
  // connection (see Rejoin); told to this member alone. Empty: none kept.
  std::string seat;
  template <class S>
  void Fields(S& s) {
    s(name, you, master, maxPlayers, open, visible, cleanupOnLeave, props, players, objects, buffered, scene);
    s.Trailing(created, seat);
  }
};
struct JoinFailed {
  NET_MESSAGE(JoinFailed) Op op = Op::JoinRoom;
  ErrorCode code = ErrorCode::Ok;
  std::string message;
  template <class S>
  void Fields(S& s) {
    s(op, code, message);
  }
};
struct LeftRoom {
  NET_MESSAGE(LeftRoom) LeaveReason reason = LeaveReason::Requested;
  std::string message;  // why a kicked member was removed, when the kick said
  template <class S>
  void Fields(S& s) {
    s(reason);
    s.Trailing(message);
  }
};
struct PlayerEntered {
  NET_MESSAGE(PlayerEntered) PlayerInfo player;
  template <class S>
  void Fields(S& s) {
    s(player);
  }
};
struct PlayerLeft {
  NET_MESSAGE(PlayerLeft) std::int32_t number = 0;
  template <class S>
  void Fields(S& s) {
    s(number);
  }
};
struct MasterChanged {
  NET_MESSAGE(MasterChanged) std::int32_t number = 0;
  template <class S>
  void Fields(S& s) {
    s(number);
  }
};
struct RoomPropsChanged {
  NET_MESSAGE(RoomPropsChanged) std::int32_t sender = 0;
  Properties changed;
  template <class S>
  void Fields(S& s) {
    s(sender, changed);
  }
};
struct PlayerPropsChanged {
  NET_MESSAGE(PlayerPropsChanged) std::int32_t sender = 0, number = 0;
  Properties changed;
  template <class S>
  void Fields(S& s) {
    s(sender, number, changed);
  }
};
struct RoomFlagsChanged {
  NET_MESSAGE(RoomFlagsChanged) bool open = true, visible = true;
  template <class S>
  void Fields(S& s) {
    s(open, visible);
  }
};
struct ObjectCreated {
  NET_MESSAGE(ObjectCreated) ObjectInfo object;
  template <class S>
  void Fields(S& s) {
    s(object);
  }
};
struct ObjectDestroyed {
  NET_MESSAGE(ObjectDestroyed) std::uint32_t id = 0;
  template <class S>
  void Fields(S& s) {
    s(id);
  }
};
struct CallIn {
  NET_MESSAGE(CallIn) CallInfo call;
  template <class S>
  void Fields(S& s) {
    s(call);
  }
};
struct SceneLoad {
  NET_MESSAGE(SceneLoad) std::string name;
  template <class S>
  void Fields(S& s) {
    s(name);
  }
};
struct ChatWelcome {
  NET_MESSAGE(ChatWelcome)
  template <class S>
  void Fields(S&) {}
};
struct ChatSubscribed {
  NET_MESSAGE(ChatSubscribed) std::string channel;
  template <class S>
  void Fields(S& s) {
    s(channel);
  }
};
struct ChatUnsubscribed {
  NET_MESSAGE(ChatUnsubscribed) std::string channel;
  template <class S>
  void Fields(S& s) {
    s(channel);
  }
};
struct ChatMessages {
  NET_MESSAGE(ChatMessages) std::string channel;
  std::vector<std::string> senders, messages;
  template <class S>
  void Fields(S& s) {
    s(channel, senders, messages);
  }
};

// The answer to a join or create whose room is on another node of the
// cluster: connect to `address` and present the ticket there.
struct Redirect {
  NET_MESSAGE(Redirect) Op op = Op::JoinRoom;
  std::string address, ticket;
  template <class S>
  void Fields(S& s) {
    s(op, address, ticket);
  }
};

#undef NET_MESSAGE

using ClientMessage =
    std::variant<Hello, Ping, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, JoinRandom, LeaveRoom, SetRoomProps,
                 SetPlayerProps, SetRoomFlags, Kick, CreateObject, DestroyObject, CallOut, LoadScene, ChatHello,
                 ChatSubscribe, ChatUnsubscribe, ChatPublish, TicketJoin, SetNickname, JoinRandomOrCreate, Rejoin>;
using ServerMessage = std::variant<Welcome, Pong, Error, LobbyJoined, RoomList, JoinedRoom, JoinFailed, LeftRoom,
                                   PlayerEntered, PlayerLeft, MasterChanged, RoomPropsChanged, PlayerPropsChanged,
                                   RoomFlagsChanged, ObjectCreated, ObjectDestroyed, CallIn, SceneLoad, ChatWelcome,
                                   ChatSubscribed, ChatUnsubscribed, ChatMessages, Redirect>;

template <class M>
Bytes Encode(const M& m) {
  Writer w;
  FieldCounter c;
  const_cast<M&>(m).Fields(c);
  w.ArrayHeader(c.n + 1);
  Put(w, M::kOp);
  FieldWriter fw{w};
  const_cast<M&>(m).Fields(fw);
  return w.Take();
}

// Decoders of the reliable channel; throw DecodeError on anything malformed,
// including an operation code of the other direction.
ClientMessage DecodeClientMessage(std::span<const std::uint8_t> data, const DecodeLimits& limits = {});
ServerMessage DecodeServerMessage(std::span<const std::uint8_t> data, const DecodeLimits& limits = {});

}  // namespace net
