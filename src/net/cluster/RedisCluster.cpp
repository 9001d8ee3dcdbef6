/*
 * Keeps this node, its rooms and its chat in step with a directory in Redis that the nodes of a
 * region share. Poll drives it: it reconnects when due, renews the registration, sends room
 * changes, delivers chat and rereads the other nodes' rooms. Publish and Withdraw only change
 * mine_, dirty_ and gone_, which a later flush sends. Reserve and PlaceNewRoom issue a ticket for
 * another node, and Admit redeems it there. Commands go over data_ and the chat subscription over
 * sub_; losing either closes both and drops the cached view of other nodes.
 */
#include "net/cluster/RedisCluster.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "platform/core/Log.h"

namespace net::cluster {
namespace log = platform::log;

namespace {

// Takes a slot in KEYS[1] (room) against live reservations in KEYS[2].
// ARGV: version, random (1: the room must be visible and have someone in it),
// ticket id ('' takes the slot for a joiner on the room's own node), ticket ms.
// Returns {status, node}.
constexpr const char* kClaimScript = R"lua(
local r = redis.call('HMGET', KEYS[1], 'node', 'version', 'max', 'open', 'visible', 'humans')
if not r[1] or r[2] ~= ARGV[1] then return {'missing', ''} end
if ARGV[2] == '1' and (r[5] ~= '1' or tonumber(r[6]) == 0) then return {'missing', ''} end
if r[4] ~= '1' then return {'closed', r[1]} end
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', now)
if tonumber(r[6]) + redis.call('ZCARD', KEYS[2]) >= tonumber(r[3]) then return {'full', r[1]} end
if ARGV[3] == '' then
  redis.call('HINCRBY', KEYS[1], 'humans', 1)
else
  redis.call('ZADD', KEYS[2], now + tonumber(ARGV[4]), ARGV[3])
  redis.call('PEXPIRE', KEYS[2], tonumber(ARGV[4]) * 2)
end
return {'ok', r[1]}
)lua";

// A reservation turns into a participant: KEYS[1] room, KEYS[2] reservations, ARGV[1] ticket id.
constexpr const char* kAdmitScript = R"lua(
if redis.call('ZREM', KEYS[2], ARGV[1]) == 1 and redis.call('EXISTS', KEYS[1]) == 1 then
  redis.call('HINCRBY', KEYS[1], 'humans', 1)
end
return 1
)lua";

// Holds a name for a room about to be made on ARGV[1] (closed until it is published).
constexpr const char* kNameScript = R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
redis.call('HSET', KEYS[1], 'node', ARGV[1], 'version', '', 'max', '0', 'open', '0', 'visible', '0', 'humans', '0')
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return 1
)lua";

// Ticket expiry and room creation times are compared between nodes, so they come from the system
// clock and not from clock_, which paces this node's own work.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string Ms(double seconds) { return std::to_string(static_cast<long long>(seconds * 1000)); }

struct ChatEnvelope {
  std::string node, channel, sender, message;
  template <class S>
  void Fields(S& s) {
    s(node, channel, sender, message);
  }
};

template <class T>
std::string Pack(const T& v) {
  Writer w;
  Put(w, v);
  const Bytes b = w.Take();
  return std::string(b.begin(), b.end());
}

template <class T>
bool Unpack(const std::string& s, T& v) {
  try {
    Reader r(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), DecodeLimits{});
    FieldReader fr{r};
    v.Fields(fr);
    return true;
  } catch (const DecodeError&) {
    return false;
  }
}

// HGETALL answers with a flat list of name, value, name, value, so names sit at even positions.
// The result points into hash, which must outlive it; a missing key gives an empty list and so
// null.
const RedisReply* Field(const RedisReply& hash, const std::string& name) {
  for (std::size_t i = 0; i + 1 < hash.elements.size(); i += 2)
    if (hash.elements[i].str == name) return &hash.elements[i + 1];
  return nullptr;
}

}  // namespace

// User and system time of the whole process, over all its threads, so the growth per second can
// exceed 1 on several cores.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// prefix_ is built from config_, not from the moved-from parameter. Region eu gives arena:eu: and
// no region gives arena:-:. A failed first connection is no error here, since Poll tries again.
RedisCluster::RedisCluster(ClusterConfig config, TicketKey key, std::function<double()> clock)
    : config_(std::move(config)),
      key_(key),
      clock_(std::move(clock)),
      prefix_("arena:" + (config_.region.empty() ? std::string("-") : config_.region) + ":") {
  cpuAt_ = clock_();
  cpuSeconds_ = ProcessCpuSeconds();
  EnsureConnected();
}

RedisCluster::~RedisCluster() {
  // Leaving cleanly: the node and its rooms go at once instead of expiring.
  if (!data_.Connected()) return;
  std::vector<RedisCommand> cmds{{"SREM", Key("nodes"), config_.nodeId},
                                 {"DEL", Key("node:" + config_.nodeId), Key("rooms:" + config_.nodeId)}};
  for (const auto& [name, r] : mine_) cmds.push_back({"DEL", Key("room:" + name), Key("res:" + name)});
  data_.RunAll(cmds);
}

bool RedisCluster::EnsureConnected() {
  if (data_.Connected() && sub_.Connected()) return true;
  const double now = clock_();
  if (now < nextConnect_) return false;
  // Attempts back off (to 5 s apart), so a Redis that does not answer at all
  // costs the rooms of this node at most one connect timeout now and then.
  retryDelay_ = std::min(5.0, std::max(config_.reconnectInterval, retryDelay_ * 2));
  // With a reconnectInterval of 1 s the waits are 1, 2, 4 and then 5 s; a successful connect sets
  // the delay back to 0.
  nextConnect_ = now + retryDelay_;
  std::string error;
  if (!data_.Connect(config_.redis.host, config_.redis.port, config_.redisTimeoutMs, &error, config_.redisPassword) ||
      !sub_.Connect(config_.redis.host, config_.redis.port, config_.redisTimeoutMs, &error, config_.redisPassword) ||
      !sub_.Send({"PSUBSCRIBE", Key("chat:*")})) {
    data_.Close();
    sub_.Close();
    if (wasUp_ || nextHeartbeat_ == 0) log::Warn("cluster: room directory unreachable: ", error);
    wasUp_ = false;
    nextHeartbeat_ = -1;
    return false;
  }
  // (Re)registering: every room of this node goes back into the directory.
  retryDelay_ = 0;
  nextConnect_ = 0;
  for (const auto& [name, r] : mine_) dirty_.insert(name);
  nextHeartbeat_ = 0;
  nodesRead_ = -1e9;
  log::Info(joined_ ? "cluster: reconnected" : "cluster: joined", " as node ", config_.nodeId, " of region ",
            config_.region.empty() ? "(any)" : config_.region, " at ", config_.redis.host, ":", config_.redis.port);
  wasUp_ = joined_ = true;
  return true;
}

// Drops what was learnt from other nodes, so Rooms lists just this node's own. mine_, dirty_ and
// gone_ stay, because they are needed to register again after a reconnect.
void RedisCluster::Lost(const char* during) {
  if (wasUp_) log::Warn("cluster: lost the room directory (", during, "): ", data_.LastError());
  data_.Close();
  sub_.Close();
  wasUp_ = false;
  others_.clear();
  otherLists_.clear();
  nodes_.clear();
}

// A lost connection runs Lost before returning, so a caller may find nodes_ and the room lists
// emptied. A Redis error reply is no failure here and reaches the caller as a reply.
std::optional<std::vector<RedisReply>> RedisCluster::Run(const std::vector<RedisCommand>& commands,
                                                         const char* during) {
  if (!data_.Connected()) return std::nullopt;
  auto replies = data_.RunAll(commands);
  if (!replies) Lost(during);
  return replies;
}

bool RedisCluster::Poll(std::size_t peers, std::size_t rooms, bool lobbyWatched) {
  const bool wasAvailable = data_.Connected();
  if (!EnsureConnected()) return wasAvailable;  // the list falls back to this node's rooms
  const double now = clock_();
  lastPeers_ = peers;
  lastRooms_ = rooms;
  if (now >= nextHeartbeat_) {
    nextHeartbeat_ = now + config_.heartbeat;
    Register(peers, rooms);
  }
  FlushRooms();
  ReadChat();
  bool changed = !wasAvailable;
  // ReadDirectory stands left of || so that it runs even when changed is already true.
  if (lobbyWatched && now >= nextList_) changed = ReadDirectory() || changed;
  return changed;
}

void RedisCluster::Register(std::size_t peers, std::size_t rooms) {
  const double now = clock_(), cpuNow = ProcessCpuSeconds();
  // 0.5 CPU seconds over 1 s gives 0.5, sent as 50 and divided by 100 again in Nodes. If no time
  // has passed the last share is kept, which avoids dividing by zero.
  if (now > cpuAt_) cpu_ = (cpuNow - cpuSeconds_) / (now - cpuAt_);
  cpuAt_ = now;
  cpuSeconds_ = cpuNow;
  const std::string ttl = Ms(config_.nodeTtl), node = Key("node:" + config_.nodeId);
  std::vector<RedisCommand> cmds{
      {"HSET", node, "address", config_.publicAddress, "region", config_.region, "peers", std::to_string(peers),
       "rooms", std::to_string(rooms), "cpu", std::to_string(static_cast<int>(cpu_ * 100))},
      {"PEXPIRE", node, ttl},
      {"SADD", Key("nodes"), config_.nodeId},
      {"PEXPIRE", Key("rooms:" + config_.nodeId), ttl},
      {"PEXPIRE", Key("listver:" + config_.nodeId), ttl}};
  // Dirty rooms are left out: FlushRooms, which Poll calls next, writes them with a new expiry.
  for (const auto& [name, r] : mine_)
    if (!dirty_.count(name)) cmds.push_back({"PEXPIRE", Key("room:" + name), ttl});
  Run(cmds, "heartbeat");
}

// Only changes memory; the directory learns of it at the next FlushRooms. The first publish stamps
// the creation time and later ones keep it, whatever node or created value the caller passes.
void RedisCluster::Publish(const DirectoryRoom& room) {
  auto [it, added] = mine_.try_emplace(room.name, room);
  const std::int64_t created = added ? static_cast<std::int64_t>(WallSeconds() * 1000) : it->second.created;
  it->second = room;
  it->second.node = config_.nodeId;
  it->second.created = created;
  dirty_.insert(room.name);
  // Cancels a pending delete of the same name, which would drop the room's reservations too.
  gone_.erase(room.name);
}

void RedisCluster::Withdraw(const std::string& name) {
  // A name this node does not hold is not queued for deletion. Taking a withdrawn name out of
  // dirty_ keeps dirty_ within mine_, which mine_.at in FlushRooms relies on.
  if (mine_.erase(name) == 0) return;
  dirty_.erase(name);
  gone_.insert(name);
}

// Writes each changed room twice: as a hash of fields for the claim script, and packed in this
// node's list, which other nodes read. One INCR of listver per flush tells them to read the list
// again.
void RedisCluster::FlushRooms() {
  if (dirty_.empty() && gone_.empty()) return;
  const std::string ttl = Ms(config_.nodeTtl), list = Key("rooms:" + config_.nodeId);
  std::vector<RedisCommand> cmds;
  for (const auto& name : gone_) {
    cmds.push_back({"DEL", Key("room:" + name), Key("res:" + name)});
    cmds.push_back({"HDEL", list, name});
  }
  for (const auto& name : dirty_) {
    const DirectoryRoom& r = mine_.at(name);
    const std::string key = Key("room:" + name);
    cmds.push_back({"HSET", key, "node", config_.nodeId, "version", r.version, "max", std::to_string(r.maxPlayers),
                    "open", r.open ? "1" : "0", "visible", r.visible ? "1" : "0", "humans", std::to_string(r.humans),
                    "created", std::to_string(r.created)});
    cmds.push_back({"PEXPIRE", key, ttl});
    cmds.push_back({"HSET", list, name, Pack(r)});
  }
  cmds.push_back({"PEXPIRE", list, ttl});
  cmds.push_back({"INCR", Key("listver:" + config_.nodeId)});
  cmds.push_back({"PEXPIRE", Key("listver:" + config_.nodeId), ttl});
  // On a lost connection both sets stay, and the batch is built again after the reconnect.
  if (Run(cmds, "room update")) {
    dirty_.clear();
    gone_.clear();
  }
}

// Answers from the cache for up to one heartbeat unless fresh is asked for. A connection lost on
// the way has cleared that cache, so the result is then empty.
std::vector<RedisCluster::NodeInfo> RedisCluster::Nodes(bool fresh) {
  const double now = clock_();
  if (!data_.Connected() || (!fresh && now - nodesRead_ < config_.heartbeat)) return nodes_;
  auto ids = Run({{"SMEMBERS", Key("nodes")}}, "node list");
  if (!ids) return nodes_;
  std::vector<RedisCommand> cmds;
  for (const auto& id : ids->front().elements) cmds.push_back({"HGETALL", Key("node:" + id.str)});
  auto hashes = Run(cmds, "node list");
  if (!hashes) return nodes_;
  nodes_.clear();
  std::vector<RedisCommand> dead;
  for (std::size_t i = 0; i < hashes->size(); ++i) {
    const RedisReply& h = (*hashes)[i];
    const std::string& id = ids->front().elements[i].str;
    const RedisReply* address = Field(h, "address");
    // The hash has expired but its id is still in the nodes set, whose members have no expiry of
    // their own. A node that was only late adds itself again with its next heartbeat.
    if (!address) {
      dead.push_back({"SREM", Key("nodes"), id});
      continue;
    }
    NodeInfo n{.id = id, .address = address->str};
    if (auto* p = Field(h, "peers")) n.peers = std::atoll(p->str.c_str());
    if (auto* r = Field(h, "rooms")) n.rooms = std::atoll(r->str.c_str());
    if (auto* c = Field(h, "cpu")) n.cpu = std::atof(c->str.c_str()) / 100;
    nodes_.push_back(std::move(n));
  }
  if (!dead.empty()) Run(dead, "node list");
  nodesRead_ = now;
  return nodes_;
}

// Rebuilds others_ from the other nodes' lists and tells whether the view may have changed. A
// failed request returns true, because Lost has just emptied that view.
bool RedisCluster::ReadDirectory() {
  nextList_ = clock_() + config_.listInterval;
  const auto nodes = Nodes(false);
  // Each node counts its list's changes: only the lists that changed are read again.
  RedisCommand versions{"MGET"};
  std::vector<std::string> ids;
  for (const auto& n : nodes)
    if (n.id != config_.nodeId) {
      versions.push_back(Key("listver:" + n.id));
      ids.push_back(n.id);
    }
  std::map<std::string, OtherList> lists;
  if (!ids.empty()) {
    auto seen = Run({versions}, "room list");
    if (!seen) return true;
    std::vector<RedisCommand> reads;
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const std::string version = i < seen->front().elements.size() ? seen->front().elements[i].str : "";
      auto known = otherLists_.find(ids[i]);
      // A missing counter gives an empty version, which never counts as known, so that node's list
      // is read again each time.
      if (known != otherLists_.end() && known->second.version == version && !version.empty()) {
        lists[ids[i]] = std::move(known->second);
        continue;
      }
      lists[ids[i]].version = version;
      reads.push_back({"HGETALL", Key("rooms:" + ids[i])});
      changed.push_back(ids[i]);
    }
    if (!reads.empty()) {
      auto hashes = Run(reads, "room list");
      if (!hashes) return true;
      for (std::size_t i = 0; i < hashes->size(); ++i) {
        auto& rooms = lists[changed[i]].rooms;
        const auto& h = (*hashes)[i];
        for (std::size_t k = 0; k + 1 < h.elements.size(); k += 2) {
          DirectoryRoom r;
          if (Unpack(h.elements[k + 1].str, r) && r.name == h.elements[k].str) rooms.push_back(std::move(r));
        }
      }
    }
    // With nothing to read, each entry in lists came from otherLists_, so equal sizes mean the
    // same nodes at the same versions. lists is stored back because its entries were moved out of
    // otherLists_.
    if (reads.empty() && lists.size() == otherLists_.size()) {
      otherLists_ = std::move(lists);
      return false;
    }
  }
  const bool changed = !(ids.empty() && otherLists_.empty());
  otherLists_ = std::move(lists);
  others_.clear();
  for (const auto& [id, list] : otherLists_) others_.insert(others_.end(), list.rooms.begin(), list.rooms.end());
  return changed;
}

std::vector<DirectoryRoom> RedisCluster::Rooms(bool fresh) {
  // fresh is still held to listInterval, so repeated calls do not each reach Redis.
  if (fresh && data_.Connected() && clock_() >= nextList_) ReadDirectory();
  std::vector<DirectoryRoom> all = others_;
  for (const auto& [name, r] : mine_) all.push_back(r);
  std::sort(all.begin(), all.end(), [](const DirectoryRoom& a, const DirectoryRoom& b) {
    return a.created != b.created ? a.created < b.created : a.name < b.name;
  });
  return all;
}

// Redis runs the script as one step, so two nodes cannot both take the last slot. With max 8, 6
// humans and 1 live reservation, a claim with a ticket succeeds; the next one finds 6 + 2 and gets
// Full. node is filled for a full or closed room too.
ClaimResult RedisCluster::Claim(const std::string& room, const std::string& version, bool random,
                                const std::string& ticketId, std::string* node) {
  auto reply = Run({{"EVAL", kClaimScript, "2", Key("room:" + room), Key("res:" + room), version, random ? "1" : "0",
                     ticketId, Ms(config_.ticketLife)}},
                   "slot reservation");
  if (!reply) return ClaimResult::Unavailable;
  const RedisReply& r = reply->front();
  if (r.IsError() || r.elements.empty()) {
    log::Warn("cluster: slot reservation failed: ", r.str);
    return ClaimResult::Unavailable;
  }
  const std::string& status = r.elements[0].str;
  if (node && r.elements.size() > 1) *node = r.elements[1].str;
  if (status == "ok") return ClaimResult::Ok;
  if (status == "full") return ClaimResult::Full;
  if (status == "closed") return ClaimResult::Closed;
  return ClaimResult::NotFound;
}

ClaimResult RedisCluster::ClaimHere(const std::string& room, bool random) {
  auto it = mine_.find(room);
  if (it == mine_.end() || !data_.Connected()) return ClaimResult::Unavailable;
  // The directory may not have seen the room yet.
  if (dirty_.count(room)) FlushRooms();
  // The empty ticket id counts the player straight into humans. If the flush lost the connection,
  // the iterator is still valid, since Lost leaves mine_ alone, and Claim answers Unavailable.
  return Claim(room, it->second.version, random, "", nullptr);
}

// The ticket id is made first because the reservation in Redis is stored under it; Claim then
// fills in the node that holds the room. out is written only on Ok.
ClaimResult RedisCluster::Reserve(const std::string& room, Op op, const std::string& nickname,
                                  const std::string& version, Placement& out) {
  if (!data_.Connected()) return ClaimResult::Unavailable;
  Ticket t{.op = op,
           .room = room,
           .node = {},
           .nickname = nickname,
           .version = version,
           .expires = WallSeconds() + config_.ticketLife,
           .id = NewTicketId()};
  const ClaimResult result = Claim(room, version, op == Op::JoinRandom, t.id, &t.node);
  if (result != ClaimResult::Ok) return result;
  // A reservation for a node that has gone expires with its ticket.
  if (t.node == config_.nodeId) return ClaimResult::NotFound;
  std::string address;
  // The cached nodes are tried first; one that registered since the last read is found by the
  // forced read below.
  for (const auto& n : Nodes(false))
    if (n.id == t.node) address = n.address;
  if (address.empty())
    for (const auto& n : Nodes(true))
      if (n.id == t.node) address = n.address;
  if (address.empty()) return ClaimResult::NotFound;
  out = Placement{.address = address, .ticket = key_.Issue(t)};
  return ClaimResult::Ok;
}

// Null with taken true means the name was refused; null with taken false means the directory gave
// no answer. The hold lasts ticketLife, so a name whose room is not published in that time becomes
// free again.
std::optional<std::string> RedisCluster::TakeName(const std::string& name, bool& taken) {
  taken = false;
  if (!data_.Connected()) return std::nullopt;
  std::string chosen = name;
  if (chosen.empty()) {
    auto seq = Run({{"INCR", Key("seq")}}, "room name");
    if (!seq) return std::nullopt;
    chosen = "room-" + std::to_string(seq->front().integer);
  }
  auto ok =
      Run({{"EVAL", kNameScript, "1", Key("room:" + chosen), config_.nodeId, Ms(config_.ticketLife)}}, "room name");
  if (!ok) return std::nullopt;
  if (ok->front().integer != 1) {
    taken = true;
    return std::nullopt;
  }
  return chosen;
}

std::optional<Placement> RedisCluster::PlaceNewRoom(const std::string& name, const std::string& nickname,
                                                    const std::string& version) {
  // Of two nodes picked at random (this one among them), the less loaded by
  // connections held, then rooms; this node wins a tie (no redirect). Two
  // random choices keep nodes that place rooms at once, on the same stale
  // loads, from all sending them to one node.
  std::vector<NodeInfo> candidates{NodeInfo{.id = config_.nodeId,
                                            .address = config_.publicAddress,
                                            .peers = static_cast<long long>(lastPeers_),
                                            .rooms = static_cast<long long>(lastRooms_)}};
  for (const auto& n : Nodes(false))
    if (n.id != config_.nodeId) candidates.push_back(n);
  // Null means no redirect. Having two candidates also guarantees that the redraw of b until it
  // differs from a can end.
  if (candidates.size() < 2) return std::nullopt;
  std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
  std::size_t a = pick(random_), b = pick(random_);
  while (b == a) b = pick(random_);
  auto lighter = [](const NodeInfo& x, const NodeInfo& y) {
    return x.peers != y.peers ? x.peers < y.peers : x.rooms < y.rooms;
  };
  const NodeInfo* best = &candidates[lighter(candidates[b], candidates[a]) ? b : a];
  if (a != 0 && b != 0 && !lighter(candidates[b], candidates[a]) && !lighter(candidates[a], candidates[b]))
    best = &candidates[std::min(a, b)];
  // Index 0 is this node. At equal peers, 3 rooms here against 2 there still redirects; equal
  // rooms do not.
  if ((a == 0 || b == 0) && !lighter(*best, candidates[0])) return std::nullopt;
  // Counted at once, so a burst of creations spreads before the next heartbeat tells.
  for (auto& n : nodes_)
    if (n.id == best->id) {
      n.peers++;
      n.rooms++;
    }
  // A hold made by TakeName carries this node's id, so it is pointed at the chosen one.
  Run({{"HSET", Key("room:" + name), "node", best->id}}, "room placement");
  Ticket t{.op = Op::CreateRoom,
           .room = name,
           .node = best->id,
           .nickname = nickname,
           .version = version,
           .expires = WallSeconds() + config_.ticketLife,
           .id = NewTicketId()};
  // best points into candidates, a copy, so it is still valid if Run lost the connection and
  // cleared nodes_.
  return Placement{.address = best->address, .ticket = key_.Issue(t)};
}

// used_ is asked last, so a ticket refused for another reason is not used up. Since a ticket names
// one node, that node's own record of used ids is enough.
std::optional<Admission> RedisCluster::Admit(const std::string& text, const std::string& nickname,
                                             const std::string& version, std::string& reason) {
  auto t = key_.Open(text);
  const double now = WallSeconds();
  if (!t) reason = "ticket not valid";
  else if (t->node != config_.nodeId) reason = "ticket for another server";
  else if (t->expires < now) reason = "ticket expired";
  else if (t->nickname != nickname || t->version != version) reason = "ticket issued to someone else";
  else if (t->op != Op::JoinRoom && t->op != Op::JoinRandom && t->op != Op::CreateRoom) reason = "ticket not valid";
  else if (!used_.Use(t->id, t->expires, now)) reason = "ticket already used";
  else {
    // A creation ticket reserved no slot. For a join the script turns the reservation into a
    // counted player, and its outcome does not change the admission.
    if (t->op != Op::CreateRoom)
      Run({{"EVAL", kAdmitScript, "2", Key("room:" + t->room), Key("res:" + t->room), t->id}}, "admission");
    return Admission{.op = t->op, .room = t->room, .ticketId = t->id};
  }
  return std::nullopt;
}

// The live message and the history share one packed line. With a chatHistory of 50, LTRIM -50 -1
// keeps the newest 50, and each new line renews the expiry of the whole history.
void RedisCluster::PublishChat(const std::string& channel, const std::string& sender, const std::string& message) {
  const std::string packed =
      Pack(ChatEnvelope{.node = config_.nodeId, .channel = channel, .sender = sender, .message = message});
  const std::string history = Key("chathist:" + channel);
  Run({{"PUBLISH", Key("chat:" + channel), packed},
       {"RPUSH", history, packed},
       {"LTRIM", history, "-" + std::to_string(config_.chatHistory), "-1"},
       {"EXPIRE", history, std::to_string(static_cast<long long>(config_.chatHistoryTtl))}},
      "chat");
}

std::optional<std::vector<ClusterLink::ChatLine>> RedisCluster::ChatHistory(const std::string& channel,
                                                                            std::size_t count) {
  // Zero is answered here because a start of 0 would mean the whole list to LRANGE.
  if (count == 0) return std::vector<ChatLine>{};
  count = std::min(count, config_.chatHistory);
  auto reply = Run({{"LRANGE", Key("chathist:" + channel), "-" + std::to_string(count), "-1"}}, "chat history");
  if (!reply || reply->front().IsError()) return std::nullopt;
  std::vector<ChatLine> lines;
  for (const auto& e : reply->front().elements) {
    ChatEnvelope env;
    if (Unpack(e.str, env)) lines.push_back({std::move(env.sender), std::move(env.message)});
  }
  return lines;
}

void RedisCluster::ReadChat() {
  std::vector<RedisReply> replies;
  if (!sub_.ReadAvailable(replies)) {
    Lost("chat subscription");
    return;
  }
  // The answer to PSUBSCRIBE arrives on the same connection with three elements and is passed
  // over.
  for (const auto& r : replies) {
    // {"pmessage", pattern, channel, payload}
    if (r.elements.size() != 4 || r.elements[0].str != "pmessage") continue;
    ChatEnvelope e;
    // Redis sends this node's own lines back to it as well; the node field filters them out.
    if (!Unpack(r.elements[3].str, e) || e.node == config_.nodeId) continue;
    if (onChat) onChat(e.channel, e.sender, e.message);
  }
}

}  // namespace net::cluster
