#pragma once
// The game's connection to the room service. Single-threaded: the game calls
// `Service()` between frames; every callback of the registered listeners runs
// inside that call, on the game's thread. Operations are requests: they return
// false (and log why) when the client's state does not allow them, and their
// outcome arrives as a callback. Time comes from an injected clock, so a test
// can drive the client on a virtual clock.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/ClientTypes.h"
#include "net/Protocol.h"
#include "net/Regions.h"
#include "net/StreamFrame.h"
#include "net/Transport.h"

namespace net {

// Receives the client's notifications; override what you need.
class ClientListener {
 public:
  virtual ~ClientListener() = default;
  // Connected and ready for lobby and room operations (also again after leaving a room).
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause, const std::string& /*message*/) {}
  virtual void OnJoinedLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>&) {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(ErrorCode, const std::string&) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(ErrorCode, const std::string&) {}
  virtual void OnJoinRandomFailed(ErrorCode, const std::string&) {}
  virtual void OnLeftRoom(LeaveReason) {}
  virtual void OnPlayerEntered(const Player&) {}
  virtual void OnPlayerLeft(const Player&) {}
  virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
  virtual void OnRoomPropertiesChanged(const Properties& /*changed*/) {}
  virtual void OnPlayerPropertiesChanged(const Player&, const Properties& /*changed*/) {}
  virtual void OnRoomFlagsChanged(bool /*open*/, bool /*visible*/) {}
  virtual void OnObjectCreated(const NetworkObject&) {}
  virtual void OnObjectDestroyed(const NetworkObject&) {}
  virtual void OnRemoteCall(const RemoteCall&) {}
  // A state-stream record of an object this client does not drive.
  virtual void OnStreamRecord(const NetworkObject&, StreamReader&, double /*sentServerTime*/) {}
  // The room's scene: load it (automatic scene synchronisation).
  virtual void OnLoadScene(const std::string&) {}
  // A refusal that is not a join/create failure (rights, sizes, rates).
  virtual void OnError(Op, ErrorCode, const std::string&) {}
};

// Makes the transport for an address from the region table ("host:port" or "embedded").
using TransportFactory = std::function<std::unique_ptr<ClientTransport>(const std::string& address)>;

struct ClientSettings {
  RegionTable regions;
  double streamRate = 16;      // state-stream records per second per object
  double pingInterval = 1.0;   // seconds between clock/ping probes
  double connectTimeout = 10;  // seconds to wait for the handshake
  double redirectTimeout = 4;  // seconds to wait for a room's node before going back to the one that sent us
  double joinTimeout = 15;     // seconds to wait for the answer to a create or join
  bool autoSyncScene = true;   // follow the master client's scene loads
};

class Client {
 public:
  Client(TransportFactory factory, std::function<double()> clock, ClientSettings settings = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // ---- the frame hook ----
  // Receives, dispatches callbacks, sends due pings and the stream tick.
  void Service();
  // While paused (false), room events wait in the queue (for a scene load); default true.
  void SetMessageQueueRunning(bool running) { queueRunning_ = running; }

  void AddListener(ClientListener* listener);
  void RemoveListener(ClientListener* listener);

  // ---- connection ----
  bool Connect(const std::string& gameVersion, const std::string& nickname, const std::string& region);
  void Disconnect();
  ClientState State() const { return state_; }
  bool IsConnected() const { return state_ != ClientState::Disconnected && state_ != ClientState::Connecting; }
  bool IsConnectedAndReady() const { return state_ == ClientState::Ready || state_ == ClientState::InRoom; }
  const std::string& Region() const { return region_; }
  const std::string& Nickname() const { return nickname_; }
  // The nickname of the next connection; while connected the service takes it
  // too, for the rooms joined from now on.
  void SetNickname(const std::string& nickname);
  const std::string& GameVersion() const { return version_; }
  ClientSettings& Settings() { return settings_; }
  double PingMs() const;
  // The server's clock in seconds, as estimated here.
  double NetworkTime() const;
  // Bytes on the wire so far (transport framing included), over all connections.
  std::uint64_t BytesReceived() const;
  std::uint64_t BytesSent() const;
  // Service-level traffic counters (transport framing excluded), over all connections.
  struct Counters {
    std::uint64_t streamFramesIn = 0, streamBytesIn = 0, recordsIn = 0, reliableBytesIn = 0;
    std::uint64_t streamFramesOut = 0, streamBytesOut = 0, reliableBytesOut = 0;
  };
  const Counters& TrafficCounters() const { return counters_; }

  // ---- lobby ----
  bool JoinLobby();
  bool LeaveLobby();
  bool InLobby() const { return inLobby_; }
  const std::vector<RoomInfo>& RoomList() const { return roomList_; }

  // ---- rooms ----
  // An empty name asks the server for a unique one.
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  bool JoinRoom(const std::string& name);
  // `expected`: every key must hold an equal value; `maxPlayers` 0 accepts any size.
  bool JoinRandomRoom(const Properties& expected = {}, int maxPlayers = 0);
  // Joins a matching room as JoinRandomRoom, or else creates one (`name`
  // empty: the server names it), in one step on the server. Success arrives
  // as OnJoinedRoom (after OnCreatedRoom when it created the room), failure
  // as OnCreateRoomFailed.
  bool JoinRandomOrCreateRoom(const Properties& expected, int maxPlayers, const std::string& name,
                              const RoomOptions& options);
  bool LeaveRoom();
  bool InRoom() const { return state_ == ClientState::InRoom; }
  const RoomState* CurrentRoom() const { return InRoom() ? &room_ : nullptr; }
  bool SetRoomOpen(bool open);        // master client only
  bool SetRoomVisible(bool visible);  // master client only
  // Master client or host only; `reason` is shown to the one removed.
  bool Kick(int number, const std::string& reason = {});
  // Why the service removed this client from its last room (a kick's reason).
  const std::string& LeaveMessage() const { return leaveMessage_; }
  // The room a lost connection dropped this client from, while it may go
  // back (empty otherwise): the service keeps its place for a while.
  const std::string& LostRoom() const { return lostRoom_; }
  // Goes back into LostRoom() as the participant it was, with its
  // properties (connected and ready only). Success arrives as OnJoinedRoom,
  // failure (the place or the room gone) as OnJoinRoomFailed.
  bool Rejoin();
  // Gives up going back to LostRoom().
  void ForgetLostRoom();

  // ---- participants ----
  int LocalNumber() const { return InRoom() ? room_.localNumber : 0; }
  const Player* LocalPlayer() const { return FindPlayer(LocalNumber()); }
  const Player* FindPlayer(int number) const;
  std::vector<const Player*> Players() const;  // ascending participant number
  bool IsMasterClient() const { return InRoom() && room_.master == room_.localNumber; }
  // The master client as a participant; null when the master is the
  // service's referee, which is no player of the room.
  const Player* MasterClient() const { return InRoom() ? FindPlayer(room_.master) : nullptr; }
  int MasterNumber() const { return InRoom() ? room_.master : 0; }
  // The room's host (a custom game's start and kicks): its longest-standing
  // player, who is also the master client where the service runs no referee.
  int HostNumber() const { return InRoom() && !room_.players.empty() ? room_.players.begin()->first : 0; }
  bool IsHost() const { return InRoom() && HostNumber() == room_.localNumber; }

  // ---- properties ----
  // A write reaches every member, this one included, as a change notification;
  // the local copy changes only then. A null value removes the key.
  bool SetRoomProperties(const Properties& changes);
  bool SetPlayerProperties(int number, const Properties& changes);
  bool SetLocalPlayerProperties(const Properties& changes) { return SetPlayerProperties(LocalNumber(), changes); }
  const Properties& RoomProperties() const { return room_.props; }

  // ---- network objects ----
  // Returns the new object's id (0 when refused here); the object is known
  // here at once and arrives through OnObjectCreated on every member, this
  // one included, once the server has taken it.
  std::uint32_t CreateObject(const std::string& blueprint, Vec3 position, float rotation = 0, std::uint8_t group = 0,
                             const Values& data = {});
  std::uint32_t CreateRoomObject(const std::string& blueprint, Vec3 position, float rotation = 0,
                                 std::uint8_t group = 0, const Values& data = {});  // master client only
  bool DestroyObject(std::uint32_t id);
  const NetworkObject* FindObject(std::uint32_t id) const;
  const std::map<std::uint32_t, NetworkObject>& Objects() const { return objects_; }
  // True when this client drives the object: its owner, or the master client for room objects.
  bool IsMine(std::uint32_t id) const;

  // ---- remote calls ----
  // All / AllBuffered / MasterClient (as master) run here too, at the next Service().
  bool Call(std::uint32_t objectId, const std::string& method, Target target, const Values& args = {});

  // ---- state streams ----
  // Called at the stream rate for each object this client drives; write nothing to skip a tick.
  void SetStreamWriter(std::uint32_t objectId, std::function<void(StreamWriter&)> writer);
  void ClearStreamWriter(std::uint32_t objectId) { writers_.erase(objectId); }
  void SetStreamRate(double perSecond) { settings_.streamRate = perSecond; }

  // ---- scenes ----
  // Master client only: every member (this one included) gets OnLoadScene, late joiners too.
  bool LoadScene(const std::string& scene);
  void SetAutoSyncScene(bool on) { settings_.autoSyncScene = on; }

 private:
  std::uint32_t Create(const std::string& blueprint, Vec3 position, float rotation, std::uint8_t group,
                       const Values& data, bool roomObject);
  void HandleTransportEvent(TransportEvent& ev);
  void HandleMessage(ServerMessage& msg);
  void On(Welcome&);
  // `arrived`: when the answer reached this machine, on this client's clock.
  void On(Pong&, double arrived);
  void On(Error&);
  void On(net::LobbyJoined&);
  void On(net::RoomList&);
  void On(JoinedRoom&);
  void On(JoinFailed&);
  void On(LeftRoom&);
  void On(PlayerEntered&);
  void On(PlayerLeft&);
  void On(MasterChanged&);
  void On(RoomPropsChanged&);
  void On(PlayerPropsChanged&);
  void On(RoomFlagsChanged&);
  void On(ObjectCreated&);
  void On(ObjectDestroyed&);
  void On(CallIn&);
  void On(SceneLoad&);
  void On(Redirect&);
  template <class M>
  void On(M&) {}
  void HandleStreamFrame(std::span<const std::uint8_t> frame);
  void SendStreams(double now);
  void SendPing(double now);
  void Closed(DisconnectCause cause, const std::string& message);
  void ResetRoom();
  template <class M>
  void Send(const M& m, Channel channel = Channel::Reliable);
  bool Require(bool ok, const char* op, const char* why) const;
  void StartJoin(Op op);
  bool AbandonedAnswer();
  void JoinFailedHere(Op op, ErrorCode code, const std::string& message);
  void ReturnFromRedirect(const std::string& reason);
  template <class F>
  void Emit(F&& f);

  TransportFactory factory_;
  std::function<double()> clock_;
  ClientSettings settings_;
  std::unique_ptr<ClientTransport> transport_;
  ClientState state_ = ClientState::Disconnected;
  std::string version_, nickname_, region_;
  double connectStarted_ = 0, joinStarted_ = 0;
  Op pendingJoin_ = Op::JoinRoom;
  int answersQueued_ = 0;  // join answers waiting in the inbox
  // A join given up on: its answer, if it still comes, is dropped (and a room
  // it took us into left again), up to the server's reply to that leave.
  bool abandonedJoin_ = false, abandonedAnswered_ = false;
  bool inLobby_ = false;
  bool queueRunning_ = true;
  std::vector<RoomInfo> roomList_;
  RoomState room_;
  std::map<std::uint32_t, NetworkObject> objects_;
  std::map<std::uint32_t, std::function<void(StreamWriter&)>> writers_;
  std::deque<ServerMessage> inbox_;  // decoded, waiting for dispatch
  std::vector<CallInfo> localCalls_;
  std::vector<ClientListener*> listeners_;
  // clock estimate
  double offset_ = 0, bestRtt_ = 1e9, rtt_ = -1, nextPing_ = 0, nextStream_ = 0;
  std::vector<std::pair<double, double>> samples_;  // (rtt, offset)
  DisconnectCause pendingCause_ = DisconnectCause::ServerClosed;
  std::string pendingMessage_;
  std::vector<StreamGroupView> groups_;
  Counters counters_;
  std::uint64_t wireInBefore_ = 0, wireOutBefore_ = 0;  // of transports already closed
  std::uint32_t objectSeq_ = 0;
  std::deque<std::uint32_t> unconfirmed_;  // own creations the server has not confirmed yet
  // A join the service answered with a redirect to the room's node: the
  // ticket is presented there once the handshake is done.
  bool redirecting_ = false, lobbyBeforeRedirect_ = false;
  std::string redirectTicket_;
  // A room's node that did not answer: back to the node that sent us there,
  // where the join fails with `returnReason_` once the handshake is done.
  bool returning_ = false;
  std::string address_, returnAddress_, returnReason_;
  RoomOptions pendingOptions_;       // of the last CreateRoom, which a redirect carries on
  std::string leaveMessage_;         // why the service took us out of the last room, if it said
  std::string seat_;                 // the token of the current room's place (JoinedRoom)
  std::string lostSeat_, lostRoom_;  // the place a lost connection left behind
};

}  // namespace net
