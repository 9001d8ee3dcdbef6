#pragma once
// The Lua scripts of the cluster's directory (see RedisCluster.h for the
// keys). Each runs atomically in Redis, which is what keeps two nodes from
// overfilling a room or taking one name. Some name keys inside them (a
// pool's rooms, the counter's names): one Redis allows that, Redis Cluster
// would need them declared.

namespace net::cluster {

// Holds the node id for the running node: 1 when it was free (a first or a
// renewed registration: everything is written again), 0 when it was ours,
// -1 when another node holds it. KEYS[1] owner key; ARGV: token, ttl ms.
inline constexpr const char* kOwnerScript = R"lua(
local v = redis.call('GET', KEYS[1])
if not v then
  redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
  return 1
end
if v ~= ARGV[1] then return -1 end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return 0
)lua";

// A node leaving cleanly takes its keys along, when the id is still its own.
// KEYS[1] owner key; ARGV: token, prefix, node id, then its room names.
inline constexpr const char* kLeaveScript = R"lua(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
local p = ARGV[2]
redis.call('SREM', p .. 'nodes', ARGV[3])
redis.call('DEL', KEYS[1], p .. 'node:' .. ARGV[3], p .. 'rooms:' .. ARGV[3], p .. 'listver:' .. ARGV[3])
for i = 4, #ARGV do redis.call('DEL', p .. 'room:' .. ARGV[i], p .. 'res:' .. ARGV[i]) end
return 1
)lua";

// Takes a slot in KEYS[1] (room) against live reservations in KEYS[2].
// ARGV: version, ticket id ('' takes the slot for a joiner on the room's own
// node), reservation ms. Returns {status, node}.
inline constexpr const char* kClaimScript = R"lua(
local r = redis.call('HMGET', KEYS[1], 'node', 'version', 'max', 'open', 'visible', 'humans')
if not r[1] or r[2] ~= ARGV[1] then return {'missing', ''} end
if r[4] ~= '1' then return {'closed', r[1]} end
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', now)
if tonumber(r[6]) + redis.call('ZCARD', KEYS[2]) >= tonumber(r[3]) then return {'full', r[1]} end
if ARGV[2] == '' then
  redis.call('HINCRBY', KEYS[1], 'humans', 1)
else
  redis.call('ZADD', KEYS[2], now + tonumber(ARGV[3]), ARGV[2])
  redis.call('PEXPIRE', KEYS[2], tonumber(ARGV[3]) * 2)
end
return {'ok', r[1]}
)lua";

// Matchmaking: a slot in the oldest open room of the pool (rooms made for the
// same filter), else in the first candidate with room; else, when a node is
// given, a new room of the pool on that node, whose slots the next finders
// take before it even exists. Rooms of the pool that have gone leave it.
// ARGV: prefix, version, ticket id, reservation ms, pool id, node for a new
// room ('' none), its size, its name ('' one from the counter), candidates...
// Returns {status ('ok', 'created', 'missing', 'taken'), room, node}.
inline constexpr const char* kMatchScript = R"lua(
local p = ARGV[1]
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local life = tonumber(ARGV[4])
local function hold(res)
  redis.call('ZADD', res, now + life, ARGV[3])
  redis.call('PEXPIRE', res, life * 2)
end
local function try(name)
  local r = redis.call('HMGET', p .. 'room:' .. name, 'node', 'version', 'max', 'open', 'visible', 'humans')
  if not r[1] then return nil, true end
  if r[2] ~= ARGV[2] or r[4] ~= '1' or r[5] ~= '1' then return nil, false end
  local res = p .. 'res:' .. name
  redis.call('ZREMRANGEBYSCORE', res, '-inf', now)
  local taken = tonumber(r[6]) + redis.call('ZCARD', res)
  if taken == 0 or taken >= tonumber(r[3]) then return nil, false end
  hold(res)
  return r[1], false
end
local pool = p .. 'pool:' .. ARGV[5]
for _, name in ipairs(redis.call('ZRANGE', pool, 0, 63)) do
  local node, gone = try(name)
  if node then return {'ok', name, node} end
  if gone then redis.call('ZREM', pool, name) end
end
for i = 9, #ARGV do
  local node = try(ARGV[i])
  if node then return {'ok', ARGV[i], node} end
end
if ARGV[6] == '' then return {'missing', '', ''} end
local name = ARGV[8]
if name == '' then
  repeat name = 'room-' .. redis.call('INCR', p .. 'seq') until redis.call('EXISTS', p .. 'room:' .. name) == 0
elseif redis.call('EXISTS', p .. 'room:' .. name) == 1 then
  return {'taken', name, ''}
end
local key = p .. 'room:' .. name
redis.call('HSET', key, 'node', ARGV[6], 'version', ARGV[2], 'max', ARGV[7], 'open', '1', 'visible', '1',
           'humans', '0', 'created', tostring(now))
redis.call('PEXPIRE', key, life * 2)
hold(p .. 'res:' .. name)
redis.call('ZADD', pool, now, name)
redis.call('PEXPIRE', pool, 3600000)
return {'created', name, ARGV[6]}
)lua";

// A reservation turns into a participant: KEYS[1] room, KEYS[2] reservations, ARGV[1] ticket id.
inline constexpr const char* kAdmitScript = R"lua(
if redis.call('ZREM', KEYS[2], ARGV[1]) == 1 and redis.call('EXISTS', KEYS[1]) == 1 then
  redis.call('HINCRBY', KEYS[1], 'humans', 1)
end
return 1
)lua";

// Holds a name for a room about to be made on ARGV[3] (closed until it is
// published). A name from the counter that a living room has is skipped, so a
// counter that started over (a restarted Redis) still gives free names.
// KEYS[1] counter; ARGV: prefix, name ('' one from the counter), node, ms.
inline constexpr const char* kNameScript = R"lua(
local name = ARGV[2]
if name == '' then
  repeat name = 'room-' .. redis.call('INCR', KEYS[1]) until redis.call('EXISTS', ARGV[1] .. 'room:' .. name) == 0
elseif redis.call('EXISTS', ARGV[1] .. 'room:' .. name) == 1 then
  return {'taken', name}
end
local key = ARGV[1] .. 'room:' .. name
redis.call('HSET', key, 'node', ARGV[3], 'version', '', 'max', '0', 'open', '0', 'visible', '0', 'humans', '0')
redis.call('PEXPIRE', key, ARGV[4])
return {'ok', name}
)lua";

}  // namespace net::cluster
