#pragma once
// Maps region codes to service addresses. An address is "host:port" or
// "embedded" (the room service running inside the game). Regions without an
// entry use the fallback, which is "embedded" unless the settings say otherwise.
// Settings file (JSON): {"default": "embedded", "regions": {"eu": "10.0.0.5:7777"}}
#include <map>
#include <optional>
#include <string>

namespace net {

inline constexpr const char* kEmbeddedAddress = "embedded";

class RegionTable {
 public:
  std::string AddressOf(const std::string& region) const;
  void Set(const std::string& region, std::string address) { addresses_[region] = std::move(address); }
  void SetFallback(std::string address) { fallback_ = std::move(address); }
  // Reads a settings file; on a missing or malformed file returns false, sets
  // `error` and leaves the table unchanged.
  bool Load(const std::string& path, std::string* error = nullptr);
  bool Parse(const std::string& json, std::string* error = nullptr);

 private:
  std::map<std::string, std::string> addresses_;
  std::string fallback_ = kEmbeddedAddress;
};

struct HostPort {
  std::string host;
  std::uint16_t port = 0;
};
// "host:port" with a port of 1..65535; nullopt otherwise.
std::optional<HostPort> ParseHostPort(const std::string& address);

struct WebSocketUrl {
  bool secure = false;  // wss
  std::string host;
  std::uint16_t port = 0;
  std::string path = "/ws";
};
// "ws://host:port[/path]" or "wss://..." (the port defaults to 80 or 443, the
// path to "/ws"); nullopt otherwise.
std::optional<WebSocketUrl> ParseWebSocketUrl(const std::string& url);
// A room service's address: "host:port" (ENet) or a WebSocket URL.
bool IsServiceAddress(const std::string& address);

}  // namespace net
