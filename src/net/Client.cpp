#include "net/Client.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace net {
namespace log = platform::log;

const char* StateName(ClientState s) {
  switch (s) {
    case ClientState::Disconnected: return "disconnected";
    case ClientState::Connecting: return "connecting";
    case ClientState::Ready: return "connected";
    case ClientState::Joining: return "joining";
    case ClientState::InRoom: return "in room";
    case ClientState::Leaving: return "leaving";
    case ClientState::Disconnecting: return "disconnecting";
  }
  // Reached only by a value outside the enum, as each named state returns above.
  return "?";
}

const char* CauseName(DisconnectCause c) {
  switch (c) {
    case DisconnectCause::ClientRequest: return "disconnected by the client";
    case DisconnectCause::ConnectFailed: return "could not connect";
    case DisconnectCause::Timeout: return "connection timed out";
    case DisconnectCause::Refused: return "refused by the server";
    case DisconnectCause::ServerClosed: return "connection lost";
  }
  return "?";
}

Client::Client(TransportFactory factory, std::function<double()> clock, ClientSettings settings)
    : factory_(std::move(factory)), clock_(std::move(clock)), settings_(std::move(settings)) {}

// Says goodbye to the service without going through Closed(), so no listener is called while the
// client is being destroyed.
Client::~Client() {
  if (transport_) {
    transport_->Disconnect();
    transport_->Flush();
  }
}

// Adding the same listener twice has no effect, so each event reaches it once.
void Client::AddListener(ClientListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void Client::RemoveListener(ClientListener* l) { std::erase(listeners_, l); }

template <class F>
void Client::Emit(F&& f) {
  // Callbacks may add or remove listeners, which would upset a loop over listeners_ itself. The
  // loop runs over a copy and looks each one up again: a listener removed by an earlier callback
  // is skipped, and one added meanwhile waits for the next event.
  const auto snapshot = listeners_;
  for (ClientListener* l : snapshot)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

template <class M>
void Client::Send(const M& m, Channel channel) {
  // Without a transport the message is dropped silently, so public methods check the state before
  // they send.
  if (!transport_) return;
  const Bytes b = Encode(m);
  counters_.reliableBytesOut += b.size();
  transport_->Send(channel, b);
}

// Hands `ok` back unchanged so that callers can use it as a guard. A refused request is only
// logged; no listener hears of it.
bool Client::Require(bool ok, const char* op, const char* why) const {
  if (!ok) log::Warn("net: ", op, " ignored: ", why, " (state ", StateName(state_), ")");
  return ok;
}

// ---- connection ----

bool Client::Connect(const std::string& gameVersion, const std::string& nickname, const std::string& region) {
  if (!Require(state_ == ClientState::Disconnected, "Connect", "already connected or connecting")) return false;
  version_ = gameVersion;
  nickname_ = nickname;
  region_ = region;
  const std::string address = settings_.regions.AddressOf(region);
  transport_ = factory_ ? factory_(address) : nullptr;
  address_ = address;
  if (!transport_) {
    log::Warn("net: no service reachable for region '", region, "' (address '", address, "')");
    Emit([](ClientListener& l) { l.OnDisconnected(DisconnectCause::ConnectFailed, "no service for this region"); });
    return false;
  }
  state_ = ClientState::Connecting;
  connectStarted_ = clock_();
  pendingCause_ = DisconnectCause::ServerClosed;
  pendingMessage_.clear();
  samples_.clear();
  bestRtt_ = 1e9;
  rtt_ = -1;
  return true;
}

void Client::SetNickname(const std::string& nickname) {
  // An unchanged name sends nothing. A name set before the transport reports Connected still goes
  // out, since Hello reads nickname_ at that moment. A later Connect() replaces it with its own
  // argument.
  if (nickname == nickname_) return;
  nickname_ = nickname;
  if (IsConnected()) Send(net::SetNickname{.nickname = nickname_});
}

void Client::Disconnect() {
  if (!transport_) return;
  state_ = ClientState::Disconnecting;
  transport_->Disconnect();
  // The goodbye has to be flushed here because Closed() destroys the transport. OnDisconnected()
  // runs before this method returns.
  transport_->Flush();
  Closed(DisconnectCause::ClientRequest, "");
}

void Client::Closed(DisconnectCause cause, const std::string& message) {
  // A connection lost in a room leaves a place to go back to; a requested
  // disconnection does not.
  if (state_ == ClientState::InRoom && cause != DisconnectCause::ClientRequest && !seat_.empty()) {
    lostSeat_ = seat_;
    lostRoom_ = room_.name;
  } else if (cause == DisconnectCause::ClientRequest) {
    ForgetLostRoom();
  }
  if (transport_) {
    wireInBefore_ += transport_->BytesReceived();
    wireOutBefore_ += transport_->BytesSent();
  }
  transport_.reset();
  redirecting_ = returning_ = false;
  redirectTicket_.clear();
  state_ = ClientState::Disconnected;
  inLobby_ = false;
  roomList_.clear();
  ResetRoom();
  inbox_.clear();
  answersQueued_ = 0;
  abandonedJoin_ = abandonedAnswered_ = false;
  localCalls_.clear();
  log::Info("net: ", CauseName(cause), message.empty() ? "" : ": ", message);
  Emit([&](ClientListener& l) { l.OnDisconnected(cause, message); });
}

bool Client::Rejoin() {
  if (!Require(state_ == ClientState::Ready, "Rejoin", "not connected and ready outside a room")) return false;
  if (!Require(!lostSeat_.empty(), "Rejoin", "no place kept in a room")) return false;
  StartJoin(Op::Rejoin);
  Send(net::Rejoin{.seat = lostSeat_});
  lostSeat_.clear();  // a token works once; the room gives a new one
  return true;
}

void Client::ForgetLostRoom() {
  lostSeat_.clear();
  lostRoom_.clear();
}

void Client::ResetRoom() {
  room_ = RoomState{};
  seat_.clear();
  objects_.clear();
  writers_.clear();
  unconfirmed_.clear();
}

double Client::PingMs() const {
  // The smoothed probe time is in seconds: 0.0423 gives 42. Before the first answer the
  // transport's own estimate is used, and -1 when there is no transport.
  if (rtt_ >= 0) return std::round(rtt_ * 1000.0);
  return transport_ ? transport_->RoundTripMs() : -1;
}

// The local clock moved onto the server's. offset_ can change with any Pong, so this value may
// step a little either way between two calls.
double Client::NetworkTime() const { return clock_() + offset_; }

std::uint64_t Client::BytesReceived() const { return wireInBefore_ + (transport_ ? transport_->BytesReceived() : 0); }
std::uint64_t Client::BytesSent() const { return wireOutBefore_ + (transport_ ? transport_->BytesSent() : 0); }

// ---- frame hook ----

void Client::Service() {
  if (!transport_) return;
  const double now = clock_();
  TransportEvent ev;
  while (transport_ && transport_->Poll(ev)) HandleTransportEvent(ev);
  if (!transport_) return;
  if (redirecting_ && now - connectStarted_ > settings_.redirectTimeout) {
    ReturnFromRedirect("the room's server did not answer");
    return;
  }
  if ((state_ == ClientState::Connecting || returning_) && now - connectStarted_ > settings_.connectTimeout) {
    transport_->Disconnect();
    Closed(DisconnectCause::Timeout, "no answer from the service");
    return;
  }
  if (state_ == ClientState::Joining && answersQueued_ == 0 && now - joinStarted_ > settings_.joinTimeout) {
    abandonedJoin_ = true;
    abandonedAnswered_ = false;
    Send(net::LeaveRoom{});
    JoinFailedHere(pendingJoin_, ErrorCode::Timeout, "the room service did not answer in time");
  }
  // Calls this client addressed to itself run first, then what the server sent.
  if (queueRunning_ && !localCalls_.empty()) {
    auto calls = std::move(localCalls_);
    localCalls_.clear();
    for (auto& c : calls) {
      if (!InRoom() || !objects_.count(c.objectId)) continue;
      RemoteCall rc{c.objectId, c.sender, c.method, c.args, c.sentTime};
      Emit([&](ClientListener& l) { l.OnRemoteCall(rc); });
    }
  }
  while (transport_ && queueRunning_ && !inbox_.empty()) {
    ServerMessage msg = std::move(inbox_.front());
    inbox_.pop_front();
    HandleMessage(msg);
  }
  if (!transport_) return;
  if (IsConnected() && !redirecting_ && !returning_) {
    SendPing(now);
    if (InRoom()) SendStreams(now);
  }
  if (transport_) transport_->Flush();
}

void Client::HandleTransportEvent(TransportEvent& ev) {
  switch (ev.kind) {
    case TransportEvent::Kind::Connected:
      Send(Hello{.version = version_, .nickname = nickname_, .region = region_});
      nextPing_ = clock_();
      break;
    case TransportEvent::Kind::Disconnected:
      if (redirecting_) return ReturnFromRedirect("the room's server closed the connection");
      Closed(state_ == ClientState::Connecting && pendingCause_ == DisconnectCause::ServerClosed
                 ? DisconnectCause::ConnectFailed
                 : pendingCause_,
             pendingMessage_);
      break;
    case TransportEvent::Kind::Received:
      if (!ev.data.empty() && ev.data[0] == kStreamDown) {
        counters_.streamFramesIn++;
        counters_.streamBytesIn += ev.data.size();
        if (queueRunning_ && InRoom()) HandleStreamFrame(ev.data);
        return;
      }
      counters_.reliableBytesIn += ev.data.size();
      try {
        ServerMessage msg = DecodeServerMessage(ev.data);
        // The clock probe answers at once so that queue pauses do not skew it,
        // timed from its arrival rather than from this frame's poll.
        if (auto* pong = std::get_if<Pong>(&msg)) On(*pong, clock_() - ev.waited);
        else if (auto* err = std::get_if<Error>(&msg); err && state_ == ClientState::Connecting) On(*err);
        else {
          if (std::holds_alternative<JoinedRoom>(msg) || std::holds_alternative<JoinFailed>(msg)) ++answersQueued_;
          inbox_.push_back(std::move(msg));
        }
      } catch (const DecodeError& e) {
        log::Warn("net: dropped a malformed message from the service: ", e.what());
      }
      break;
    case TransportEvent::Kind::None: break;
  }
}

void Client::HandleMessage(ServerMessage& msg) {
  std::visit(
      [this](auto& m) {
        // Clock probe answers never queue (HandleTransportEvent takes them).
        if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, Pong>) On(m);
      },
      msg);
}

void Client::SendPing(double now) {
  if (now < nextPing_) return;
  // Probe quickly until a few samples exist, then at the configured interval.
  nextPing_ = now + (samples_.size() < 4 ? 0.1 : settings_.pingInterval);
  // Unreliably: a probe held back for a resend would only skew its sample,
  // and a reliable one costs an acknowledgement each way. The service reads
  // messages alike on either channel.
  // Stamped as it goes out: the frame's work so far is no part of the trip.
  Send(Ping{.clientTime = clock_()}, Channel::Unreliable);
}

void Client::On(Pong& m, double arrived) {
  const double rtt = std::max(0.0, arrived - m.clientTime);
  const double offset = m.serverTime + rtt / 2 - arrived;
  rtt_ = rtt_ < 0 ? rtt : rtt_ * 0.8 + rtt * 0.2;
  samples_.emplace_back(rtt, offset);
  if (samples_.size() > 16) samples_.erase(samples_.begin());
  // The sample with the shortest round trip has the least uncertainty.
  auto best = std::min_element(samples_.begin(), samples_.end());
  offset_ = best->second;
}

void Client::On(Welcome& m) {
  if (returning_) {
    // Back on the node that sent us: the join failed, this node serves on.
    returning_ = false;
    offset_ = m.serverTime - clock_();
    nextPing_ = clock_();
    JoinFailedHere(pendingJoin_, ErrorCode::NotReady, returnReason_);
    return;
  }
  if (redirecting_) {
    // The room's node: its clock is another one.
    redirecting_ = false;
    offset_ = m.serverTime - clock_();
    nextPing_ = clock_();
    Send(TicketJoin{.ticket = std::move(redirectTicket_), .options = pendingOptions_});
    redirectTicket_.clear();
    return;
  }
  if (state_ != ClientState::Connecting) return;
  offset_ = m.serverTime - clock_();
  state_ = ClientState::Ready;
  log::Info("net: connected to the room service", m.region.empty() ? "" : " of region ", m.region);
  Emit([](ClientListener& l) { l.OnConnectedToMaster(); });
}

void Client::On(Error& m) {
  if (state_ == ClientState::Connecting) {
    // Only notes the reason. The connection is torn down, and listeners are told, when the
    // transport reports Disconnected or the connect timeout strikes.
    pendingCause_ = DisconnectCause::Refused;
    pendingMessage_ = m.message;
    return;
  }
  if (m.op == Op::LeaveRoom && abandonedJoin_ && state_ != ClientState::Leaving) {
    abandonedJoin_ = false;  // the abandoned join did not take us in
    return;
  }
  log::Warn("net: service refused ", static_cast<int>(m.op), ": ", ErrorName(m.code), " (", m.message, ")");
  // Without this a refused leave would keep the client in Leaving for good.
  if (m.op == Op::LeaveRoom && state_ == ClientState::Leaving) state_ = ClientState::Ready;
  if (m.op == Op::CreateObject && !unconfirmed_.empty()) {
    // The server takes creations in order: the refused one is the oldest
    // still unconfirmed. It goes away here as if destroyed.
    std::uint32_t id = unconfirmed_.front();
    unconfirmed_.pop_front();
    if (auto it = objects_.find(id); it != objects_.end()) {
      // The callback needs the object's data after it has left the map. OnError() still follows
      // below, so a refused creation gives two callbacks.
      const NetworkObject copy = it->second;
      objects_.erase(it);
      writers_.erase(id);
      Emit([&](ClientListener& l) { l.OnObjectDestroyed(copy); });
    }
  }
  Emit([&](ClientListener& l) { l.OnError(m.op, m.code, m.message); });
}

// ---- lobby ----

bool Client::JoinLobby() {
  if (!Require(state_ == ClientState::Ready, "JoinLobby", "not connected and ready outside a room")) return false;
  // inLobby_ turns true only when LobbyJoined arrives.
  Send(net::JoinLobby{});
  return true;
}

bool Client::LeaveLobby() {
  if (!Require(IsConnected(), "LeaveLobby", "not connected")) return false;
  Send(net::LeaveLobby{});
  // Cleared at once rather than on an answer, so that room lists still on their way are ignored by
  // On(RoomList&).
  inLobby_ = false;
  return true;
}

void Client::On(LobbyJoined&) {
  inLobby_ = true;
  Emit([](ClientListener& l) { l.OnJoinedLobby(); });
}

void Client::On(net::RoomList& m) {
  if (!inLobby_) return;
  roomList_ = std::move(m.rooms);
  Emit([&](ClientListener& l) { l.OnRoomListUpdate(roomList_); });
}

// ---- rooms ----

void Client::StartJoin(Op op) {
  state_ = ClientState::Joining;
  pendingJoin_ = op;
  joinStarted_ = clock_();
  lobbyBeforeRedirect_ = inLobby_;
}

bool Client::CreateRoom(const std::string& name, const RoomOptions& options) {
  if (!Require(state_ == ClientState::Ready, "CreateRoom", "not connected and ready outside a room")) return false;
  StartJoin(Op::CreateRoom);
  // Kept beyond this call because a redirect sends the options again with the ticket.
  pendingOptions_ = options;
  Send(net::CreateRoom{.name = name, .options = options});
  return true;
}

bool Client::JoinRoom(const std::string& name) {
  if (!Require(state_ == ClientState::Ready, "JoinRoom", "not connected and ready outside a room")) return false;
  StartJoin(Op::JoinRoom);
  Send(net::JoinRoom{.name = name});
  return true;
}

bool Client::JoinRandomRoom(const Properties& expected, int maxPlayers) {
  if (!Require(state_ == ClientState::Ready, "JoinRandomRoom", "not connected and ready outside a room")) return false;
  StartJoin(Op::JoinRandom);
  Send(JoinRandom{.expected = expected, .maxPlayers = maxPlayers});
  return true;
}

bool Client::JoinRandomOrCreateRoom(const Properties& expected, int maxPlayers, const std::string& name,
                                    const RoomOptions& options) {
  if (!Require(state_ == ClientState::Ready, "JoinRandomOrCreateRoom", "not connected and ready outside a room"))
    return false;
  StartJoin(Op::JoinRandomOrCreate);
  pendingOptions_ = options;
  Send(JoinRandomOrCreate{.expected = expected, .maxPlayers = maxPlayers, .name = name, .options = options});
  return true;
}

bool Client::LeaveRoom() {
  if (!Require(InRoom(), "LeaveRoom", "not in a room")) return false;
  // The room's contents stay in place until LeftRoom arrives and On(LeftRoom&) clears them.
  state_ = ClientState::Leaving;
  Send(net::LeaveRoom{});
  return true;
}

// Drops the late answer to an abandoned join; true when `m` was that.
bool Client::AbandonedAnswer() {
  if (!abandonedJoin_ || abandonedAnswered_) return false;
  abandonedAnswered_ = true;
  return true;
}

void Client::On(JoinedRoom& m) {
  answersQueued_ = std::max(0, answersQueued_ - 1);
  if (AbandonedAnswer() || state_ != ClientState::Joining) return;
  ResetRoom();
  room_.name = m.name;
  room_.maxPlayers = m.maxPlayers;
  room_.open = m.open;
  room_.visible = m.visible;
  room_.cleanupOnLeave = m.cleanupOnLeave;
  room_.props = std::move(m.props);
  room_.master = m.master;
  room_.localNumber = m.you;
  room_.scene = m.scene;
  seat_ = std::move(m.seat);
  ForgetLostRoom();
  for (auto& p : m.players)
    room_.players[p.number] =
        Player{p.number, platform::ToValidUtf8(p.nickname), std::move(p.props), p.number == m.you};
  state_ = ClientState::InRoom;
  inLobby_ = false;
  roomList_.clear();
  // Objects and buffered calls follow as ordinary events, after the join and the scene load.
  for (auto it = m.buffered.rbegin(); it != m.buffered.rend(); ++it) inbox_.push_front(CallIn{.call = std::move(*it)});
  for (auto it = m.objects.rbegin(); it != m.objects.rend(); ++it)
    inbox_.push_front(ObjectCreated{.object = std::move(*it)});
  const bool created = m.created || pendingJoin_ == Op::CreateRoom;
  log::Info("net: joined room ", room_.name, " as participant ", m.you);
  if (created) Emit([](ClientListener& l) { l.OnCreatedRoom(); });
  Emit([](ClientListener& l) { l.OnJoinedRoom(); });
  if (InRoom() && settings_.autoSyncScene && !room_.scene.empty()) {
    const std::string scene = room_.scene;
    Emit([&](ClientListener& l) { l.OnLoadScene(scene); });
  }
}

void Client::On(JoinFailed& m) {
  // Held at zero because On(Redirect&) also calls this directly with a failure that was never
  // queued or counted.
  answersQueued_ = std::max(0, answersQueued_ - 1);
  if (AbandonedAnswer() || state_ != ClientState::Joining) return;
  JoinFailedHere(m.op, m.code, m.message);
}

void Client::JoinFailedHere(Op op, ErrorCode code, const std::string& message) {
  // Set before the callbacks, so that a listener can start another join from inside them.
  state_ = ClientState::Ready;
  // Refused on the node a redirect led to: this node's lobby serves as well as the first one's.
  if (lobbyBeforeRedirect_ && !inLobby_) Send(net::JoinLobby{});
  const bool creating = op == Op::CreateRoom || op == Op::JoinRandomOrCreate;
  log::Info("net: ", creating ? "create room" : "join room", " refused: ", message);
  switch (op) {
    case Op::CreateRoom:
    case Op::JoinRandomOrCreate: Emit([&](ClientListener& l) { l.OnCreateRoomFailed(code, message); }); break;
    case Op::JoinRandom: Emit([&](ClientListener& l) { l.OnJoinRandomFailed(code, message); }); break;
    default: Emit([&](ClientListener& l) { l.OnJoinRoomFailed(code, message); }); break;
  }
}

// The room is on another node of the cluster: the connection moves there and
// the join goes on, which the game sees only as the join's outcome.
void Client::On(Redirect& m) {
  if (state_ != ClientState::Joining || redirecting_) return;
  std::unique_ptr<ClientTransport> next = factory_ ? factory_(m.address) : nullptr;
  if (!next) {
    log::Warn("net: cannot reach the room's server at ", m.address);
    JoinFailed failed{.op = m.op, .code = ErrorCode::NotReady, .message = "room's server unreachable"};
    On(failed);
    return;
  }
  log::Info("net: the room is on the service's server at ", m.address);
  transport_->Disconnect();
  transport_->Flush();
  transport_ = std::move(next);
  returnAddress_ = address_;
  address_ = m.address;
  redirecting_ = true;
  redirectTicket_ = std::move(m.ticket);
  inLobby_ = false;
  roomList_.clear();
  inbox_.clear();
  answersQueued_ = 0;
  joinStarted_ = clock_();  // the join starts over on the room's node
  connectStarted_ = clock_();
  samples_.clear();
  bestRtt_ = 1e9;
  rtt_ = -1;
}

// The room's node did not answer (it may have just died): back to the node
// that sent us, where the join fails and the game may try again.
void Client::ReturnFromRedirect(const std::string& reason) {
  log::Warn("net: ", reason, " at ", address_, "; back to ", returnAddress_);
  if (transport_) transport_->Disconnect();
  std::unique_ptr<ClientTransport> back = factory_ ? factory_(returnAddress_) : nullptr;
  if (!back) {
    transport_.reset();
    return Closed(DisconnectCause::ConnectFailed, reason);
  }
  transport_ = std::move(back);
  address_ = returnAddress_;
  redirecting_ = false;
  redirectTicket_.clear();
  returning_ = true;
  returnReason_ = reason;
  connectStarted_ = clock_();
  joinStarted_ = clock_();
  inbox_.clear();
  answersQueued_ = 0;
  samples_.clear();
  bestRtt_ = 1e9;
  rtt_ = -1;
}

void Client::On(LeftRoom& m) {
  if (abandonedJoin_ && state_ != ClientState::InRoom && state_ != ClientState::Leaving) {
    abandonedJoin_ = false;  // the late join, left again
    return;
  }
  if (state_ != ClientState::InRoom && state_ != ClientState::Leaving) return;
  ResetRoom();
  localCalls_.clear();
  state_ = ClientState::Ready;
  leaveMessage_ = platform::ToValidUtf8(m.message);
  if (m.reason == LeaveReason::Kicked)
    log::Info("net: removed from the room", leaveMessage_.empty() ? "" : ": ", leaveMessage_);
  const LeaveReason reason = m.reason;
  Emit([&](ClientListener& l) { l.OnLeftRoom(reason); });
  if (state_ == ClientState::Ready) Emit([](ClientListener& l) { l.OnConnectedToMaster(); });
}

bool Client::SetRoomOpen(bool open) {
  if (!Require(IsMasterClient(), "SetRoomOpen", "only the master client closes the room")) return false;
  // -1 marks the flag this call does not touch. room_.open itself changes only when
  // RoomFlagsChanged comes back.
  Send(SetRoomFlags{.open = static_cast<std::int8_t>(open ? 1 : 0), .visible = -1});
  return true;
}

bool Client::SetRoomVisible(bool visible) {
  if (!Require(IsMasterClient(), "SetRoomVisible", "only the master client hides the room")) return false;
  Send(SetRoomFlags{.open = -1, .visible = static_cast<std::int8_t>(visible ? 1 : 0)});
  return true;
}

bool Client::Kick(int number, const std::string& reason) {
  if (!Require(IsMasterClient() || IsHost(), "Kick", "only the host or the master client kicks")) return false;
  if (!Require(number != LocalNumber() && FindPlayer(number), "Kick", "no such other participant")) return false;
  room_.kickedHere.push_back(number);
  Send(net::Kick{.number = number, .reason = reason});
  return true;
}

void Client::On(RoomFlagsChanged& m) {
  if (!InRoom()) return;
  room_.open = m.open;
  room_.visible = m.visible;
  Emit([&](ClientListener& l) { l.OnRoomFlagsChanged(m.open, m.visible); });
}

// ---- participants ----

const Player* Client::FindPlayer(int number) const {
  auto it = room_.players.find(number);
  return it == room_.players.end() ? nullptr : &it->second;
}

std::vector<const Player*> Client::Players() const {
  std::vector<const Player*> out;
  for (const auto& [n, p] : room_.players) out.push_back(&p);
  return out;
}

void Client::On(PlayerEntered& m) {
  if (!InRoom()) return;
  Player& p = room_.players[m.player.number];
  p = Player{m.player.number, platform::ToValidUtf8(m.player.nickname), std::move(m.player.props), false};
  const Player copy = p;
  Emit([&](ClientListener& l) { l.OnPlayerEntered(copy); });
}

void Client::On(PlayerLeft& m) {
  if (!InRoom()) return;
  auto it = room_.players.find(m.number);
  if (it == room_.players.end()) return;
  const Player copy = it->second;
  // The participant's objects are not touched here. With the owner gone from the list, IsMine()
  // counts those that remain as the master's.
  room_.players.erase(it);
  Emit([&](ClientListener& l) { l.OnPlayerLeft(copy); });
}

void Client::On(MasterChanged& m) {
  if (!InRoom()) return;
  // Stored even when the number is not in the player list; only the callback needs a known player.
  room_.master = m.number;
  if (const Player* p = FindPlayer(m.number)) {
    const Player copy = *p;
    Emit([&](ClientListener& l) { l.OnMasterClientSwitched(copy); });
  }
}

// ---- properties ----

static void Apply(Properties& target, const Properties& changes) {
  for (const auto& [k, v] : changes) {
    if (std::holds_alternative<std::monostate>(v)) target.erase(k);
    else target[k] = v;
  }
}

bool Client::SetRoomProperties(const Properties& changes) {
  if (!Require(InRoom(), "SetRoomProperties", "not in a room")) return false;
  // The local copy is not changed yet. Reads return the old values until On(RoomPropsChanged&)
  // applies the change.
  Send(SetRoomProps{.props = changes});
  return true;
}

bool Client::SetPlayerProperties(int number, const Properties& changes) {
  if (!Require(InRoom(), "SetPlayerProperties", "not in a room")) return false;
  if (!Require(number == LocalNumber() || IsMasterClient(), "SetPlayerProperties",
               "only the participant or the master client writes these"))
    return false;
  Send(SetPlayerProps{.number = number, .props = changes});
  return true;
}

void Client::On(RoomPropsChanged& m) {
  if (!InRoom()) return;
  Apply(room_.props, m.changed);
  Emit([&](ClientListener& l) { l.OnRoomPropertiesChanged(m.changed); });
}

void Client::On(PlayerPropsChanged& m) {
  if (!InRoom()) return;
  auto it = room_.players.find(m.number);
  if (it == room_.players.end()) return;
  Apply(it->second.props, m.changed);
  const Player copy = it->second;
  Emit([&](ClientListener& l) { l.OnPlayerPropertiesChanged(copy, m.changed); });
}

// ---- objects ----

std::uint32_t Client::CreateObject(const std::string& blueprint, Vec3 position, float rotation, std::uint8_t group,
                                   const Values& data) {
  if (!Require(InRoom(), "CreateObject", "not in a room")) return 0;
  return Create(blueprint, position, rotation, group, data, false);
}

std::uint32_t Client::CreateRoomObject(const std::string& blueprint, Vec3 position, float rotation, std::uint8_t group,
                                       const Values& data) {
  if (!Require(IsMasterClient(), "CreateRoomObject", "only the master client creates room objects")) return 0;
  return Create(blueprint, position, rotation, group, data, true);
}

std::uint32_t Client::Create(const std::string& blueprint, Vec3 position, float rotation, std::uint8_t group,
                             const Values& data, bool roomObject) {
  // The creator's number is part of the id, so it has to fit. Callers get 0 as the sign of
  // failure.
  if (!Require(room_.localNumber <= kMaxObjectCreatorNumber, "CreateObject",
               "participant number too high for object ids"))
    return 0;
  std::uint32_t id = 0;
  do {
    // Counts up within kObjectSeqBits bits and skips 0. With 3 bits it would run 1 to 7 and then 1
    // again. After such a wrap the loop passes over ids that are still in use.
    objectSeq_ = (objectSeq_ + 1) & ((1u << kObjectSeqBits) - 1);
    if (objectSeq_ == 0) objectSeq_ = 1;
    id = ObjectIdFor(room_.localNumber, objectSeq_);
  } while (objects_.count(id));
  // Known here at once, so the creator can call, stream and destroy it
  // before the server's confirmation comes back.
  NetworkObject& o = objects_[id];
  o.info = ObjectInfo{.id = id,
                      .owner = roomObject ? 0 : room_.localNumber,
                      .creator = room_.localNumber,
                      .blueprint = blueprint,
                      .position = position,
                      .rotation = rotation,
                      .group = group,
                      .data = data};
  // The order here must match the order of sending, because On(Error&) takes the front entry as
  // the refused one.
  unconfirmed_.push_back(id);
  Send(net::CreateObject{.blueprint = blueprint,
                         .position = position,
                         .rotation = rotation,
                         .group = group,
                         .data = data,
                         .roomObject = roomObject,
                         .id = id});
  return id;
}

bool Client::DestroyObject(std::uint32_t id) {
  if (!Require(InRoom() && objects_.count(id), "DestroyObject", "no such object")) return false;
  if (!Require(IsMine(id), "DestroyObject", "only the owner destroys an object")) return false;
  // The object stays usable here until ObjectDestroyed arrives and On(ObjectDestroyed&) removes
  // it.
  Send(net::DestroyObject{.id = id});
  return true;
}

const NetworkObject* Client::FindObject(std::uint32_t id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : &it->second;
}

bool Client::IsMine(std::uint32_t id) const {
  const NetworkObject* o = FindObject(id);
  if (!o || !InRoom()) return false;
  // An owner who is present controls the object. Owner 0, used for room objects, and an owner who
  // has left both pass control to the master. With master 1, an object of participant 3 is 3's
  // until 3 leaves, then 1's.
  const std::int32_t controller = o->info.owner != 0 && FindPlayer(o->info.owner) ? o->info.owner : room_.master;
  return controller == room_.localNumber;
}

void Client::On(ObjectCreated& m) {
  if (!InRoom()) return;
  // The confirmation of our own creation comes through here as well. It overwrites the entry made
  // by Create(), and only now is OnObjectCreated() called for it.
  std::erase(unconfirmed_, m.object.id);
  NetworkObject& o = objects_[m.object.id];
  o.info = std::move(m.object);
  const NetworkObject copy = o;
  Emit([&](ClientListener& l) { l.OnObjectCreated(copy); });
}

void Client::On(ObjectDestroyed& m) {
  auto it = objects_.find(m.id);
  // Ids already removed are ignored, such as those of a refused creation or of a room that has
  // been left.
  if (it == objects_.end()) return;
  const NetworkObject copy = it->second;
  objects_.erase(it);
  writers_.erase(m.id);
  Emit([&](ClientListener& l) { l.OnObjectDestroyed(copy); });
}

// ---- remote calls ----

bool Client::Call(std::uint32_t objectId, const std::string& method, Target target, const Values& args) {
  if (!Require(InRoom() && objects_.count(objectId), "Call", "no such object in the room")) return false;
  Send(CallOut{.objectId = objectId, .method = method, .target = target, .args = args});
  const bool local =
      target == Target::All || target == Target::AllBuffered || (target == Target::MasterClient && IsMasterClient());
  // The caller's own copy is not run inside Call() but queued for the next Service(), so a method
  // never re-enters its caller. Its time stamp is on the server's clock.
  if (local) localCalls_.push_back({objectId, room_.localNumber, method, args, NetworkTime()});
  return true;
}

void Client::On(CallIn& m) {
  // Calls that arrive after their object was destroyed are dropped without a word.
  if (!InRoom() || !objects_.count(m.call.objectId)) return;
  RemoteCall rc{m.call.objectId, m.call.sender, std::move(m.call.method), std::move(m.call.args), m.call.sentTime};
  Emit([&](ClientListener& l) { l.OnRemoteCall(rc); });
}

// ---- streams ----

void Client::SetStreamWriter(std::uint32_t objectId, std::function<void(StreamWriter&)> writer) {
  // Replaces an earlier writer for the same object. It may be set as soon as CreateObject() has
  // returned the id.
  writers_[objectId] = std::move(writer);
}

void Client::SendStreams(double now) {
  if (writers_.empty() || settings_.streamRate <= 0) return;
  if (now < nextStream_) return;
  const double interval = 1.0 / settings_.streamRate;
  // Keeps an even beat unless a whole interval was missed. At 10 per second with a frame due at
  // 5.0, running at 5.03 sets the next to 5.1, while running at 5.25 sets it to 5.35 instead of
  // sending a burst to catch up.
  nextStream_ = now - nextStream_ > interval ? now + interval : nextStream_ + interval;
  // Alone in the room nobody would receive the records: none are written.
  if (room_.PlayerCount() < 2) return;
  // One frame carries the records of all objects controlled here: the tag byte, then for each
  // object its id, the record's length and its bytes.
  Bytes frame{kStreamUp};
  StreamWriter w;
  for (auto& [id, writer] : writers_) {
    if (!IsMine(id)) continue;
    w.Clear();
    writer(w);
    // A writer that writes nothing leaves its object out of this frame.
    if (w.Data().empty()) continue;
    PutVarint(frame, id);
    PutVarint(frame, static_cast<std::uint32_t>(w.Data().size()));
    frame.insert(frame.end(), w.Data().begin(), w.Data().end());
  }
  // Only the tag byte is there, so no object had anything to send.
  if (frame.size() <= 1) return;
  counters_.streamFramesOut++;
  counters_.streamBytesOut += frame.size();
  // Goes straight to the transport, because the frame is already in wire form and is counted as
  // stream traffic. A lost frame is not repeated.
  transport_->Send(Channel::Unreliable, frame);
}

void Client::HandleStreamFrame(std::span<const std::uint8_t> frame) {
  if (!ParseStreamDown(frame, groups_)) {
    log::Warn("net: dropped a malformed stream frame");
    return;
  }
  for (const auto& g : groups_) {
    for (const auto& r : g.records) {
      auto it = objects_.find(r.objectId);
      // Frames do not wait in inbox_, so a record can overtake the message that creates its
      // object; it is skipped. Records of objects controlled here are skipped too, as the local
      // state leads.
      if (it == objects_.end() || IsMine(r.objectId)) continue;
      const NetworkObject& obj = it->second;
      counters_.recordsIn++;
      Emit([&](ClientListener& l) {
        // Each listener gets its own reader and so starts at the beginning of the record, however
        // much the one before it has read.
        StreamReader reader(r.data);
        l.OnStreamRecord(obj, reader, g.serverTime);
      });
    }
  }
}

// ---- scenes ----

bool Client::LoadScene(const std::string& scene) {
  if (!Require(IsMasterClient(), "LoadScene", "only the master client loads the room's scene")) return false;
  // Nothing is loaded here; the scene changes when On(SceneLoad&) receives the server's message.
  Send(net::LoadScene{.name = scene});
  return true;
}

void Client::On(SceneLoad& m) {
  if (!InRoom()) return;
  // Recorded even when autoSyncScene is off, so room_ still names the current scene while the game
  // loads it by itself.
  room_.scene = m.name;
  if (settings_.autoSyncScene) Emit([&](ClientListener& l) { l.OnLoadScene(m.name); });
}

}  // namespace net
