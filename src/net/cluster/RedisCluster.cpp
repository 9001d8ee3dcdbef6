#include "net/cluster/RedisCluster.h"

#include <sodium.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>

#include "net/cluster/Scripts.h"
#include "platform/core/Log.h"

namespace net::cluster {
namespace log = platform::log;

namespace {

constexpr const char* kChatLogMax = "20000";  // entries of the region's chat stream kept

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

// The matchmaking pool of a filter: version, size and expected properties.
std::string PoolId(const std::string& version, std::int32_t maxPlayers, const Properties& expected) {
  Writer w;
  Put(w, version);
  Put(w, maxPlayers);
  Put(w, expected);
  const Bytes b = w.Take();
  unsigned char digest[12];
  crypto_generichash(digest, sizeof digest, b.data(), b.size(), nullptr, 0);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : digest) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string Describe(const std::string& redisError) {
  if (redisError.rfind("OOM", 0) == 0) return "the room directory of the cluster is out of memory";
  if (redisError.rfind("READONLY", 0) == 0) return "the room directory of the cluster is read-only";
  return "the room directory of the cluster refused the request";
}

}  // namespace

// User and system time of the whole process, over all its threads, so the growth per second can
// exceed 1 on several cores.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

RedisCluster::RedisCluster(ClusterConfig config, TicketKey key, std::function<double()> clock)
    : config_(std::move(config)),
      key_(key),
      clock_(std::move(clock)),
      prefix_("arena:" + (config_.region.empty() ? std::string("-") : config_.region) + ":"),
      token_(NewTicketId()),
      others_(std::make_shared<const std::vector<DirectoryRoom>>()),
      lane_(LaneConfig{.name = "room directory",
                       .redis = config_.redis,
                       .password = config_.redisPassword,
                       .timeoutMs = config_.redisTimeoutMs,
                       .retryMin = 0.5,
                       .retryMax = 5,
                       .logChanges = true},
            clock_),
      // The chat reader waits up to 200 ms for news in Redis, on a connection of its own.
      chatLane_(LaneConfig{.name = "chat relay",
                           .redis = config_.redis,
                           .password = config_.redisPassword,
                           .timeoutMs = config_.redisTimeoutMs + 200,
                           .retryMin = 0.5,
                           .retryMax = 5,
                           .logChanges = false},
                clock_) {
  cpuAt_ = clock_();
  cpuSeconds_ = ProcessCpuSeconds();
}

RedisCluster::~RedisCluster() {
  // Leaving cleanly: the node and its rooms go at once instead of expiring
  // (unless the id has become another node's).
  if (lane_.Up() && registered_) {
    std::vector<std::string> cmd{"EVAL", kLeaveScript, "1",           Key("owner:" + config_.nodeId),
                                 token_, prefix_,      config_.nodeId};
    for (const auto& [name, r] : mine_) cmd.push_back(name);
    lane_.Run({cmd}, nullptr, Timeout());
  }
  lane_.Finish(Timeout() * 2);
  chatLane_.Finish(0);
}

bool RedisCluster::Poll(std::size_t peers, std::size_t rooms, bool lobbyWatched) {
  lane_.Deliver();
  chatLane_.Deliver();
  const double now = clock_();
  lastPeers_ = peers;
  lastRooms_ = rooms;
  if (now >= nextHeartbeat_ && !heartbeatBusy_) StartHeartbeat(peers, rooms);
  if (!lane_.Up() && registered_) {
    // The directory went away: its lists are no longer the region's.
    registered_ = false;
    others_ = std::make_shared<const std::vector<DirectoryRoom>>();
    nodes_.clear();
  }
  if (registered_ && !flushBusy_ && (!dirty_.empty() || !gone_.empty())) StartFlush();
  if (registered_ && lobbyWatched && now >= nextList_ && !listBusy_) StartListRead();
  if (!outbox_.empty() && !chatWriteBusy_ && now >= nextChatWrite_) StartChatWrite();
  if (!chatReadBusy_ && now >= nextChatRead_) StartChatRead();
  // Slots held for clients that were sent on but stayed here go back.
  for (auto it = held_.begin(); it != held_.end();) {
    if (now - it->second.since < config_.reservationGrace) {
      ++it;
      continue;
    }
    const PeerId peer = it->first;
    ++it;
    ReturnHeld(peer);
  }
  const bool available = Available();
  bool changed = changed_ || available != wasAvailable_;
  changed_ = false;
  wasAvailable_ = available;
  return changed;
}

std::string RedisCluster::RedisError(const std::vector<RedisReply>& replies) {
  for (const auto& r : replies)
    if (r.IsError()) {
      ++redisErrors_;
      if (r.str != loggedError_) log::Warn("cluster: Redis refused a request: ", r.str);
      loggedError_ = r.str;
      return r.str;
    }
  if (!loggedError_.empty()) log::Info("cluster: Redis takes requests again");
  loggedError_.clear();
  return {};
}

void RedisCluster::StartHeartbeat(std::size_t peers, std::size_t rooms) {
  const double now = clock_(), cpuNow = ProcessCpuSeconds();
  if (now > cpuAt_) cpu_ = (cpuNow - cpuSeconds_) / (now - cpuAt_);
  cpuAt_ = now;
  cpuSeconds_ = cpuNow;
  nextHeartbeat_ = now + config_.heartbeat;
  heartbeatBusy_ = true;
  const std::string ttl = Ms(config_.nodeTtl), node = Key("node:" + config_.nodeId);
  RedisCommand owner{"EVAL", kOwnerScript, "1", Key("owner:" + config_.nodeId), token_, ttl};
  std::vector<RedisCommand> cmds{{"HSET", node, "address", config_.publicAddress, "region", config_.region, "peers",
                                  std::to_string(peers), "rooms", std::to_string(rooms), "cpu",
                                  std::to_string(static_cast<int>(cpu_ * 100)), "draining", draining_ ? "1" : "0"},
                                 {"PEXPIRE", node, ttl},
                                 {"SADD", Key("nodes"), config_.nodeId},
                                 {"PEXPIRE", Key("rooms:" + config_.nodeId), ttl},
                                 {"PEXPIRE", Key("listver:" + config_.nodeId), ttl}};
  for (const auto& [name, r] : mine_)
    if (!dirty_.count(name)) cmds.push_back({"PEXPIRE", Key("room:" + name), ttl});
  struct Result {
    long long owner = 0;
    std::string error;
    std::vector<NodeInfo> nodes;
  };
  auto result = std::make_shared<Result>();
  lane_.Submit(
      [=, this](RedisConnection& c) {
        auto held = c.Run(owner);
        if (!held) return false;
        if (held->IsError()) {
          result->error = held->str;
          return true;
        }
        result->owner = held->integer;
        if (result->owner < 0) return true;
        auto written = c.RunAll(cmds);
        if (!written) return false;
        for (const auto& r : *written)
          if (r.IsError()) result->error = r.str;
        return ReadNodes(c, result->nodes);
      },
      [=, this](bool ok) {
        heartbeatBusy_ = false;
        if (!ok) return;
        if (!result->error.empty()) {
          RedisReply failed;
          failed.type = RedisReply::Type::Error;
          failed.str = result->error;
          RedisError({failed});
          if (result->owner == 0 && !registered_) return;
        }
        if (result->owner < 0) {
          // Held by another token: a node that died a moment ago holds it
          // until its entry expires; one that still holds it after that runs.
          const double now = clock_();
          if (conflictSince_ == 0) {
            conflictSince_ = now;
            log::Warn("cluster: the node id ", config_.nodeId, " is held by another node; waiting for it to expire");
          }
          if (!conflict_ && now - conflictSince_ > config_.nodeTtl + config_.heartbeat) {
            log::Error("cluster: the node id ", config_.nodeId,
                       " is held by another running node; this node stays out of the directory");
            conflict_ = true;
          }
          registered_ = false;
          return;
        }
        conflict_ = false;
        conflictSince_ = 0;
        nodes_ = std::move(result->nodes);
        if (result->owner == 1 || !registered_) {
          // A first registration, or one that had expired (Redis restarted or
          // lost it, or this node was held up past its expiry): every room of
          // this node goes back into the directory.
          for (const auto& [name, r] : mine_) dirty_.insert(name);
          if (joined_)
            log::Info("cluster: registered again as node ", config_.nodeId, " with ", mine_.size(), " rooms");
          else
            log::Info("cluster: joined as node ", config_.nodeId, " of region ",
                      config_.region.empty() ? "(any)" : config_.region, " at ", config_.redis.host, ":",
                      config_.redis.port);
          joined_ = registered_ = true;
          nextList_ = 0;
          changed_ = true;
          StartFlush();
        }
      },
      Timeout());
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

void RedisCluster::StartFlush() {
  if (flushBusy_ || (dirty_.empty() && gone_.empty())) return;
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
  flushBusy_ = true;
  auto dirty = std::make_shared<std::set<std::string>>(std::move(dirty_));
  auto gone = std::make_shared<std::set<std::string>>(std::move(gone_));
  dirty_.clear();
  gone_.clear();
  lane_.Run(
      std::move(cmds),
      [=, this](RedisLane::Replies replies) {
        flushBusy_ = false;
        if (replies && RedisError(*replies).empty()) return;
        // Written again at the next chance, unless they changed since.
        for (const auto& name : *dirty)
          if (mine_.count(name)) dirty_.insert(name);
        for (const auto& name : *gone)
          if (!mine_.count(name)) gone_.insert(name);
      },
      Timeout());
}

void RedisCluster::StartListRead() {
  nextList_ = clock_() + config_.listInterval;
  std::vector<std::string> ids;
  for (const auto& n : nodes_)
    if (n.id != config_.nodeId) ids.push_back(n.id);
  listBusy_ = true;
  struct Result {
    bool changed = false;
    std::shared_ptr<const std::vector<DirectoryRoom>> rooms;
  };
  auto result = std::make_shared<Result>();
  // Reading, decoding and merging the lists happen on the lane's thread; the
  // node's own thread only swaps the merged list in.
  lane_.Submit(
      [=, this](RedisConnection& c) {
        std::map<std::string, OtherList> lists;
        bool changed = false;
        if (!ids.empty()) {
          RedisCommand versions{"MGET"};
          for (const auto& id : ids) versions.push_back(Key("listver:" + id));
          auto seen = c.Run(versions);
          if (!seen) {
            laneLists_.clear();
            return false;
          }
          // Each node counts its list's changes: only the lists that changed are read again.
          std::vector<RedisCommand> reads;
          std::vector<std::string> stale;
          for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::string version = i < seen->elements.size() ? seen->elements[i].str : "";
            auto known = laneLists_.find(ids[i]);
            if (known != laneLists_.end() && known->second.version == version && !version.empty()) {
              lists[ids[i]] = std::move(known->second);
              continue;
            }
            lists[ids[i]].version = version;
            reads.push_back({"HGETALL", Key("rooms:" + ids[i])});
            stale.push_back(ids[i]);
          }
          if (!reads.empty()) {
            auto hashes = c.RunAll(reads);
            if (!hashes) {
              laneLists_.clear();
              return false;
            }
            for (std::size_t i = 0; i < hashes->size(); ++i) {
              auto& rooms = lists[stale[i]].rooms;
              const auto& h = (*hashes)[i];
              for (std::size_t k = 0; k + 1 < h.elements.size(); k += 2) {
                DirectoryRoom r;
                if (Unpack(h.elements[k + 1].str, r) && r.name == h.elements[k].str) rooms.push_back(std::move(r));
              }
            }
          }
          changed = !reads.empty();
        }
        changed = changed || lists.size() != laneLists_.size();
        laneLists_ = std::move(lists);
        result->changed = changed;
        if (!changed) return true;
        auto merged = std::make_shared<std::vector<DirectoryRoom>>();
        for (const auto& [id, list] : laneLists_) merged->insert(merged->end(), list.rooms.begin(), list.rooms.end());
        std::sort(merged->begin(), merged->end(), [](const DirectoryRoom& a, const DirectoryRoom& b) {
          return a.created != b.created ? a.created < b.created : a.name < b.name;
        });
        result->rooms = std::move(merged);
        return true;
      },
      [=, this](bool ok) {
        listBusy_ = false;
        if (!ok || !result->changed || !registered_) return;
        others_ = result->rooms;
        changed_ = true;
      },
      Timeout() * 2);
}

void RedisCluster::ForEachRoom(const std::function<bool(const DirectoryRoom&)>& visit) const {
  auto older = [](const DirectoryRoom& a, const DirectoryRoom& b) {
    return a.created != b.created ? a.created < b.created : a.name < b.name;
  };
  // The other nodes' rooms are sorted already; this node's few are merged in.
  std::vector<const DirectoryRoom*> mine;
  mine.reserve(mine_.size());
  for (const auto& [name, r] : mine_) mine.push_back(&r);
  std::sort(mine.begin(), mine.end(), [&](const DirectoryRoom* a, const DirectoryRoom* b) { return older(*a, *b); });
  auto other = others_->begin();
  auto here = mine.begin();
  while (other != others_->end() || here != mine.end()) {
    const bool takeHere = other == others_->end() || (here != mine.end() && older(**here, *other));
    if (!visit(takeHere ? **here++ : *other++)) return;
  }
}

bool RedisCluster::ReadNodes(RedisConnection& c, std::vector<NodeInfo>& out) const {
  // A node heartbeated within two periods (and half a second of slack) takes new rooms.
  const long long freshPttl = static_cast<long long>((config_.nodeTtl - 2 * config_.heartbeat - 0.5) * 1000);
  auto ids = c.Run({"SMEMBERS", Key("nodes")});
  if (!ids) return false;
  std::vector<RedisCommand> reads;
  for (const auto& id : ids->elements) {
    reads.push_back({"HGETALL", Key("node:" + id.str)});
    reads.push_back({"PTTL", Key("node:" + id.str)});
  }
  auto hashes = c.RunAll(reads);
  if (!hashes) return false;
  std::vector<RedisCommand> dead;
  out.clear();
  for (std::size_t i = 0; i < ids->elements.size(); ++i) {
    const RedisReply& h = (*hashes)[2 * i];
    const std::string& id = ids->elements[i].str;
    const RedisReply* address = Field(h, "address");
    if (!address) {
      dead.push_back({"SREM", Key("nodes"), id});
      continue;
    }
    NodeInfo n{.id = id, .address = address->str};
    if (auto* p = Field(h, "peers")) n.peers = std::atoll(p->str.c_str());
    if (auto* r = Field(h, "rooms")) n.rooms = std::atoll(r->str.c_str());
    if (auto* u = Field(h, "cpu")) n.cpu = std::atof(u->str.c_str()) / 100;
    if (auto* d = Field(h, "draining")) n.draining = d->str == "1";
    n.fresh = (*hashes)[2 * i + 1].integer >= freshPttl;
    out.push_back(std::move(n));
  }
  if (!dead.empty()) c.RunAll(dead);
  return true;
}

std::string RedisCluster::Choose(std::vector<NodeInfo>& nodes, NodeInfo self, bool draining) {
  // Of two nodes picked at random (this one among them), the less loaded by
  // connections held, then rooms; this node wins a tie (no redirect). Two
  // random choices keep nodes that place rooms at once, on the same stale
  // loads, from all sending them to one node. Only nodes that heartbeated
  // lately and are not draining are candidates. Rooms this node placed since
  // a node last reported its load count on it, so a burst spreads.
  const double now = clock_();
  for (auto it = lanePlaced_.begin(); it != lanePlaced_.end();)
    it = now - it->second.first > 2 * config_.heartbeat ? lanePlaced_.erase(it) : std::next(it);
  std::vector<NodeInfo*> candidates;
  if (!draining) candidates.push_back(&self);
  for (auto& n : nodes)
    if (n.id != config_.nodeId && n.fresh && !n.draining) candidates.push_back(&n);
  for (NodeInfo* n : candidates)
    if (auto placed = lanePlaced_.find(n->id); placed != lanePlaced_.end()) {
      n->peers += placed->second.second;
      n->rooms += placed->second.second;
    }
  if (candidates.empty()) return config_.nodeId;
  if (candidates.size() == 1) return candidates[0]->id;
  std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
  std::size_t a = pick(laneRandom_), b = pick(laneRandom_);
  while (b == a) b = pick(laneRandom_);
  auto lighter = [](const NodeInfo& x, const NodeInfo& y) {
    return x.peers != y.peers ? x.peers < y.peers : x.rooms < y.rooms;
  };
  const NodeInfo* best = candidates[lighter(*candidates[b], *candidates[a]) ? b : a];
  if (!lighter(*candidates[a], *candidates[b]) && !lighter(*candidates[b], *candidates[a]))
    best = candidates[std::min(a, b)];
  if (best->id != config_.nodeId) {
    auto& placed = lanePlaced_[best->id];
    placed.first = now;
    placed.second++;
  }
  log::Debug("cluster: a new room goes to ", best->id, " (of ", candidates.size(), " nodes)");
  return best->id;
}

void RedisCluster::ReturnHeld(PeerId peer) {
  auto it = held_.find(peer);
  if (it == held_.end()) return;
  ++reservationsReturned_;
  lane_.Run({{"ZREM", Key("res:" + it->second.room), it->second.ticketId}}, nullptr, Timeout());
  held_.erase(it);
}

void RedisCluster::Left(PeerId peer) { held_.erase(peer); }

void RedisCluster::TakeSlot(SlotRequest request, std::function<void(SlotAnswer)> done) {
  ReturnHeld(request.holder.peer);
  if (!Available()) {
    done(SlotAnswer{.result = ClaimResult::Unavailable,
                    .room = request.room,
                    .here = true,
                    .make = false,
                    .place = {},
                    .reason = "the room directory of the cluster cannot be reached"});
    return;
  }
  const std::string life = Ms(config_.reservationLife);
  const bool local = request.op == Op::JoinRoom && mine_.count(request.room);
  const std::string ticketId = local ? std::string() : NewTicketId();
  RedisCommand cmd;
  int nodeArg = -1;  // where the command names the node for a room to be made
  switch (request.op) {
    case Op::JoinRoom: {
      // The directory may not have seen a room of this node yet (the flush runs first: one lane, in order).
      if (local && dirty_.count(request.room)) StartFlush();
      auto it = mine_.find(request.room);
      const std::string version = it != mine_.end() ? it->second.version : request.holder.version;
      cmd = {"EVAL",  kClaimScript, "2", Key("room:" + request.room), Key("res:" + request.room),
             version, ticketId,     life};
      break;
    }
    case Op::JoinRandom:
    case Op::JoinRandomOrCreate: {
      if (request.op == Op::JoinRandomOrCreate) nodeArg = 8;
      cmd = {"EVAL",
             kMatchScript,
             "0",
             prefix_,
             request.holder.version,
             ticketId,
             life,
             PoolId(request.holder.version, request.maxPlayers, request.expected),
             {},
             std::to_string(request.maxPlayers),
             request.room};
      for (const auto& c : request.candidates) cmd.push_back(c);
      break;
    }
    default: {
      nodeArg = 6;
      cmd = {"EVAL", kNameScript, "1", Key("seq"), prefix_, request.room, {}, Ms(config_.ticketLife)};
      break;
    }
  }
  struct Result {
    std::vector<NodeInfo> nodes;
    std::string picked, address;
    std::optional<RedisReply> reply;
  };
  auto result = std::make_shared<Result>();
  const NodeInfo self{.id = config_.nodeId,
                      .address = config_.publicAddress,
                      .peers = static_cast<long long>(lastPeers_),
                      .rooms = static_cast<long long>(lastRooms_)};
  const bool draining = draining_;
  auto shared = std::make_shared<SlotRequest>(std::move(request));
  ++asking_;
  lane_.Submit(
      [this, result, cmd = std::move(cmd), nodeArg, self, draining](RedisConnection& c) mutable {
        if (nodeArg >= 0) {
          // A new room goes to a node by the loads of this moment.
          if (!ReadNodes(c, result->nodes)) return false;
          result->picked = Choose(result->nodes, self, draining);
          cmd[static_cast<std::size_t>(nodeArg)] = result->picked;
        }
        auto reply = c.Run(cmd);
        if (!reply) return false;
        result->reply = std::move(*reply);
        // Where the room's node is, as it registered itself.
        const auto& e = result->reply->elements;
        const std::string node = nodeArg == 6             ? result->picked
                                 : cmd[1] == kClaimScript ? (e.size() > 1 ? e[1].str : std::string())
                                                          : (e.size() > 2 ? e[2].str : std::string());
        if (!node.empty() && node != config_.nodeId && !e.empty() && (e[0].str == "ok" || e[0].str == "created")) {
          auto address = c.Run({"HGET", Key("node:" + node), "address"});
          if (!address) return false;
          result->address = address->str;
        }
        return true;
      },
      [this, shared, ticketId, result, done = std::move(done)](bool ok) {
        --asking_;
        if (!ok) {
          done(SlotAnswer{.result = ClaimResult::Unavailable,
                          .room = shared->room,
                          .here = true,
                          .make = false,
                          .place = {},
                          .reason = "the room directory of the cluster cannot be reached"});
          return;
        }
        if (!result->nodes.empty()) nodes_ = result->nodes;
        Answered(*shared, ticketId, result->picked, result->address, *result->reply, done);
      },
      Timeout());
}

void RedisCluster::Answered(const SlotRequest& request, const std::string& ticketId, const std::string& picked,
                            const std::string& address, const RedisReply& reply,
                            const std::function<void(SlotAnswer)>& done) {
  SlotAnswer a{
      .result = ClaimResult::NotFound, .room = request.room, .here = true, .make = false, .place = {}, .reason = {}};
  const std::string error = RedisError({reply});
  if (!error.empty() || reply.elements.size() < 2) {
    a.result = ClaimResult::Unavailable;
    a.reason = Describe(error);
    return done(a);
  }
  // The claim script answers {status, node}, the name script {status, name},
  // the matchmaking script {status, room, node}.
  const std::string& status = reply.elements[0].str;
  std::string node = reply.elements[1].str;
  if (request.op == Op::CreateRoom) {
    a.room = reply.elements[1].str;
    node = picked;
    a.make = true;
  } else if (request.op != Op::JoinRoom) {
    a.room = reply.elements[1].str;
    node = reply.elements.size() > 2 ? reply.elements[2].str : std::string();
    a.make = status == "created";
  }
  if (status == "full") a.result = ClaimResult::Full;
  else if (status == "closed") a.result = ClaimResult::Closed;
  else if (status == "taken") a.result = ClaimResult::NameTaken;
  else if (status == "ok" || status == "created") a.result = ClaimResult::Ok;
  if (a.result != ClaimResult::Ok) return done(a);
  a.here = node == config_.nodeId;
  if (a.here) {
    // A slot of this node's pool or list, held by a reservation: it counts as a participant now.
    if (!ticketId.empty() && request.op != Op::CreateRoom)
      lane_.Run({{"EVAL", kAdmitScript, "2", Key("room:" + a.room), Key("res:" + a.room), ticketId}}, nullptr,
                Timeout());
    return done(a);
  }
  if (address.empty()) {
    // A node that has gone: the reservation expires by itself.
    a.result = ClaimResult::NotFound;
    a.here = true;
    return done(a);
  }
  const Op op = request.op == Op::JoinRoom                       ? Op::JoinRoom
                : request.op == Op::CreateRoom                   ? Op::CreateRoom
                : a.make || request.op == Op::JoinRandomOrCreate ? Op::JoinRandomOrCreate
                                                                 : Op::JoinRandom;
  Ticket t{.op = op,
           .room = a.room,
           .node = node,
           .nickname = request.holder.nickname,
           .version = request.holder.version,
           .expires = WallSeconds() + config_.ticketLife,
           .id = ticketId.empty() ? NewTicketId() : ticketId,
           .address = request.holder.address};
  a.place = Placement{.address = address, .ticket = key_.Issue(t)};
  if (request.op != Op::CreateRoom)
    held_[request.holder.peer] = Held{.room = a.room, .ticketId = t.id, .since = clock_()};
  done(a);
}

std::optional<Admission> RedisCluster::Admit(const std::string& text, const SlotHolder& holder, std::string& reason) {
  auto t = key_.Open(text);
  const double now = WallSeconds();
  if (!t) reason = "ticket not valid";
  else if (t->node != config_.nodeId) reason = "ticket for another server";
  else if (t->expires < now) reason = "ticket expired";
  else if (t->nickname != holder.nickname || t->version != holder.version || t->address != holder.address)
    reason = "ticket issued to someone else";
  else if (t->op != Op::JoinRoom && t->op != Op::JoinRandom && t->op != Op::JoinRandomOrCreate &&
           t->op != Op::CreateRoom)
    reason = "ticket not valid";
  else if (!used_.Use(t->id, t->expires, now)) reason = "ticket already used";
  else {
    if (t->op != Op::CreateRoom)
      lane_.Run({{"EVAL", kAdmitScript, "2", Key("room:" + t->room), Key("res:" + t->room), t->id}}, nullptr,
                Timeout());
    return Admission{.op = t->op, .room = t->room, .ticketId = t->id};
  }
  return std::nullopt;
}

void RedisCluster::PublishChat(const std::string& channel, const std::string& sender, const std::string& message) {
  if (outbox_.size() >= config_.chatQueue) {
    if (chatDropped_++ == 0) log::Warn("cluster: chat for other nodes is piling up; dropping the oldest lines");
    outbox_.pop_front();
  }
  outbox_.push_back(OutgoingChat{
      .channel = channel,
      .packed = Pack(ChatEnvelope{.node = config_.nodeId, .channel = channel, .sender = sender, .message = message}),
      .at = clock_()});
}

void RedisCluster::StartChatWrite() {
  // Lines kept longer than a chat is worth while Redis was away go.
  const double now = clock_();
  std::size_t stale = 0;
  while (!outbox_.empty() && now - outbox_.front().at > config_.chatKeep) {
    outbox_.pop_front();
    ++stale;
  }
  if (stale > 0) {
    chatDropped_ += stale;
    log::Warn("cluster: dropped ", stale, " chat lines that could not reach the other nodes in ", config_.chatKeep,
              " s");
  }
  if (outbox_.empty()) return;
  const std::size_t count = std::min<std::size_t>(outbox_.size(), 64);
  std::vector<RedisCommand> cmds;
  for (std::size_t i = 0; i < count; ++i) {
    const OutgoingChat& line = outbox_[i];
    const std::string history = Key("chathist:" + line.channel);
    cmds.push_back({"XADD", Key("chatlog"), "MAXLEN", "~", kChatLogMax, "*", "m", line.packed});
    cmds.push_back({"RPUSH", history, line.packed});
    cmds.push_back({"LTRIM", history, "-" + std::to_string(config_.chatHistory), "-1"});
    cmds.push_back({"EXPIRE", history, std::to_string(static_cast<long long>(config_.chatHistoryTtl))});
  }
  chatWriteBusy_ = true;
  lane_.Run(
      std::move(cmds),
      [this, count](RedisLane::Replies replies) {
        chatWriteBusy_ = false;
        if (!replies || !RedisError(*replies).empty()) {
          nextChatWrite_ = clock_() + 0.2;
          return;
        }
        outbox_.erase(outbox_.begin(), outbox_.begin() + static_cast<std::ptrdiff_t>(std::min(count, outbox_.size())));
      },
      Timeout());
}

void RedisCluster::StartChatRead() {
  // Every node reads the region's chat stream from where it left off, so
  // lines written while this node could not read still arrive once it can.
  chatReadBusy_ = true;
  struct Result {
    std::string lastId;
    std::vector<ChatEnvelope> lines;
  };
  auto result = std::make_shared<Result>();
  const std::string stream = Key("chatlog"), from = chatLastId_;
  chatLane_.Submit(
      [=](RedisConnection& c) {
        std::string id = from;
        if (id.empty()) {
          auto last = c.Run({"XREVRANGE", stream, "+", "-", "COUNT", "1"});
          if (!last) return false;
          id = !last->IsError() && !last->elements.empty() && !last->elements[0].elements.empty()
                   ? last->elements[0].elements[0].str
                   : "0-0";
        }
        result->lastId = id;
        auto read = c.Run({"XREAD", "COUNT", "256", "BLOCK", "200", "STREAMS", stream, id});
        if (!read) return false;
        // {{stream, {{id, {"m", payload}}, ...}}}
        if (read->type != RedisReply::Type::Array || read->elements.empty()) return true;
        const RedisReply& entries = read->elements[0].elements.size() > 1 ? read->elements[0].elements[1] : *read;
        for (const auto& e : entries.elements) {
          if (e.elements.size() < 2) continue;
          result->lastId = e.elements[0].str;
          const RedisReply* payload = Field(e.elements[1], "m");
          ChatEnvelope env;
          if (payload && Unpack(payload->str, env)) result->lines.push_back(std::move(env));
        }
        return true;
      },
      [=, this](bool ok) {
        chatReadBusy_ = false;
        // Where reading starts is kept even when the read itself failed, so
        // lines written meanwhile are not skipped.
        if (!result->lastId.empty()) chatLastId_ = result->lastId;
        if (!ok) {
          nextChatRead_ = clock_() + 0.2;
          return;
        }
        for (const auto& e : result->lines)
          if (e.node != config_.nodeId && onChat) onChat(e.channel, e.sender, e.message);
      },
      Timeout());
}

void RedisCluster::ChatHistory(const std::string& channel, std::size_t count,
                               std::function<void(std::optional<std::vector<ChatLine>>)> done) {
  if (count == 0) return done(std::vector<ChatLine>{});
  if (!Available()) return done(std::nullopt);
  count = std::min(count, config_.chatHistory);
  ++asking_;
  lane_.Run(
      {{"LRANGE", Key("chathist:" + channel), "-" + std::to_string(count), "-1"}},
      [this, done = std::move(done)](RedisLane::Replies replies) {
        --asking_;
        if (!replies || replies->front().IsError()) return done(std::nullopt);
        std::vector<ChatLine> lines;
        for (const auto& e : replies->front().elements) {
          ChatEnvelope env;
          if (Unpack(e.str, env)) lines.push_back({std::move(env.sender), std::move(env.message)});
        }
        done(std::move(lines));
      },
      Timeout());
}

RedisCluster::Health RedisCluster::GetHealth() const {
  Health h;
  h.state = lane_.GetState();
  h.registered = registered_;
  h.conflict = conflict_;
  h.lastError = !loggedError_.empty() ? loggedError_ : lane_.LastError();
  h.lane = lane_.GetStats();
  h.nodes = nodes_.size();
  h.otherRooms = others_->size();
  h.chatQueued = outbox_.size();
  h.reservationsHeld = held_.size();
  h.redisErrors = redisErrors_;
  h.chatDropped = chatDropped_;
  h.reservationsReturned = reservationsReturned_;
  return h;
}

}  // namespace net::cluster
