#include "net/Server.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "net/ChatHub.h"
#include "net/ClusterLink.h"
#include "net/CoalescingWindow.h"
#include "net/HandshakeClock.h"
#include "net/Protocol.h"
#include "net/Quotas.h"
#include "net/RoomBudget.h"
#include "net/RoomQuota.h"
#include "net/SeatKeeper.h"
#include "net/StreamFrame.h"
#include "net/StreamQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace net {
namespace log = platform::log;

namespace {

struct Refusal {
  ErrorCode code;
  std::string message;
};

// How far a receiver is in its room's stream queue.
struct StreamMark {
  std::uint64_t sent = 0;  // the last record it was sent (StreamQueue::Last)
  double since = -1;       // when the oldest record it has not been sent arrived; < 0: none waits
};

struct Member {
  std::int32_t number = 0;
  PeerId peer = 0;
  std::string nickname;
  Properties props;
  std::size_t bytes = 0;  // share of the room's content
  StreamMark stream;
  std::string seat;  // the token of its return after a lost connection (SeatKeeper)
};

struct Room {
  explicit Room(ContentLedger& ledger) : content(ledger) {}
  RoomContent content;
  std::vector<std::string> masterOnly;  // room keys only the master client writes
  double masterChanged = -1e9;          // when the master client last changed hands
  // The client (and its address) that left the room empty: it keeps the room alive.
  PeerId holder = 0;
  std::string holderAddress;
  std::string creatorAddress;  // charged with the room while it lives (RoomQuota)
  std::string name, version;
  std::uint64_t created = 0;
  std::int32_t maxPlayers = 0;
  bool open = true, visible = true, cleanupOnLeave = true;
  double emptyTtl = 0, emptySince = -1;
  // Left by everyone but with a lost member's place kept: the room (and its
  // referee's match) waits for the return up to then. < 0: not waiting.
  double seatsKeptUntil = -1;
  std::vector<std::string> listed;
  Properties props;
  std::vector<Member> members;  // ascending number
  std::int32_t nextNumber = 1, master = 0;
  // The service's own participant that referees the match: the room's master
  // client from its first entrant on. It is in no member list and counts in
  // no size; `refereeNumber` is reserved before it arrives.
  std::int32_t refereeNumber = 0;
  PeerId refereePeer = 0;
  bool refereeIn = false, refereeWanted = false;
  StreamMark refereeStream;
  std::map<std::uint32_t, ObjectInfo> objects;
  std::vector<CallInfo> buffered;
  std::string scene;
  StreamQueue streams;           // records waiting for the next stream flush
  std::set<std::string> kicked;  // user ids the master client removed: they do not come back

  Member* Find(std::int32_t number) {
    for (auto& m : members)
      if (m.number == number) return &m;
    return nullptr;
  }
  // The participant that drives an object: its owner while present, else the master client.
  std::int32_t Controller(const ObjectInfo& o) { return o.owner != 0 && Find(o.owner) ? o.owner : master; }
  bool MasterOnly(const std::string& key) const {
    for (const auto& k : masterOnly) {
      if (!k.empty() && k.back() == '*' ? key.compare(0, k.size() - 1, k, 0, k.size() - 1) == 0 : key == k) return true;
    }
    return false;
  }
  // A newcomer's participant number: the next of the room's sequence, so a
  // newcomer has the highest number. Once the sequence has used up what an
  // object id holds, numbers nobody in the room uses (in people or in objects
  // left behind) are taken again: the one after the highest in use, else the
  // lowest free one. 0 when none is free.
  std::int32_t NextNumber() {
    if (nextNumber <= kMaxObjectCreatorNumber) return nextNumber++;
    std::vector<bool> used(members.size() + objects.size() + 2, false);
    std::int32_t highest = 0;
    auto mark = [&](std::int32_t n) {
      highest = std::max(highest, n);
      if (n > 0 && static_cast<std::size_t>(n) < used.size()) used[static_cast<std::size_t>(n)] = true;
    };
    for (const auto& m : members) mark(m.number);
    mark(refereeNumber);
    for (const auto& [id, o] : objects) {
      mark(o.owner);
      mark(o.creator);
    }
    if (highest < kMaxObjectCreatorNumber) return highest + 1;
    for (std::size_t n = 1; n < used.size(); ++n)
      if (!used[n]) return static_cast<std::int32_t>(n);
    return 0;
  }
  // The host of a custom game (start, kick): its longest-standing member.
  std::int32_t Host() const { return members.empty() ? 0 : members.front().number; }
  // The connection of a participant, the referee included; 0 when absent.
  PeerId PeerOf(std::int32_t number) {
    if (refereeIn && number == refereeNumber) return refereePeer;
    const Member* m = Find(number);
    return m ? m->peer : 0;
  }
};

// Set once, by Hello or ChatHello. A connection serves either rooms or chat and cannot switch,
// because a second hello is refused.
enum class PeerKind { Unknown, Game, Chat };

struct Peer {
  PeerId id = 0;
  PeerKind kind = PeerKind::Unknown;
  std::string nickname, version, userId, address;
  bool inLobby = false;
  Room* room = nullptr;
  std::int32_t number = 0;
  bool referee = false;  // the service's own in-process connection
  TokenBucket messages, streams, joins;
  AbuseScore abuse;
  std::uint64_t clusterAsk = 0;  // the join waiting for the cluster's answer (0: none)
};

// The reason given for names and chat lines that are not text: every client
// shows them, writes them into reports and stores them, so they must be
// well-formed UTF-8.
std::string NotTextReason(const char* what) { return std::string(what) + " is not valid UTF-8 text"; }

// Gives the element count of a value that has size() and 0 for one that has not, so a plain number
// passes the array limit in ValueOk.
std::size_t ArraySize(const Value& v) {
  return std::visit(
      [](const auto& x) -> std::size_t {
        if constexpr (requires { x.size(); }) return x.size();
        else return 0;
      },
      v);
}

}  // namespace

class Server::Impl {
 public:
  Impl(ServerTransport& t, ServerConfig c, std::function<double()> clock)
      : transport_(t),
        config_(std::move(c)),
        clock_(std::move(clock)),
        start_(clock_()),
        ledger_(config_.limits.maxRoomBytes, config_.limits.maxServerBytes),
        quota_(RoomQuotaBounds{.maxRoomsPerAddress = config_.limits.maxRoomsPerAddress,
                               .perAddressRate = config_.limits.roomsPerAddressPerSecond,
                               .perAddressBurst = config_.limits.roomBurstPerAddress,
                               .serverRate = config_.limits.roomsPerSecond,
                               .serverBurst = config_.limits.roomBurst}),
        handshakes_(config_.limits.handshakeTimeout),
        chat_(
            ChatBounds{.history = config_.limits.chatHistory,
                       .historyBytes = config_.limits.chatHistoryBytes,
                       .queueBytes = config_.limits.chatQueueBytes,
                       .memoryBytes = config_.limits.chatMemoryBytes},
            [this](PeerId p, const Bytes& b) { SendBytes(p, b); },
            [this](PeerId p) { return transport_.QueuedBytes(p); },
            [this](PeerId p, const std::string& why) { cutOff_.emplace_back(p, why); }) {
    ledger_.reclaim = [this](const RoomContent* growing) { return EvictEmptyRoom(growing); };
    decodeLimits_.maxString = std::max(config_.limits.maxString, config_.limits.maxName);
    decodeLimits_.maxArray = std::max<std::size_t>(config_.limits.maxArray * 2, 4096);
    decodeLimits_.maxDepth = 6;
  }

  // The network time starts far from zero, so a clock based at 0.0 (a match
  // whose start time was reset) reads long past the end of any match.
  double Now() const { return kNetworkTimeBase + (clock_() - start_); }

  void Step(int waitMs) {
    const double start = clock_();
    TransportEvent ev;
    if (cluster_ && cluster_->Answering()) waitMs = 0;  // a client waits for the directory's answer
    // What has arrived is handled first; only a step that found nothing waits,
    // and the time it waits is the loop's idle time (see LoadMeter).
    bool any = false;
    while (transport_.Poll(ev, 0)) {
      any = true;
      Handle(ev);
    }
    double waited = 0;
    if (!any && waitMs > 0) {
      const double before = clock_();
      const bool got = transport_.Poll(ev, waitMs);
      waited = clock_() - before;
      if (got) {
        Handle(ev);
        while (transport_.Poll(ev, 0)) Handle(ev);
      }
    }
    DropSilent();
    if (Now() - lastChatRefresh_ >= kChatRefreshInterval) {
      lastChatRefresh_ = Now();
      chat_.Refresh();
    }
    ExpireEmptyRooms();
    if (cluster_ && cluster_->Poll(peers_.size(), rooms_.size(), lobbyCount_ > 0)) listDirty_ = true;
    SendRoomListIfDue();
    window_ = CoalescingWindowFor(load_.Load(), config_.coalescing);
    SendStreamsWithOtherOutput();
    if (Now() - lastStreamFlush_ >= config_.streamFlushInterval) {
      lastStreamFlush_ = Now();
      FlushStreams();
    }
    spoke_.clear();
    transport_.Flush();
    const double end = clock_();
    if (lastStepEnd_ > -1e300) {
      load_.Add(end - start - waited, end - lastStepEnd_);
      stepPeriod_.Add(end - lastStepEnd_);
    }
    lastStepEnd_ = end;
  }

  void Handle(TransportEvent& ev) {
    switch (ev.kind) {
      case TransportEvent::Kind::Connected: OnConnected(ev.peer); break;
      case TransportEvent::Kind::Disconnected: OnDisconnected(ev.peer); break;
      case TransportEvent::Kind::Received:
        packetWaited_ = ev.waited;
        HandlePacket(ev.peer, ev.channel, ev.data);
        packetWaited_ = 0;
        break;
      case TransportEvent::Kind::None: break;
    }
    DropCutOff();
  }

  // Takes a packet through peer lookup, rate, size and decoding in that order, so one that comes
  // too often or is too large is turned away before anything parses it.
  void HandlePacket(PeerId id, Channel channel, std::span<const std::uint8_t> data) {
    auto it = peers_.find(id);
    // A peer dropped by an earlier refusal is no longer in the table, so whatever is still
    // delivered for it is ignored.
    if (it == peers_.end()) return;
    Peer& peer = it->second;
    const double now = Now();
    stats_.bytesIn += data.size();
    // The first byte, not the channel, tells a stream frame from a message.
    if (!data.empty() && data[0] == kStreamUp) {
      ++stats_.streamFrames;
      // Excess frames are dropped without an answer and without adding to the abuse score, unlike
      // the excess messages further down.
      if (!peer.streams.Take(now, config_.limits.streamsPerSecond, config_.limits.streamBurst)) return;
      if (data.size() > config_.limits.maxStreamPacket) return Violation(peer, "oversized stream frame");
      RelayStream(peer, data);
      return;
    }
    ++stats_.messages;
    // With 10 messages a second and a burst of 20, a full bucket passes 20 at once and then about
    // one more every 0.1 seconds.
    if (!peer.messages.Take(now, config_.limits.messagesPerSecond, config_.limits.messageBurst)) {
      SendError(peer, Op::None, ErrorCode::RateLimited, "too many messages");
      return Violation(peer, "rate limit");
    }
    if (data.size() > config_.limits.maxReliablePacket) {
      SendError(peer, Op::None, ErrorCode::BadMessage, "message too large");
      return Violation(peer, "oversized message");
    }
    (void)channel;
    ClientMessage msg;
    try {
      // Decoding finishes or throws before a handler runs, so a malformed message changes no room.
      msg = DecodeClientMessage(data, decodeLimits_);
    } catch (const DecodeError& e) {
      SendError(peer, Op::None, ErrorCode::BadMessage, e.what());
      return Violation(peer, e.what());
    }
    // Overload resolution picks the handler by message type, so a new client message needs its own
    // Dispatch to compile. The handler may have erased the peer, and nothing after this may touch
    // it.
    std::visit([&](auto& m) { Dispatch(peer, m); }, msg);
  }

  void DisconnectAll() {
    // The ids are copied first because DropPeer erases from the map being walked.
    std::vector<PeerId> ids;
    for (auto& [id, p] : peers_) ids.push_back(id);
    for (PeerId id : ids) DropPeer(id, true);
    transport_.Flush();
  }

  ServerStats Stats() const {
    ServerStats s = stats_;
    s.peers = peers_.size();
    s.rooms = rooms_.size();
    for (const auto& [name, r] : rooms_) s.playing += r->members.size();
    s.roomBytes = ledger_.Total();
    s.chatChannels = chat_.Channels();
    s.chatBytes = chat_.HistoryBytes();
    s.chatQueuedBytes = chat_.QueuedBytes();
    s.wire = transport_.Wire();
    s.guards = transport_.Guards();
    s.load = load_.Load();
    s.streamWindow = window_;
    return s;
  }

 private:
  // ---- sending ----
  void SendBytes(PeerId p, std::span<const std::uint8_t> b, Channel channel = Channel::Reliable) {
    stats_.bytesOut += b.size();
    transport_.Send(p, channel, b);
    if (window_ > 0) spoke_.push_back(p);
  }
  template <class M>
  void Send(const Peer& p, const M& m, Channel channel = Channel::Reliable) {
    SendBytes(p.id, Encode(m), channel);
  }
  template <class M>
  void Broadcast(Room& room, const M& m, std::int32_t except = -1) {
    const Bytes b = Encode(m);
    for (auto& mem : room.members)
      if (mem.number != except) SendBytes(mem.peer, b);
    if (room.refereeIn && room.refereeNumber != except) SendBytes(room.refereePeer, b);
  }
  void SendError(Peer& p, Op op, ErrorCode code, std::string message) {
    ++stats_.refusals;
    Send(p, Error{.op = op, .code = code, .message = std::move(message)});
  }
  void Violation(Peer& p, const std::string& what) {
    ++stats_.refusals;
    if (p.abuse.Add(Now(), config_.limits.violationDecay, config_.limits.maxViolations)) {
      log::Warn("net: disconnecting ", transport_.Describe(p.id), " after repeated bad input (", what, ")");
      ++stats_.disconnectsForAbuse;
      DropPeer(p.id, true);
    }
  }
  // Refuses `op` with an error and counts a violation for input that a correct client never sends.
  void Refuse(Peer& p, Op op, ErrorCode code, std::string message, bool violation = true) {
    SendError(p, op, code, message);
    if (violation) Violation(p, message);
  }
  // Refuses an operation that needs the master client's rights (or an
  // owner's, which pass to the master client). Shortly after the master client
  // changed hands an honest client may still act on the old state, so the
  // refusal is not held against it then.
  void RefuseRights(Peer& p, const Room& r, Op op, std::string message) {
    Refuse(p, op, ErrorCode::NotAllowed, std::move(message),
           Now() - r.masterChanged > config_.limits.masterChangeGrace);
  }

  // ---- connection ----
  void OnConnected(PeerId id) {
    Peer p;
    p.id = id;
    p.address = transport_.Address(id);
    p.messages.Fill(Now(), config_.limits.messageBurst);
    p.streams.Fill(Now(), config_.limits.streamBurst);
    p.joins.Fill(Now(), config_.limits.joinBurst);
    peers_[id] = std::move(p);
    handshakes_.Started(id, Now());
  }
  // Closes the connections that did not say hello in time.
  void DropSilent() {
    for (PeerId id : handshakes_.Expired(Now())) {
      auto it = peers_.find(id);
      if (it == peers_.end() || it->second.kind != PeerKind::Unknown) continue;
      log::Info("net: closing ", transport_.Describe(id), ": no hello within ", config_.limits.handshakeTimeout, " s");
      ++stats_.handshakesTimedOut;
      DropPeer(id, true);
    }
  }
  // Closes the chat connections the chat cut off (too slow a reader).
  void DropCutOff() {
    for (const auto& [id, why] : cutOff_) {
      if (!peers_.count(id)) continue;
      log::Warn("net: cutting off ", transport_.Describe(id), ": ", why);
      ++stats_.chatCutOff;
      DropPeer(id, false);
      transport_.DisconnectNow(id);
    }
    cutOff_.clear();
  }
  // A connection lost (not closed by the service): a member's place is kept for its return.
  void OnDisconnected(PeerId id) {
    if (peers_.count(id)) DropPeer(id, false, true);
  }
  void DropPeer(PeerId id, bool disconnect, bool keepSeat = false) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    if (it->second.room) LeaveRoomInternal(it->second, LeaveReason::Disconnected, false, {}, keepSeat);
    chat_.RemovePeer(id);
    if (cluster_) cluster_->Left(id);
    handshakes_.Ended(id);
    if (it->second.inLobby) lobbyCount_--;
    peers_.erase(it);
    if (disconnect) transport_.Disconnect(id);
  }

  // Length is counted in bytes, so a name with multi-byte characters reaches the limit with fewer
  // of them.
  bool NameOk(const std::string& s, bool allowEmpty = false) const {
    return s.size() <= config_.limits.maxName && (allowEmpty || !s.empty());
  }
  // A string is bounded by its bytes, a list of strings by its count and by the bytes of each
  // entry, and other values by their element count.
  bool ValueOk(const Value& v) const {
    if (auto s = std::get_if<std::string>(&v)) return s->size() <= config_.limits.maxString;
    if (auto a = std::get_if<std::vector<std::string>>(&v)) {
      if (a->size() > config_.limits.maxArray) return false;
      for (const auto& s : *a)
        if (s.size() > config_.limits.maxString) return false;
      return true;
    }
    return ArraySize(v) <= config_.limits.maxArray;
  }
  // Judges one write by itself and reports the first problem. How large the resulting set becomes
  // is left to ApplyProps and the content budget.
  std::optional<std::string> PropsProblem(const Properties& props) const {
    if (props.size() > config_.limits.maxPropsPerWrite) return "too many properties in one write";
    for (const auto& [k, v] : props) {
      if (k.empty() || k.size() > config_.limits.maxKey) return "bad property key";
      if (!ValueOk(v)) return "property value too large: " + k;
    }
    return std::nullopt;
  }
  std::optional<std::string> ValuesProblem(const Values& values) const {
    if (values.size() > config_.limits.maxArgs) return "too many values";
    for (const auto& v : values)
      if (!ValueOk(v)) return "value too large";
    return std::nullopt;
  }
  // Applies a write (null removes a key); false when the set would grow past its bound.
  bool ApplyProps(Properties& target, const Properties& changes) const {
    // The resulting size is worked out first and the writes follow only if it fits, so a refused
    // change leaves the set untouched. For keys a and b, a change that removes a and adds c gives
    // 2 - 1 + 1 = 2. Removing a key that is not there counts for nothing.
    std::size_t size = target.size();
    for (const auto& [k, v] : changes) {
      const bool has = target.count(k) != 0, removes = std::holds_alternative<std::monostate>(v);
      if (!has && !removes) ++size;
      if (has && removes) --size;
    }
    if (size > config_.limits.maxPropsPerSet) return false;
    for (const auto& [k, v] : changes) {
      if (std::holds_alternative<std::monostate>(v)) target.erase(k);
      else target[k] = v;
    }
    return true;
  }

  // Applies a property write within the room's content budget (`share`: the
  // participant's part of it); the reason for refusing it otherwise.
  std::optional<std::string> WriteProps(Room& r, Properties& target, const Properties& changes, const char* tooMany,
                                        std::size_t* share = nullptr) {
    // Growth must be measured before ApplyProps runs, while the old values are still there to
    // subtract.
    const long long growth = PropsGrowth(target, changes);
    std::string why;
    // Extra bytes are reserved ahead of the write and handed back if the property count then
    // refuses it. A saving is released only once the write has gone through, so a refusal in
    // either place leaves the budget as it was.
    if (growth > 0 && !r.content.Grow(static_cast<std::size_t>(growth), &why)) return why;
    if (!ApplyProps(target, changes)) {
      r.content.Shrink(static_cast<std::size_t>(std::max(0LL, growth)));
      return tooMany;
    }
    if (growth < 0) r.content.Shrink(static_cast<std::size_t>(-growth));
    // A change of -12 on a share of 40 leaves 28. The floor at 0 keeps a negative result from
    // turning into a huge unsigned size.
    if (share) *share = static_cast<std::size_t>(std::max(0LL, static_cast<long long>(*share) + growth));
    return std::nullopt;
  }

  // Null means the refusal has been sent and the peer may be gone, so a caller can do nothing but
  // return.
  Peer* GamePeer(Peer& p, Op op) {
    if (p.kind != PeerKind::Game) {
      Refuse(p, op, ErrorCode::NotReady, "not connected to the room service");
      return nullptr;
    }
    return &p;
  }
  Room* InRoom(Peer& p, Op op) {
    if (!GamePeer(p, op)) return nullptr;
    if (!p.room) {
      // Not held against the peer, because a client that was kicked a moment ago may still have
      // requests under way.
      Refuse(p, op, ErrorCode::NotInRoom, "not in a room", false);
      return nullptr;
    }
    return p.room;
  }

  // ---- handlers ----
  void Dispatch(Peer& p, const Hello& m) {
    if (p.kind != PeerKind::Unknown) return Refuse(p, Op::Hello, ErrorCode::BadMessage, "already connected");
    if (!NameOk(m.nickname, true) || !NameOk(m.version) || !NameOk(m.region, true)) {
      SendError(p, Op::Hello, ErrorCode::BadMessage, "bad version, nickname or region");
      return DropPeer(p.id, true);
    }
    if (!platform::IsValidUtf8(m.nickname)) {
      SendError(p, Op::Hello, ErrorCode::BadMessage, NotTextReason("nickname"));
      return DropPeer(p.id, true);
    }
    if (!config_.region.empty() && !m.region.empty() && m.region != config_.region) {
      SendError(p, Op::Hello, ErrorCode::WrongRegion, "this server serves region " + config_.region);
      return DropPeer(p.id, true);
    }
    p.kind = PeerKind::Game;
    p.referee = transport_.InProcess(p.id);
    handshakes_.Ended(p.id);
    p.nickname = m.nickname;
    p.version = m.version;
    Send(p, Welcome{.region = config_.region, .serverTime = Now()});
  }
  // A room keeps the name its member joined with; the next room gets the new one.
  void Dispatch(Peer& p, const SetNickname& m) {
    if (!GamePeer(p, Op::SetNickname)) return;
    if (!NameOk(m.nickname, true)) return Refuse(p, Op::SetNickname, ErrorCode::BadMessage, "nickname too long");
    if (!platform::IsValidUtf8(m.nickname))
      return Refuse(p, Op::SetNickname, ErrorCode::BadMessage, NotTextReason("nickname"));
    p.nickname = m.nickname;
  }
  void Dispatch(Peer& p, const ChatHello& m) {
    if (p.kind != PeerKind::Unknown) return Refuse(p, Op::ChatHello, ErrorCode::BadMessage, "already connected");
    if (!NameOk(m.appId) || !NameOk(m.userId) || !NameOk(m.appVersion, true)) {
      SendError(p, Op::ChatHello, ErrorCode::BadMessage, "bad application id or user id");
      return DropPeer(p.id, true);
    }
    if (!platform::IsValidUtf8(m.userId)) {
      SendError(p, Op::ChatHello, ErrorCode::BadMessage, NotTextReason("user id"));
      return DropPeer(p.id, true);
    }
    p.kind = PeerKind::Chat;
    handshakes_.Ended(p.id);
    p.userId = m.userId;
    p.version = m.appId + "/" + m.appVersion;
    Send(p, ChatWelcome{});
  }
  // The clock probe's answer goes unreliably, as the probe comes: a lost one is
  // only a missing sample, and neither side then sends an acknowledgement.
  // The probe's stamp moves on by the time it waited here before this step
  // read it, so the client measures the network's round trip and not this
  // loop's pace.
  void Dispatch(Peer& p, const Ping& m) {
    Send(p, Pong{.clientTime = m.clientTime + packetWaited_, .serverTime = Now()}, Channel::Unreliable);
  }

  void Dispatch(Peer& p, const JoinLobby&) {
    if (!GamePeer(p, Op::JoinLobby)) return;
    if (p.room) return Refuse(p, Op::JoinLobby, ErrorCode::AlreadyInRoom, "leave the room first", false);
    // Counted only when the state changes, so a repeated JoinLobby gets a fresh list without
    // raising the count twice.
    if (!p.inLobby) lobbyCount_++;
    p.inLobby = true;
    Send(p, LobbyJoined{});
    Send(p, RoomList{.rooms = ListFor(p.version)});
  }
  void Dispatch(Peer& p, const LeaveLobby&) {
    if (!GamePeer(p, Op::LeaveLobby)) return;
    if (p.inLobby) lobbyCount_--;
    p.inLobby = false;
  }

  // The checks every create and join passes first; false after refusing.
  bool MayJoin(Peer& p, Op op) {
    if (!GamePeer(p, op)) return false;
    if (p.room) {
      JoinFail(p, op, ErrorCode::AlreadyInRoom, "already in a room");
      return false;
    }
    if (!p.joins.Take(Now(), config_.limits.joinsPerSecond, config_.limits.joinBurst)) {
      JoinFail(p, op, ErrorCode::RateLimited, "joining rooms too often, wait a moment");
      return false;
    }
    if (draining_ && !(cluster_ && cluster_->Available())) {
      JoinFail(p, op, ErrorCode::NotReady, kShuttingDown);
      return false;
    }
    return true;
  }

  // `placed`: the room was placed on this node already (a creation ticket).
  void Dispatch(Peer& p, const CreateRoom& m, bool placed = false) {
    if (!MayJoin(p, Op::CreateRoom)) return;
    if (cluster_ && !placed && CreateThroughCluster(p, m.name, m.options)) return;
    MakeHere(p, Op::CreateRoom, m.name, m.options);
  }
  void MakeHere(Peer& p, Op op, const std::string& name, const RoomOptions& options) {
    if (Room* r = MakeRoom(p, op, name, options)) EnterNew(p, *r, op);
  }

  // A new room for `p` with `name` (empty: a unique one), or null after refusing.
  Room* MakeRoom(Peer& p, Op op, const std::string& requested, const RoomOptions& o) {
    auto fail = [&](ErrorCode c, std::string msg) -> Room* {
      JoinFail(p, op, c, std::move(msg));
      return nullptr;
    };
    if (!NameOk(requested, true)) return fail(ErrorCode::InvalidOptions, "room name too long");
    if (!platform::IsValidUtf8(requested)) return fail(ErrorCode::InvalidOptions, NotTextReason("room name"));
    if (o.maxPlayers < 0 || o.maxPlayers > config_.limits.maxPlayersPerRoom)
      return fail(ErrorCode::InvalidOptions, "maximum players out of range");
    if (o.listed.size() > config_.limits.maxListedKeys) return fail(ErrorCode::InvalidOptions, "too many listed keys");
    for (const auto& k : o.listed)
      if (k.empty() || k.size() > config_.limits.maxKey) return fail(ErrorCode::InvalidOptions, "bad listed key");
    if (o.masterOnly.size() > config_.limits.maxPropsPerSet)
      return fail(ErrorCode::InvalidOptions, "too many master-only keys");
    for (const auto& k : o.masterOnly)
      if (k.empty() || k.size() > config_.limits.maxKey) return fail(ErrorCode::InvalidOptions, "bad master-only key");
    if (auto problem = PropsProblem(o.initial)) return fail(ErrorCode::InvalidOptions, *problem);
    const double ttl =
        o.emptyRoomTtl < 0 ? config_.defaultEmptyRoomTtl : std::min(o.emptyRoomTtl, config_.maxEmptyRoomTtl);
    if (ttl > 0 && !MayHoldEmptyRoom(p))
      return fail(ErrorCode::TooMany, "too many empty rooms kept alive from this client or address");
    std::string name = requested;
    if (name.empty()) {
      do name = "room-" + std::to_string(++roomSeq_);
      while (rooms_.count(name));
    } else if (rooms_.count(name)) {
      return fail(ErrorCode::NameTaken, "name taken");
    }
    if (auto why = quota_.Take(Now(), p.address)) return fail(ErrorCode::TooMany, *why);
    if (rooms_.size() >= config_.limits.maxRooms && !EvictEmptyRoom(nullptr))
      return fail(ErrorCode::TooMany, "server holds too many rooms");
    auto room = std::make_unique<Room>(ledger_);
    room->name = name;
    room->version = p.version;
    room->created = ++createdSeq_;
    room->maxPlayers = o.maxPlayers == 0 ? config_.limits.maxPlayersPerRoom : o.maxPlayers;
    room->open = o.open;
    room->visible = o.visible;
    room->cleanupOnLeave = o.cleanupOnLeave;
    room->emptyTtl = ttl;
    room->listed = o.listed;
    room->masterOnly = o.masterOnly;
    for (const auto& [k, v] : o.initial)
      if (!std::holds_alternative<std::monostate>(v)) room->props[k] = v;
    std::string why;
    if (!room->content.Grow(WireSize(room->props) + WireSize(room->name) + WireSize(room->scene), &why))
      return fail(ErrorCode::ServerFull, why);
    Room* r = room.get();
    r->creatorAddress = p.address;
    quota_.Created(r->creatorAddress);
    rooms_[name] = std::move(room);
    log::Debug("net: room ", name, " created by ", p.nickname);
    return r;
  }
  // Enters a room just made; a room that cannot take its creator goes again.
  void EnterNew(Peer& p, Room& r, Op op) {
    if (!Enter(p, r, op, true)) EraseRoom(r.name);
  }
  // The room's master client from now on is its referee, which the referee
  // host is asked for once the entrant that needed it is in.
  bool Unrefereed(const Room& r) const {
    return !config_.unrefereedPrefix.empty() && r.name.starts_with(config_.unrefereedPrefix);
  }
  void ReserveReferee(Room& r) {
    r.refereeNumber = r.NextNumber();
    if (r.refereeNumber == 0) return;
    r.master = r.refereeNumber;
    r.masterChanged = Now();
    r.refereeWanted = true;
  }
  void CallReferee(Room& r) {
    if (!r.refereeWanted || !referees_) return;
    r.refereeWanted = false;
    referees_->RoomNeedsReferee(r.name, r.version);
  }
  // What a newcomer to `r` (participant `you`) is told of the room.
  JoinedRoom RoomSnapshot(const Room& r, std::int32_t you, bool created) const {
    JoinedRoom j{.name = r.name,
                 .you = you,
                 .master = r.master,
                 .maxPlayers = r.maxPlayers,
                 .open = r.open,
                 .visible = r.visible,
                 .cleanupOnLeave = r.cleanupOnLeave,
                 .props = r.props,
                 .players = {},
                 .objects = {},
                 .buffered = r.buffered,
                 .scene = r.scene,
                 .created = created,
                 .seat = {}};
    for (const auto& m : r.members) j.players.push_back({m.number, m.nickname, m.props});
    for (const auto& [id, o] : r.objects) j.objects.push_back(o);
    return j;
  }
  // The referee takes its reserved place: it hears everything the members
  // hear, and nobody hears of it but as the master client.
  void EnterReferee(Peer& p, Room& r) {
    if (p.inLobby) lobbyCount_--;
    p.inLobby = false;
    p.room = &r;
    p.number = r.refereeNumber;
    r.refereePeer = p.id;
    r.refereeIn = true;
    r.refereeStream = {.sent = 0, .since = r.streams.Empty() ? -1 : Now()};
    Send(p, RoomSnapshot(r, p.number, false));
    log::Debug("net: room ", r.name, " has its referee as participant ", p.number);
  }
  // The referee leaves the room: its own wish, its connection gone, or the
  // room emptied. The first member, if any, becomes the master client.
  void DismissReferee(Room& r, bool notify) {
    if (!r.refereeIn) {
      r.refereeNumber = 0;
      r.refereeWanted = false;
      return;
    }
    FlushRoomStreams(r, true);
    const std::int32_t number = r.refereeNumber;
    if (auto it = peers_.find(r.refereePeer); it != peers_.end()) {
      it->second.room = nullptr;
      it->second.number = 0;
      if (notify) Send(it->second, LeftRoom{.reason = LeaveReason::Requested, .message = {}});
    }
    r.refereeIn = false;
    r.refereeWanted = false;
    r.refereeNumber = 0;
    r.refereePeer = 0;
    if (r.master == number) {
      r.master = r.members.empty() ? 0 : r.members.front().number;
      r.masterChanged = Now();
      if (r.master != 0) Broadcast(r, MasterChanged{.number = r.master});
    }
  }
  bool MayHoldEmptyRoom(const Peer& p) const {
    return held_.OfPeer(p.id) < config_.limits.maxEmptyRoomsPerPeer &&
           held_.OfAddress(p.address) < config_.limits.maxEmptyRoomsPerAddress;
  }

  void Dispatch(Peer& p, const JoinRoom& m) {
    if (!MayJoin(p, Op::JoinRoom)) return;
    if (p.referee) {
      auto it = rooms_.find(m.name);
      Room* r = it == rooms_.end() ? nullptr : it->second.get();
      if (!r || r->version != p.version || r->refereeIn || r->refereeNumber == 0)
        return JoinFail(p, Op::JoinRoom, ErrorCode::RoomNotFound, "no room waiting for its referee");
      return EnterReferee(p, *r);
    }
    if (cluster_ && JoinThroughCluster(p, m.name)) return;
    JoinHere(p, m.name);
  }
  void JoinHere(Peer& p, const std::string& name) {
    auto it = rooms_.find(name);
    if (it == rooms_.end() || it->second->version != p.version)
      return JoinFail(p, Op::JoinRoom, ErrorCode::RoomNotFound, "room not found");
    Room& r = *it->second;
    if (!r.open) return JoinFail(p, Op::JoinRoom, ErrorCode::RoomClosed, "room closed");
    if (r.kicked.count(p.userId))
      return JoinFail(p, Op::JoinRoom, ErrorCode::NotAllowed, "You were removed from this game by its host.");
    if (static_cast<std::int32_t>(r.members.size()) >= r.maxPlayers)
      return JoinFail(p, Op::JoinRoom, ErrorCode::RoomFull, "room full");
    Enter(p, r, Op::JoinRoom, false);
  }

  // The oldest open, visible, occupied room of the sender's version that has
  // room and matches; null when none does.
  Room* FindRandom(const Peer& p, const Properties& expected, std::int32_t maxPlayers) {
    Room* best = nullptr;
    for (auto& [name, rp] : rooms_) {
      Room& r = *rp;
      if (r.version != p.version || !r.open || !r.visible) continue;
      if (static_cast<std::int32_t>(r.members.size()) >= r.maxPlayers) continue;
      if (r.members.empty()) continue;  // an empty room waiting out its lifetime is joined by name only
      if (r.kicked.count(p.userId)) continue;
      if (maxPlayers > 0 && r.maxPlayers != maxPlayers) continue;
      bool match = true;
      for (const auto& [k, v] : expected) {
        auto pv = r.props.find(k);
        if (pv == r.props.end() || !(pv->second == v)) {
          match = false;
          break;
        }
      }
      if (match && (!best || r.created < best->created)) best = &r;
    }
    return best;
  }

  void Dispatch(Peer& p, const JoinRandom& m) {
    if (!MayJoin(p, Op::JoinRandom)) return;
    if (cluster_ && MatchThroughCluster(p, m.expected, m.maxPlayers, Op::JoinRandom, {}, {})) return;
    Room* best = FindRandom(p, m.expected, m.maxPlayers);
    if (!best) return JoinFail(p, Op::JoinRandom, ErrorCode::NoMatchFound, "no match found");
    Enter(p, *best, Op::JoinRandom, false);
  }

  void Dispatch(Peer& p, const JoinRandomOrCreate& m) {
    if (!MayJoin(p, Op::JoinRandomOrCreate)) return;
    if (cluster_ && MatchThroughCluster(p, m.expected, m.maxPlayers, Op::JoinRandomOrCreate, m.name, m.options)) return;
    if (Room* best = FindRandom(p, m.expected, m.maxPlayers)) {
      Enter(p, *best, Op::JoinRandomOrCreate, false);
      return;
    }
    MakeHere(p, Op::JoinRandomOrCreate, cluster_ ? OfflineName(m.name) : m.name, m.options);
  }

  void Dispatch(Peer& p, const Rejoin& m) {
    if (!MayJoin(p, Op::Rejoin)) return;
    // Back before the service noticed the old connection was gone: that one
    // goes now, and its place with it to the one holding the token.
    if (auto holder = seatHolders_.find(m.seat); holder != seatHolders_.end() && holder->second != p.id)
      DropPeer(holder->second, true, true);
    std::optional<KeptSeat> seat = seats_.Take(m.seat, Now());
    auto it = seat ? rooms_.find(seat->room) : rooms_.end();
    if (it == rooms_.end() || it->second->version != p.version)
      return JoinFail(p, Op::Rejoin, ErrorCode::RoomNotFound, "your place in that game is no longer kept");
    Enter(p, *it->second, Op::Rejoin, false, &*seat);
  }

  void Dispatch(Peer& p, const LeaveRoom&) {
    if (!InRoom(p, Op::LeaveRoom)) return;
    LeaveRoomInternal(p, LeaveReason::Requested, true);
  }

  void Dispatch(Peer& p, const SetRoomProps& m) {
    Room* r = InRoom(p, Op::SetRoomProps);
    if (!r) return;
    if (auto problem = PropsProblem(m.props)) return Refuse(p, Op::SetRoomProps, ErrorCode::BadMessage, *problem);
    // One protected key refuses the whole write, so none of its other keys are applied.
    if (p.number != r->master)
      for (const auto& [k, v] : m.props)
        if (r->MasterOnly(k)) return RefuseRights(p, *r, Op::SetRoomProps, "only the master client writes " + k);
    if (auto why = WriteProps(*r, r->props, m.props, "room holds too many properties"))
      return Refuse(p, Op::SetRoomProps, ErrorCode::TooMany, *why, false);
    // The sender is included, so everyone in the room sees the property changes in the order the
    // server applied them.
    Broadcast(*r, RoomPropsChanged{.sender = p.number, .changed = m.props});
    Touch(*r);
    // Only keys shown in the lobby call for a new room list; other writes leave it alone.
    for (const auto& k : r->listed)
      if (m.props.count(k)) listDirty_ = true;
  }

  void Dispatch(Peer& p, const SetPlayerProps& m) {
    Room* r = InRoom(p, Op::SetPlayerProps);
    if (!r) return;
    Member* target = r->Find(m.number);
    if (!target) return Refuse(p, Op::SetPlayerProps, ErrorCode::NotAllowed, "no such participant", false);
    if (m.number != p.number && p.number != r->master)
      return RefuseRights(p, *r, Op::SetPlayerProps, "only the participant or the master client writes these");
    if (auto problem = PropsProblem(m.props)) return Refuse(p, Op::SetPlayerProps, ErrorCode::BadMessage, *problem);
    if (auto why = WriteProps(*r, target->props, m.props, "participant holds too many properties", &target->bytes))
      return Refuse(p, Op::SetPlayerProps, ErrorCode::TooMany, *why, false);
    Broadcast(*r, PlayerPropsChanged{.sender = p.number, .number = m.number, .changed = m.props});
  }

  void Dispatch(Peer& p, const SetRoomFlags& m) {
    Room* r = InRoom(p, Op::SetRoomFlags);
    if (!r) return;
    if (p.number != r->master)
      return RefuseRights(p, *r, Op::SetRoomFlags, "only the master client closes or hides the room");
    if (m.open >= 0) r->open = m.open != 0;
    if (m.visible >= 0) r->visible = m.visible != 0;
    listDirty_ = true;
    Touch(*r);
    // Both resulting flags are sent even when the request changed just one, so receivers need not
    // know the earlier state.
    Broadcast(*r, RoomFlagsChanged{.open = r->open, .visible = r->visible});
  }

  void Dispatch(Peer& p, const Kick& m) {
    Room* r = InRoom(p, Op::Kick);
    if (!r) return;
    if (p.number != r->master && p.number != r->Host())
      return RefuseRights(p, *r, Op::Kick, "only the host or the master client kicks");
    Member* target = r->Find(m.number);
    if (!target || m.number == p.number)
      return Refuse(p, Op::Kick, ErrorCode::NotAllowed, "no such participant to kick", false);
    if (m.reason.size() > config_.limits.maxString)
      return Refuse(p, Op::Kick, ErrorCode::BadMessage, "kick reason too long");
    if (!platform::IsValidUtf8(m.reason)) return Refuse(p, Op::Kick, ErrorCode::BadMessage, NotTextReason("reason"));
    auto it = peers_.find(target->peer);
    if (it == peers_.end()) return;
    r->kicked.insert(it->second.userId);
    LeaveRoomInternal(it->second, LeaveReason::Kicked, true, m.reason);
  }

  void Dispatch(Peer& p, const CreateObject& m) {
    Room* r = InRoom(p, Op::CreateObject);
    if (!r) return;
    if (!NameOk(m.blueprint)) return Refuse(p, Op::CreateObject, ErrorCode::BadMessage, "bad blueprint name");
    if (auto problem = ValuesProblem(m.data)) return Refuse(p, Op::CreateObject, ErrorCode::BadMessage, *problem);
    if (m.roomObject && p.number != r->master)
      return RefuseRights(p, *r, Op::CreateObject, "only the master client creates room objects");
    if (r->objects.size() >= config_.limits.maxObjectsPerRoom)
      return Refuse(p, Op::CreateObject, ErrorCode::TooMany, "room holds too many objects", false);
    // Participant 3 starts at id 3145729, which is 3 shifted left by 20 bits plus sequence number
    // 1. An id with sequence 0, another participant's number or an existing object is refused.
    if (ObjectCreatorOf(m.id) != p.number || (m.id & ((1u << kObjectSeqBits) - 1)) == 0 || r->objects.count(m.id))
      return Refuse(p, Op::CreateObject, ErrorCode::BadMessage, "object id not the sender's own or already used");
    // Owner 0 ties a room object to no participant, so it remains when its creator leaves and the
    // master client drives it. The creator is recorded in either case.
    ObjectInfo o{.id = m.id,
                 .owner = m.roomObject ? 0 : p.number,
                 .creator = p.number,
                 .blueprint = m.blueprint,
                 .position = m.position,
                 .rotation = m.rotation,
                 .group = m.group,
                 .data = m.data};
    std::string why;
    // The bytes are taken before the object is stored or announced, so the other members hear
    // nothing of a refused one.
    if (!r->content.Grow(WireSize(o), &why)) return Refuse(p, Op::CreateObject, ErrorCode::TooMany, why, false);
    r->objects[o.id] = o;
    Broadcast(*r, ObjectCreated{.object = o});
  }

  void Dispatch(Peer& p, const DestroyObject& m) {
    Room* r = InRoom(p, Op::DestroyObject);
    if (!r) return;
    auto it = r->objects.find(m.id);
    if (it == r->objects.end()) return Refuse(p, Op::DestroyObject, ErrorCode::NotAllowed, "no such object", false);
    if (r->Controller(it->second) != p.number)
      return RefuseRights(p, *r, Op::DestroyObject, "only the owner destroys an object");
    DestroyInternal(*r, m.id);
  }

  void Dispatch(Peer& p, const CallOut& m) {
    Room* r = InRoom(p, Op::CallOut);
    if (!r) return;
    if (!NameOk(m.method)) return Refuse(p, Op::CallOut, ErrorCode::BadMessage, "bad method name");
    if (auto problem = ValuesProblem(m.args)) return Refuse(p, Op::CallOut, ErrorCode::BadMessage, *problem);
    if (static_cast<std::uint8_t>(m.target) > static_cast<std::uint8_t>(Target::AllBufferedViaServer))
      return Refuse(p, Op::CallOut, ErrorCode::BadMessage, "unknown audience");
    // A call on an object that is gone is dropped quietly: it may have crossed the destruction.
    if (!r->objects.count(m.objectId)) return;
    CallIn in{
        .call = {.objectId = m.objectId, .sender = p.number, .method = m.method, .args = m.args, .sentTime = Now()}};
    switch (m.target) {
      case Target::All:
      case Target::Others: Broadcast(*r, in, p.number); break;
      case Target::AllViaServer: Broadcast(*r, in); break;
      case Target::MasterClient:
        if (r->master != p.number)
          if (const PeerId to = r->PeerOf(r->master)) SendBytes(to, Encode(in));
        break;
      case Target::AllBuffered:
      case Target::AllBufferedViaServer:
        if (r->buffered.size() >= config_.limits.maxBufferedPerRoom)
          return Refuse(p, Op::CallOut, ErrorCode::TooMany, "room holds too many buffered calls", false);
        if (std::string why; !r->content.Grow(WireSize(in.call), &why))
          return Refuse(p, Op::CallOut, ErrorCode::TooMany, "buffered call refused: " + why, false);
        r->buffered.push_back(in.call);
        if (m.target == Target::AllBuffered) Broadcast(*r, in, p.number);
        else Broadcast(*r, in);
        break;
    }
  }

  void Dispatch(Peer& p, const LoadScene& m) {
    Room* r = InRoom(p, Op::LoadScene);
    if (!r) return;
    if (p.number != r->master) return RefuseRights(p, *r, Op::LoadScene, "only the master client loads scenes");
    if (!NameOk(m.name)) return Refuse(p, Op::LoadScene, ErrorCode::BadMessage, "bad scene name");
    r->content.Shrink(WireSize(r->scene));
    r->content.Grow(WireSize(m.name));  // at most a name's bytes more
    // Kept for newcomers, whose JoinedRoom names the scene to load.
    r->scene = m.name;
    Broadcast(*r, SceneLoad{.name = m.name});
  }

  void Dispatch(Peer& p, const ChatSubscribe& m) {
    if (!ChatPeer(p, Op::ChatSubscribe)) return;
    if (!NameOk(m.channel) || m.history < 0) return Refuse(p, Op::ChatSubscribe, ErrorCode::BadMessage, "bad channel");
    if (!MayChatIn(p, m.channel))
      return Refuse(p, Op::ChatSubscribe, ErrorCode::NotAllowed, "the channel of a room is for its members", false);
    if (!chat_.IsSubscribed(p.id, m.channel) && chat_.ChannelsOf(p.id) >= config_.limits.maxChannelsPerPeer)
      return Refuse(p, Op::ChatSubscribe, ErrorCode::TooMany, "too many channels", false);
    // In a cluster the channel's history is the region's (its messages may come from any node).
    const auto history = static_cast<std::size_t>(m.history);
    if (!cluster_ || history == 0 || !cluster_->Available()) return chat_.Subscribe(p.id, m.channel, history);
    chat_.Subscribe(p.id, m.channel, 0);
    cluster_->ChatHistory(m.channel, history, [this, id = p.id, channel = m.channel, history](auto shared) {
      auto it = peers_.find(id);
      if (it == peers_.end() || !chat_.IsSubscribed(id, channel)) return;
      if (!shared) return chat_.SendHistory(id, channel, history);
      if (shared->empty()) return;
      ChatMessages batch{.channel = channel, .senders = {}, .messages = {}};
      for (auto& line : *shared) {
        batch.senders.push_back(std::move(line.sender));
        batch.messages.push_back(std::move(line.message));
      }
      Send(it->second, batch);
    });
  }
  void Dispatch(Peer& p, const ChatUnsubscribe& m) {
    if (!ChatPeer(p, Op::ChatUnsubscribe)) return;
    chat_.Unsubscribe(p.id, m.channel);
  }
  void Dispatch(Peer& p, const ChatPublish& m) {
    if (!ChatPeer(p, Op::ChatPublish)) return;
    if (m.message.size() > config_.limits.maxChatMessage)
      return Refuse(p, Op::ChatPublish, ErrorCode::BadMessage, "message too long");
    if (!platform::IsValidUtf8(m.message))
      return Refuse(p, Op::ChatPublish, ErrorCode::BadMessage, NotTextReason("message"));
    if (!chat_.IsSubscribed(p.id, m.channel))
      return Refuse(p, Op::ChatPublish, ErrorCode::NotAllowed, "subscribe to the channel first", false);
    if (!MayChatIn(p, m.channel))
      return Refuse(p, Op::ChatPublish, ErrorCode::NotAllowed, "the channel of a room is for its members", false);
    if (!chat_.Publish(m.channel, p.userId, m.message))
      return Refuse(p, Op::ChatPublish, ErrorCode::TooMany, "the chat is full, try again in a moment", false);
    if (cluster_) cluster_->PublishChat(m.channel, p.userId, m.message);
  }
  // The channel named after a room of this server is its members' (the
  // room's chat): a chat connection takes part when a member of that name
  // connected from the same address, or when the room's members let that
  // name in (the user ids of the room's kChatGuestsKey). Other channels are open.
  bool MayChatIn(const Peer& p, const std::string& channel) const {
    auto it = rooms_.find(channel);
    if (it == rooms_.end()) return true;
    const Room& r = *it->second;
    for (const Member& m : r.members) {
      if (m.nickname != p.userId) continue;
      auto mp = peers_.find(m.peer);
      if (mp != peers_.end() && mp->second.address == p.address) return true;
    }
    auto guests = r.props.find(kChatGuestsKey);
    if (guests == r.props.end()) return false;
    const auto* names = std::get_if<std::vector<std::string>>(&guests->second);
    return names && std::find(names->begin(), names->end(), p.userId) != names->end();
  }
  Peer* ChatPeer(Peer& p, Op op) {
    if (p.kind != PeerKind::Chat) {
      Refuse(p, op, ErrorCode::NotReady, "not connected to the chat service");
      return nullptr;
    }
    return &p;
  }

  // ---- room membership ----
  // Takes `p` into `r`; false (after refusing with a reason) when the room's
  // content budget cannot take one more participant.
  // `back`: a member returning to its kept place, as the participant it was.
  bool Enter(Peer& p, Room& r, Op op, bool created, const KeptSeat* back = nullptr) {
    const std::int32_t number = back ? back->number : r.NextNumber();
    if (number == 0 || (back && (r.Find(number) || number == r.refereeNumber))) {
      JoinFail(p, op, ErrorCode::RoomFull, "no free participant number");
      return false;
    }
    // A newcomer (or a returning member) is sent what waits in the room with its next records.
    const std::string& nickname = back ? back->nickname : p.nickname;
    Member member{.number = number,
                  .peer = p.id,
                  .nickname = nickname,
                  .props = back ? back->props : Properties{},
                  .bytes = 0,
                  .stream = {.sent = 0, .since = r.streams.Empty() ? -1 : Now()},
                  .seat = config_.limits.seatKeepSeconds > 0 && !p.referee ? SeatKeeper::NewToken() : std::string()};
    member.bytes = back ? back->bytes : WireSize(PlayerInfo{number, nickname, {}});
    std::string why;
    if (!r.content.Grow(member.bytes, &why)) {
      JoinFail(p, op, ErrorCode::RoomFull, why);
      return false;
    }
    const std::string seat = member.seat;
    Properties props = member.props;
    if (!seat.empty()) seatHolders_[seat] = p.id;
    if (p.inLobby) lobbyCount_--;
    p.inLobby = false;
    p.room = &r;
    p.number = number;
    r.members.insert(std::upper_bound(r.members.begin(), r.members.end(), number,
                                      [](std::int32_t n, const Member& m) { return n < m.number; }),
                     std::move(member));
    if (r.emptySince >= 0) ReleaseHold(r);
    r.emptySince = -1;
    r.seatsKeptUntil = -1;
    if (referees_ && r.refereeNumber == 0 && !Unrefereed(r)) ReserveReferee(r);
    if (r.master == 0) {
      r.master = p.number;
      r.masterChanged = Now();
    }
    JoinedRoom snapshot = RoomSnapshot(r, p.number, created);
    snapshot.seat = seat;
    Send(p, snapshot);
    Broadcast(r, PlayerEntered{.player = {p.number, nickname, std::move(props)}}, p.number);
    listDirty_ = true;
    Touch(r);
    CallReferee(r);
    return true;
  }

  // `keepSeat`: the connection was lost, and the member's place waits for its return.
  void LeaveRoomInternal(Peer& p, LeaveReason reason, bool notifyLeaver, const std::string& message = {},
                         bool keepSeat = false) {
    Room& r = *p.room;
    if (p.referee && r.refereeIn && p.number == r.refereeNumber) return DismissReferee(r, notifyLeaver);
    // What waits goes out now: no room leaves the list of rooms with queued
    // records while it may still be removed.
    FlushRoomStreams(r, true);
    const std::int32_t number = p.number;
    p.room = nullptr;
    p.number = 0;
    bool seatKept = false;
    if (Member* m = r.Find(number)) {
      r.content.Shrink(m->bytes);
      seatHolders_.erase(m->seat);
      if (keepSeat && !m->seat.empty()) {
        seats_.Keep(m->seat,
                    KeptSeat{.room = r.name,
                             .number = number,
                             .nickname = m->nickname,
                             .props = m->props,
                             .bytes = m->bytes,
                             .until = 0},
                    Now());
        seatKept = true;
      }
    }
    r.members.erase(
        std::remove_if(r.members.begin(), r.members.end(), [&](const Member& m) { return m.number == number; }),
        r.members.end());
    if (notifyLeaver) Send(p, LeftRoom{.reason = reason, .message = message});
    if (r.cleanupOnLeave) {
      std::vector<std::uint32_t> gone;
      for (const auto& [id, o] : r.objects)
        if (o.owner == number) gone.push_back(id);
      for (auto id : gone) DestroyInternal(r, id);
      RemoveBuffered(r, [&](const CallInfo& c) { return c.sender == number; });
    }
    Broadcast(r, PlayerLeft{.number = number});
    if (r.master == number) {
      r.master = r.members.empty() ? 0 : r.members.front().number;
      r.masterChanged = Now();
      if (r.master != 0) Broadcast(r, MasterChanged{.number = r.master});
    }
    listDirty_ = true;
    if (r.members.empty() && seatKept) {
      // The match goes on (its referee too) while the lost member may return.
      r.seatsKeptUntil = Now() + seats_.KeepSeconds();
      Touch(r);
      return;
    }
    if (r.members.empty()) {
      // A room nobody plays in needs no referee; a newcomer gets a new one.
      DismissReferee(r, true);
      // The leaver keeps the empty room alive, within its quota; past it the room goes now.
      if (r.emptyTtl <= 0 || !MayHoldEmptyRoom(p)) return EraseRoom(r.name);
      r.emptySince = Now();
      r.holder = p.id;
      r.holderAddress = p.address;
      held_.Add(r.holder, r.holderAddress);
    }
    Touch(r);
  }

  void ReleaseHold(Room& r) {
    if (r.emptySince < 0) return;
    held_.Remove(r.holder, r.holderAddress);
    r.holder = 0;
    r.holderAddress.clear();
  }
  void EraseRoom(const std::string& name) {
    auto it = rooms_.find(name);
    if (it == rooms_.end()) return;
    seats_.ForgetRoom(name);
    DismissReferee(*it->second, true);
    ReleaseHold(*it->second);
    quota_.Gone(Now(), it->second->creatorAddress);
    Unlist(name);
    rooms_.erase(it);
    listDirty_ = true;
  }
  // Fair share under pressure: when the room table or the server's budget
  // is full, the address keeping the most empty rooms alive loses its oldest
  // one (never `growing`'s room). False when no room waits empty.
  bool EvictEmptyRoom(const RoomContent* growing) {
    const std::string* heaviest = nullptr;
    int most = 0;
    for (const auto& [name, r] : rooms_) {
      if (!r->members.empty() || r->emptySince < 0 || &r->content == growing) continue;
      const int held = held_.OfAddress(r->holderAddress);
      if (held > most) {
        most = held;
        heaviest = &r->holderAddress;
      }
    }
    if (!heaviest) return false;
    const Room* oldest = nullptr;
    for (const auto& [name, r] : rooms_)
      if (r->members.empty() && r->emptySince >= 0 && &r->content != growing && r->holderAddress == *heaviest &&
          (!oldest || r->emptySince < oldest->emptySince))
        oldest = r.get();
    log::Info("net: room ", oldest->name, " left empty from ", oldest->holderAddress,
              " removed early: the server is full and that address keeps the most empty rooms");
    ++stats_.emptyRoomsEvicted;
    EraseRoom(std::string(oldest->name));
    return true;
  }
  template <class Pred>
  void RemoveBuffered(Room& r, Pred pred) {
    auto gone = std::remove_if(r.buffered.begin(), r.buffered.end(), pred);
    for (auto it = gone; it != r.buffered.end(); ++it) r.content.Shrink(WireSize(*it));
    r.buffered.erase(gone, r.buffered.end());
  }

  void DestroyInternal(Room& r, std::uint32_t id) {
    if (auto it = r.objects.find(id); it != r.objects.end()) {
      // Objects do not change once stored, so the size measured here equals what CreateObject
      // charged. It has to be taken before the erase.
      r.content.Shrink(WireSize(it->second));
      r.objects.erase(it);
    }
    // Calls kept for the object go with it; otherwise a newcomer would be handed calls on an
    // object it was not sent.
    RemoveBuffered(r, [&](const CallInfo& c) { return c.objectId == id; });
    Broadcast(r, ObjectDestroyed{.id = id});
  }

  void ExpireEmptyRooms() {
    const double now = Now();
    if (seats_.Size() > 0) seats_.Expire(now);
    for (auto it = rooms_.begin(); it != rooms_.end();) {
      Room& r = *it->second;
      const bool waitedOut = r.seatsKeptUntil >= 0 && now > r.seatsKeptUntil;
      if (r.members.empty() && ((r.emptySince >= 0 && now - r.emptySince >= r.emptyTtl) || waitedOut)) {
        seats_.ForgetRoom(r.name);
        DismissReferee(r, true);
        ReleaseHold(r);
        quota_.Gone(now, r.creatorAddress);
        Unlist(r.name);
        it = rooms_.erase(it);
        listDirty_ = true;
      } else {
        ++it;
      }
    }
  }

  // ---- lobby ----
  std::vector<RoomInfo> ListFor(const std::string& version) const {
    // While the directory can be reached the lobby shows the whole region, and otherwise only this
    // node's rooms.
    if (cluster_ && cluster_->Available()) return ClusterListFor(version);
    // Closed rooms are listed with their open flag cleared, while hidden rooms, empty ones and
    // those of another version are left out.
    std::vector<const Room*> shown;
    for (const auto& [name, r] : rooms_)
      if (r->visible && r->version == version && !r->members.empty()) shown.push_back(r.get());
    // The map yields rooms by name; the creation sequence puts the oldest first.
    std::sort(shown.begin(), shown.end(), [](const Room* a, const Room* b) { return a->created < b->created; });
    std::vector<RoomInfo> out;
    for (const Room* r : shown) {
      RoomInfo info{.name = r->name,
                    .open = r->open,
                    .visible = r->visible,
                    .players = static_cast<std::int32_t>(r->members.size()),
                    .maxPlayers = r->maxPlayers,
                    .listed = {}};
      // A listed key the room does not hold at the moment is left out of the entry.
      for (const auto& k : r->listed) {
        auto it = r->props.find(k);
        if (it != r->props.end()) info.listed[k] = it->second;
      }
      out.push_back(std::move(info));
    }
    return out;
  }

  void SendRoomListIfDue() {
    // The dirty flag survives both early returns, so a change made with nobody in the lobby, or
    // too soon after the last list, still goes out later. Ten changes within one interval make a
    // single list.
    if (!listDirty_ || lobbyCount_ <= 0) return;
    const double now = Now();
    if (now - lastListSent_ < config_.roomListInterval) return;
    listDirty_ = false;
    lastListSent_ = now;
    // Each version's list is built and encoded when its first lobby peer comes up, and the same
    // bytes serve the rest.
    std::map<std::string, Bytes> perVersion;
    for (auto& [id, p] : peers_) {
      if (!p.inLobby) continue;
      auto it = perVersion.find(p.version);
      if (it == perVersion.end())
        it = perVersion.emplace(p.version, Encode(RoomList{.rooms = ListFor(p.version)})).first;
      SendBytes(id, it->second);
    }
  }

  // ---- streams ----
  void RelayStream(Peer& p, std::span<const std::uint8_t> frame) {
    if (p.kind != PeerKind::Game || !p.room) return;
    if (!ParseStreamUp(frame, config_.limits.maxRecordBytes, config_.limits.maxRecordsPerPacket, records_))
      return Violation(p, "malformed stream frame");
    Room& r = *p.room;
    const double now = Now();
    const std::uint32_t ms = static_cast<std::uint32_t>(now * 1000.0);
    bool added = false;
    for (const auto& rec : records_) {
      // Only records of objects this participant drives travel on.
      auto it = r.objects.find(rec.objectId);
      if (it == r.objects.end() || r.Controller(it->second) != p.number) continue;
      if (r.streams.Empty()) streamRooms_.push_back(&r);
      if (r.streams.Add(rec.objectId, p.number, ms, rec.data, now)) ++stats_.recordsReplaced;
      added = true;
    }
    if (!added) return;
    // Every other receiver now has a record waiting; its window opens with the first.
    for (Member& m : r.members)
      if (m.number != p.number && m.stream.since < 0) m.stream.since = now;
    if (r.refereeIn && r.refereeNumber != p.number && r.refereeStream.since < 0) r.refereeStream.since = now;
  }

  // Sends every receiver whose oldest waiting record would pass the window
  // before the next step comes round; a room whose receivers have all been
  // sent everything empties its queue.
  void FlushStreams() {
    const double now = Now();
    const double sendAfter = window_ - std::max(stepPeriod_.Seconds(), config_.streamFlushInterval);
    std::erase_if(streamRooms_, [&](Room* r) {
      bool waiting = false;
      auto due = [&](StreamMark& mark, std::int32_t number, PeerId peer) {
        if (mark.since < 0) return;
        if (now - mark.since >= sendAfter) SendStreams(*r, mark, number, peer, now);
        else waiting = true;
      };
      for (Member& m : r->members) due(m.stream, m.number, m.peer);
      if (r->refereeIn) due(r->refereeStream, r->refereeNumber, r->refereePeer);
      if (waiting) return false;
      r->streams.Clear();
      return true;
    });
  }

  // A receiver that is sent something else in this step takes its waiting
  // records along: they share the datagram the transport sends it anyway.
  void SendStreamsWithOtherOutput() {
    if (window_ <= 0) return;
    const double now = Now();
    for (PeerId id : spoke_) {
      auto it = peers_.find(id);
      if (it == peers_.end() || !it->second.room) continue;
      Room& r = *it->second.room;
      if (r.refereeIn && id == r.refereePeer) SendStreams(r, r.refereeStream, r.refereeNumber, id, now);
      else if (Member* m = r.Find(it->second.number); m && m->peer == id) SendStreams(r, m->stream, m->number, id, now);
    }
  }

  // Sends one receiver the records it has not been sent, in as few datagrams
  // as the packet size allows.
  void SendStreams(Room& r, StreamMark& mark, std::int32_t number, PeerId peer, double now) {
    if (mark.since < 0) return;
    stats_.recordsRelayed += r.streams.FramesFor(
        number, mark.sent, kStreamMtu, frame_,
        [&](const Bytes& f, std::size_t) {
          stats_.bytesOut += f.size();
          transport_.Send(peer, Channel::Unreliable, f);
        },
        [&](double at) { stats_.streamWait.Add(now - at); });
    mark = {.sent = r.streams.Last(), .since = -1};
  }

  // Sends everything waiting in the room now (before its members change).
  void FlushRoomStreams(Room& r, bool unlist) {
    if (r.streams.Empty()) return;
    const double now = Now();
    for (Member& m : r.members) SendStreams(r, m.stream, m.number, m.peer, now);
    if (r.refereeIn) SendStreams(r, r.refereeStream, r.refereeNumber, r.refereePeer, now);
    r.streams.Clear();
    if (unlist) streamRooms_.erase(std::remove(streamRooms_.begin(), streamRooms_.end(), &r), streamRooms_.end());
  }

  // ---- cluster (see ClusterLink.h) ----
 public:
  void AttachReferees(RefereeHost* referees) { referees_ = referees; }
  void AttachCluster(ClusterLink* cluster) {
    cluster_ = cluster;
    if (cluster_)
      cluster_->onChat = [this](const std::string& channel, const std::string& sender, const std::string& message) {
        chat_.Publish(channel, sender, message);
      };
  }

 private:
  static bool Matches(const Properties& props, const Properties& expected) {
    for (const auto& [k, v] : expected) {
      auto pv = props.find(k);
      if (pv == props.end() || !(pv->second == v)) return false;
    }
    return true;
  }
  void Touch(const Room& r) {
    if (!cluster_) return;
    cluster_->Publish(DirectoryRoom{.name = r.name,
                                    .version = r.version,
                                    .node = {},
                                    .open = r.open,
                                    .visible = r.visible,
                                    .humans = static_cast<std::int32_t>(r.members.size()),
                                    .maxPlayers = r.maxPlayers,
                                    .created = 0,
                                    .listed = r.listed,
                                    .props = r.props});
  }
  void Unlist(const std::string& name) {
    if (cluster_) cluster_->Withdraw(name);
  }
  // The region's list, oldest first, up to what a client decodes in one list.
  std::vector<RoomInfo> ClusterListFor(const std::string& version) const {
    std::vector<RoomInfo> out;
    const std::size_t most = DecodeLimits{}.maxArray;
    cluster_->ForEachRoom([&](const DirectoryRoom& d) {
      if (!d.visible || d.version != version || d.humans <= 0) return true;
      RoomInfo info{.name = d.name,
                    .open = d.open,
                    .visible = d.visible,
                    .players = d.humans,
                    .maxPlayers = d.maxPlayers,
                    .listed = {}};
      for (const auto& k : d.listed)
        if (auto it = d.props.find(k); it != d.props.end()) info.listed[k] = it->second;
      out.push_back(std::move(info));
      return out.size() < most;
    });
    return out;
  }
  void JoinFail(Peer& p, Op op, ErrorCode code, std::string message) {
    ++stats_.refusals;
    Send(p, JoinFailed{.op = op, .code = code, .message = std::move(message)});
  }
  static constexpr const char* kDirectoryDown = "the room directory of the cluster cannot be reached";
  static constexpr const char* kShuttingDown = "this server is shutting down";

  SlotHolder HolderOf(const Peer& p) const {
    return SlotHolder{.peer = p.id, .nickname = p.nickname, .version = p.version, .address = p.address};
  }
  // Asks the cluster for a slot for `p`; `answered` runs with the peer when
  // the answer comes and `p` still waits for it (not gone, not in a room, no
  // newer join asked).
  void AskCluster(Peer& p, SlotRequest request, std::function<void(Peer&, const SlotAnswer&)> answered) {
    const std::uint64_t ask = p.clusterAsk = ++clusterAsks_;
    request.holder = HolderOf(p);
    cluster_->TakeSlot(std::move(request), [this, id = p.id, ask, answered = std::move(answered)](SlotAnswer a) {
      auto it = peers_.find(id);
      if (it == peers_.end() || it->second.clusterAsk != ask) return;
      it->second.clusterAsk = 0;
      if (it->second.room) return;
      answered(it->second, a);
    });
  }
  static SlotRequest JoinSlot(Op op, const std::string& room) {
    return SlotRequest{.op = op, .room = room, .candidates = {}, .expected = {}, .maxPlayers = 0, .holder = {}};
  }
  void SendRedirect(Peer& p, Op op, const SlotAnswer& a) {
    Send(p, Redirect{.op = op, .address = a.place.address, .ticket = a.place.ticket});
    log::Debug("net: ", p.nickname, " sent to ", a.place.address, " for room ", a.room);
  }
  // A name only this node gives out, for a room made while the directory is away.
  std::string OfflineName(const std::string& name) {
    if (!name.empty()) return name;
    std::string made;
    do made = "room-" + cluster_->NodeId() + "-" + std::to_string(++roomSeq_);
    while (rooms_.count(made));
    return made;
  }

  // Join by name: a room here takes its slot against the other nodes'
  // reservations, then the ordinary join goes on; a room elsewhere is reached
  // by a redirect or refused. False when the ordinary join answers at once.
  bool JoinThroughCluster(Peer& p, const std::string& name) {
    auto it = rooms_.find(name);
    if (it != rooms_.end() && it->second->version == p.version) {
      Room& r = *it->second;
      if (!r.open || static_cast<std::int32_t>(r.members.size()) >= r.maxPlayers) return false;
      if (draining_) {
        JoinFail(p, Op::JoinRoom, ErrorCode::NotReady, kShuttingDown);
        return true;
      }
      AskCluster(p, JoinSlot(Op::JoinRoom, name), [this, name](Peer& p, const SlotAnswer& a) {
        if (a.result == ClaimResult::Full) return JoinFail(p, Op::JoinRoom, ErrorCode::RoomFull, "room full");
        JoinHere(p, name);
      });
      return true;
    }
    if (!cluster_->Available()) {
      JoinFail(p, Op::JoinRoom, ErrorCode::DirectoryUnavailable,
               std::string("room not on this server, and ") + kDirectoryDown);
      return true;
    }
    AskCluster(p, JoinSlot(Op::JoinRoom, name), [this](Peer& p, const SlotAnswer& a) {
      switch (a.result) {
        case ClaimResult::Ok:
          if (!a.here) return SendRedirect(p, Op::JoinRoom, a);
          return JoinFail(p, Op::JoinRoom, ErrorCode::RoomNotFound, "room not found");
        case ClaimResult::Full: return JoinFail(p, Op::JoinRoom, ErrorCode::RoomFull, "room full");
        case ClaimResult::Closed: return JoinFail(p, Op::JoinRoom, ErrorCode::RoomClosed, "room closed");
        case ClaimResult::Unavailable: return JoinFail(p, Op::JoinRoom, ErrorCode::DirectoryUnavailable, a.reason);
        default: return JoinFail(p, Op::JoinRoom, ErrorCode::RoomNotFound, "room not found");
      }
    });
    return true;
  }

  // Whether a room of the directory (or of this node) suits a join at random.
  static bool Fits(const Peer& p, const Properties& expected, std::int32_t maxPlayers, const std::string& version,
                   bool open, bool visible, std::int32_t humans, std::int32_t max, const Properties& props) {
    return version == p.version && open && visible && humans > 0 && humans < max &&
           (maxPlayers <= 0 || max == maxPlayers) && Matches(props, expected);
  }

  // Join random (or create) over the region: the matchmaking pool of the
  // filter first, then the rooms of the directory that fit, oldest first;
  // JoinRandomOrCreate makes a room of the pool when none has room. While
  // the directory is away only this node's rooms are searched (false: the
  // ordinary search runs) and a miss says why.
  bool MatchThroughCluster(Peer& p, const Properties& expected, std::int32_t maxPlayers, Op op, const std::string& name,
                           const RoomOptions& options) {
    const bool create = op == Op::JoinRandomOrCreate;
    // Searched here alone: false lets the ordinary search (and creation) run.
    auto offline = [this, expected, maxPlayers, op, create](Peer& p, const std::string& why) {
      if (FindRandom(p, expected, maxPlayers) || create) return false;
      JoinFail(p, op, ErrorCode::DirectoryUnavailable, "no match on this server, and " + why);
      return true;
    };
    if (!cluster_->Available()) return offline(p, kDirectoryDown);
    SlotRequest request{
        .op = op, .room = name, .candidates = {}, .expected = expected, .maxPlayers = maxPlayers, .holder = {}};
    cluster_->ForEachRoom([&](const DirectoryRoom& d) {
      if (Fits(p, expected, maxPlayers, d.version, d.open, d.visible, d.humans, d.maxPlayers, d.props))
        request.candidates.push_back(d.name);
      return request.candidates.size() < 32;
    });
    if (create && request.maxPlayers <= 0)
      request.maxPlayers = options.maxPlayers == 0 ? config_.limits.maxPlayersPerRoom : options.maxPlayers;
    AskCluster(p, std::move(request), [=, this](Peer& p, const SlotAnswer& a) {
      auto local = [&] {
        if (offline(p, a.result == ClaimResult::Unavailable ? a.reason : kDirectoryDown)) return;
        if (Room* best = FindRandom(p, expected, maxPlayers)) return void(Enter(p, *best, op, false));
        if (!create) return JoinFail(p, op, ErrorCode::NoMatchFound, "no match found");
        MakeHere(p, op, OfflineName(name), options);
      };
      if (a.result == ClaimResult::NameTaken) return JoinFail(p, op, ErrorCode::NameTaken, "name taken");
      if (a.result == ClaimResult::Unavailable) return local();
      if (a.result != ClaimResult::Ok) {
        if (!create) return JoinFail(p, op, ErrorCode::NoMatchFound, "no match found");
        return local();
      }
      if (!a.here) return SendRedirect(p, op, a);
      if (draining_) return JoinFail(p, op, ErrorCode::NotReady, kShuttingDown);
      if (a.make) return MakeHere(p, op, a.room, options);
      auto it = rooms_.find(a.room);
      // A new room of the pool placed here, whose first finder has not arrived yet: the first here makes it.
      if (it == rooms_.end() && create) return MakeHere(p, op, a.room, options);
      if (it != rooms_.end()) {
        Room& r = *it->second;
        if (Fits(p, expected, maxPlayers, r.version, r.open, r.visible, static_cast<std::int32_t>(r.members.size()),
                 r.maxPlayers, r.props))
          return void(Enter(p, r, op, false));
      }
      local();
    });
    return true;
  }

  // A new room's name is taken in the directory and the room goes to the
  // region's least-loaded node: here or by a redirect. While the directory is
  // away the room is made here under a name only this node gives out. False
  // when the ordinary creation answers at once.
  bool CreateThroughCluster(Peer& p, const std::string& name, const RoomOptions& options) {
    if (!name.empty() && rooms_.count(name)) return false;  // the ordinary path refuses it
    if (!cluster_->Available()) {
      MakeHere(p, Op::CreateRoom, OfflineName(name), options);
      return true;
    }
    AskCluster(p, JoinSlot(Op::CreateRoom, name), [this, name, options](Peer& p, const SlotAnswer& a) {
      if (a.result == ClaimResult::NameTaken) return JoinFail(p, Op::CreateRoom, ErrorCode::NameTaken, "name taken");
      if (a.result != ClaimResult::Ok) return MakeHere(p, Op::CreateRoom, OfflineName(name), options);
      if (!a.here) return SendRedirect(p, Op::CreateRoom, a);
      if (draining_) return JoinFail(p, Op::CreateRoom, ErrorCode::NotReady, kShuttingDown);
      MakeHere(p, Op::CreateRoom, a.room, options);
    });
    return true;
  }

  void Dispatch(Peer& p, const TicketJoin& m) {
    if (!GamePeer(p, Op::TicketJoin)) return;
    std::string reason = "this server takes no tickets";
    std::optional<Admission> a;
    if (cluster_ && !p.room) a = cluster_->Admit(m.ticket, HolderOf(p), reason);
    if (p.room) return JoinFail(p, Op::JoinRoom, ErrorCode::AlreadyInRoom, "already in a room");
    if (!a) {
      log::Info("net: refused a ticket from ", transport_.Describe(p.id), ": ", reason);
      return JoinFail(p, Op::JoinRoom, ErrorCode::NotAllowed, reason);
    }
    if (a->op == Op::CreateRoom) return Dispatch(p, CreateRoom{.name = a->room, .options = m.options}, true);
    auto it = rooms_.find(a->room);
    // The first to arrive in a new room of a matchmaking pool makes it.
    if (it == rooms_.end() && a->op == Op::JoinRandomOrCreate) return MakeHere(p, a->op, a->room, m.options);
    if (it == rooms_.end()) return JoinFail(p, a->op, ErrorCode::RoomNotFound, "room not found");
    Room& r = *it->second;
    if (!r.open) return JoinFail(p, a->op, ErrorCode::RoomClosed, "room closed");
    if (static_cast<std::int32_t>(r.members.size()) >= r.maxPlayers)
      return JoinFail(p, a->op, ErrorCode::RoomFull, "room full");
    Enter(p, r, a->op, false);
  }

 public:
  void SetDraining(bool draining) { draining_ = draining; }

 private:
  ClusterLink* cluster_ = nullptr;
  std::uint64_t clusterAsks_ = 0;
  bool draining_ = false;
  RefereeHost* referees_ = nullptr;

  static constexpr std::size_t kStreamMtu = 1200;

  ServerTransport& transport_;
  ServerConfig config_;
  std::function<double()> clock_;
  double start_;
  DecodeLimits decodeLimits_;
  ContentLedger ledger_;  // before the rooms, which give their bytes back to it
  HeldRooms held_;
  RoomQuota quota_;
  HandshakeClock handshakes_;
  ChatHub chat_;
  SeatKeeper seats_{config_.limits.seatKeepSeconds};
  std::unordered_map<std::string, PeerId> seatHolders_;  // the tokens of the members in rooms
  std::vector<std::pair<PeerId, std::string>> cutOff_;   // chat connections to close, and why
  static constexpr double kChatRefreshInterval = 0.1;
  double lastChatRefresh_ = -1e9;
  std::unordered_map<PeerId, Peer> peers_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::uint64_t roomSeq_ = 0, createdSeq_ = 0;
  bool listDirty_ = false;
  int lobbyCount_ = 0;
  double lastListSent_ = -1e9, lastStreamFlush_ = -1e9;
  LoadMeter load_;               // the loop's busy fraction
  StepPeriod stepPeriod_;        // how long until the loop flushes again
  double lastStepEnd_ = -1e308;  // clock at the end of the last step
  double packetWaited_ = 0;      // how long the packet being handled waited in the transport
  double window_ = 0;            // the stream window for the load (CoalescingWindowFor)
  std::vector<PeerId> spoke_;    // peers sent a message in this step (while a window is open)
  ServerStats stats_;
  std::vector<StreamRecordView> records_;
  Bytes frame_;
  std::vector<Room*> streamRooms_;  // rooms with records waiting
};

Server::Server(ServerTransport& transport, ServerConfig config, std::function<double()> clock)
    : impl_(std::make_unique<Impl>(transport, std::move(config), std::move(clock))) {}
Server::~Server() = default;
void Server::AttachCluster(ClusterLink* cluster) { impl_->AttachCluster(cluster); }
void Server::SetDraining(bool draining) { impl_->SetDraining(draining); }
void Server::AttachReferees(RefereeHost* referees) { impl_->AttachReferees(referees); }
void Server::Step(int waitMs) { impl_->Step(waitMs); }
void Server::DisconnectAll() { impl_->DisconnectAll(); }
double Server::Now() const { return impl_->Now(); }
ServerStats Server::Stats() const { return impl_->Stats(); }

}  // namespace net
