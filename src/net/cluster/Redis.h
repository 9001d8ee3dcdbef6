#pragma once
// A small synchronous Redis client over hiredis: one connection, commands as
// argument lists (so no value is ever spliced into a command text), pipelined
// batches, and a non-blocking read for a subscriber connection. A connection
// error closes the connection; the owner reconnects when it sees fit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct redisContext;

namespace net::cluster {

struct RedisReply {
  enum class Type { Nil, Integer, String, Array, Status, Error };
  Type type = Type::Nil;
  long long integer = 0;
  std::string str;  // String, Status and Error
  std::vector<RedisReply> elements;

  bool IsError() const { return type == Type::Error; }
  bool IsNil() const { return type == Type::Nil; }
};

using RedisCommand = std::vector<std::string>;

class RedisConnection {
 public:
  RedisConnection() = default;
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Connects with `timeoutMs` for the connect and for every later command,
  // authenticates when a password is given, and checks that Redis answers.
  bool Connect(const std::string& host, std::uint16_t port, int timeoutMs, std::string* error = nullptr,
               const std::string& password = {});
  bool Connected() const { return ctx_ != nullptr; }
  void Close();

  // One command; nullopt on a connection error (the connection is closed then).
  // A Redis error reply is returned as a reply of type Error.
  std::optional<RedisReply> Run(const RedisCommand& command);
  // Several commands in one round trip; nullopt on a connection error.
  std::optional<std::vector<RedisReply>> RunAll(const std::vector<RedisCommand>& commands);

  // Subscriber use: sends without waiting for the answer.
  bool Send(const RedisCommand& command);
  // Takes every reply that has arrived without blocking; false on a connection error.
  bool ReadAvailable(std::vector<RedisReply>& out);

  const std::string& LastError() const { return lastError_; }

 private:
  bool Append(const RedisCommand& command);
  void Fail();
  redisContext* ctx_ = nullptr;
  std::string lastError_;
};

struct RedisAddress {
  std::string host;
  std::uint16_t port = 6379;
};
// "redis://HOST:PORT" (the port may be left out); nullopt when malformed.
std::optional<RedisAddress> ParseRedisUrl(const std::string& url);

}  // namespace net::cluster
