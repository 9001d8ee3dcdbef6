/*
 * Sends commands to Redis through a hiredis context and copies the answers into RedisReply values
 * the caller owns. Run and RunAll queue commands and then wait for as many replies, while Send and
 * ReadAvailable split writing from reading for a subscriber. They share ctx_, which is null while
 * disconnected; an error on it ends in Fail, which records the reason and closes. ParseRedisUrl
 * stands apart and only checks and splits an address.
 */
#include "net/cluster/Redis.h"

#include <hiredis.h>
#include <poll.h>

#include <charconv>

namespace net::cluster {
namespace {

// Copies the whole reply, nested arrays by recursion, so the hiredis object can be freed right
// after. Nil and types without a case here stay Nil.
RedisReply Convert(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.type = RedisReply::Type::Integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
      out.type = RedisReply::Type::String;
      out.str.assign(r->str, r->len);
      break;
    case REDIS_REPLY_STATUS:
      out.type = RedisReply::Type::Status;
      out.str.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.type = RedisReply::Type::Error;
      out.str.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.type = RedisReply::Type::Array;
      out.elements.reserve(r->elements);
      for (std::size_t i = 0; i < r->elements; ++i) out.elements.push_back(Convert(r->element[i]));
      break;
    default: break;
  }
  return out;
}

}  // namespace

RedisConnection::~RedisConnection() { Close(); }

bool RedisConnection::Connect(const std::string& host, std::uint16_t port, int timeoutMs, std::string* error,
                              const std::string& password) {
  Close();
  // 1500 ms becomes 1 s and 500000 microseconds.
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  redisContext* c = redisConnectWithTimeout(host.c_str(), port, tv);
  if (!c || c->err) {
    lastError_ = c ? c->errstr : "out of memory";
    if (error) *error = lastError_;
    if (c) redisFree(c);
    return false;
  }
  redisSetTimeout(c, tv);
  // Run works only with ctx_ set, so it is stored before the server has proved itself.
  ctx_ = c;
  // A first answer proves the server is Redis and will serve us (it may want a password).
  auto reply = password.empty() ? Run({"PING"}) : Run({"AUTH", password});
  if (reply && !reply->IsError()) return true;
  // Without a reply, Fail has already set lastError_ and closed the connection.
  if (reply) lastError_ = password.empty() ? reply->str : "Redis refused the password";
  if (error) *error = lastError_;
  Close();
  return false;
}

void RedisConnection::Close() {
  if (ctx_) redisFree(ctx_);
  ctx_ = nullptr;
}

void RedisConnection::Fail() {
  // errstr lives in the context, so it is copied before Close frees it.
  lastError_ = ctx_ && ctx_->err ? ctx_->errstr : "connection lost";
  Close();
}

bool RedisConnection::Append(const RedisCommand& command) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lens;
  argv.reserve(command.size());
  lens.reserve(command.size());
  for (const auto& a : command) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  // Passing lengths lets an argument hold spaces, line breaks or zero bytes.
  return redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data()) == REDIS_OK;
}

std::optional<RedisReply> RedisConnection::Run(const RedisCommand& command) {
  auto all = RunAll({command});
  if (!all) return std::nullopt;
  return std::move(all->front());
}

std::optional<std::vector<RedisReply>> RedisConnection::RunAll(const std::vector<RedisCommand>& commands) {
  if (!ctx_) return std::nullopt;
  // Everything is queued first; the first redisGetReply writes it out, and Redis answers in
  // command order, so out[i] belongs to commands[i].
  for (const auto& c : commands)
    if (!Append(c)) {
      Fail();
      return std::nullopt;
    }
  std::vector<RedisReply> out;
  out.reserve(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(ctx_, &raw) != REDIS_OK || !raw) {
      Fail();
      return std::nullopt;
    }
    out.push_back(Convert(static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
  }
  return out;
}

bool RedisConnection::Send(const RedisCommand& command) {
  if (!ctx_) return false;
  int done = 0;
  if (!Append(command)) return Fail(), false;
  // One write may take only part of the buffer; done turns 1 once it is empty.
  while (!done)
    if (redisBufferWrite(ctx_, &done) != REDIS_OK) return Fail(), false;
  return true;
}

bool RedisConnection::ReadAvailable(std::vector<RedisReply>& out) {
  if (!ctx_) return false;
  while (true) {
    void* raw = nullptr;
    // raw stays null when the buffered bytes hold no complete reply; only then is the socket
    // polled, without waiting, for more.
    if (redisGetReplyFromReader(ctx_, &raw) != REDIS_OK) return Fail(), false;
    if (raw) {
      out.push_back(Convert(static_cast<redisReply*>(raw)));
      freeReplyObject(raw);
      continue;
    }
    pollfd p{ctx_->fd, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0) return Fail(), false;
    if (ready == 0) return true;
    if (redisBufferRead(ctx_) != REDIS_OK) return Fail(), false;
  }
}

std::optional<RedisAddress> ParseRedisUrl(const std::string& url) {
  const std::string scheme = "redis://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  std::string rest = url.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  RedisAddress a;
  const auto colon = rest.rfind(':');
  a.host = rest.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string port = rest.substr(colon + 1);
    unsigned v = 0;
    auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), v);
    // from_chars stops at the first non-digit, so the end check rejects "6379x".
    if (ec != std::errc() || p != port.data() + port.size() || v == 0 || v > 65535) return std::nullopt;
    a.port = static_cast<std::uint16_t>(v);
  }
  if (a.host.empty() || a.host.find_first_of("/@ ") != std::string::npos) return std::nullopt;
  return a;
}

}  // namespace net::cluster
