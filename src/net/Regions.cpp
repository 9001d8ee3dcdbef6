#include "net/Regions.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace net {

std::string RegionTable::AddressOf(const std::string& region) const {
  auto it = addresses_.find(region);
  return it == addresses_.end() ? fallback_ : it->second;
}

bool RegionTable::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), error);
}

bool RegionTable::Parse(const std::string& text, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("region settings are not a JSON object");
  std::map<std::string, std::string> addresses;
  std::string fallback = fallback_;
  if (doc.contains("default")) {
    if (!doc["default"].is_string()) return fail("\"default\" must be a string");
    fallback = doc["default"].get<std::string>();
  }
  if (doc.contains("regions")) {
    if (!doc["regions"].is_object()) return fail("\"regions\" must be an object");
    for (auto& [k, v] : doc["regions"].items()) {
      if (!v.is_string()) return fail("address of region " + k + " must be a string");
      addresses[k] = v.get<std::string>();
    }
  }
  for (const auto& [k, a] : addresses)
    if (a != kEmbeddedAddress && !IsServiceAddress(a)) return fail("bad address for region " + k + ": " + a);
  if (fallback != kEmbeddedAddress && !IsServiceAddress(fallback)) return fail("bad default address: " + fallback);
  addresses_ = std::move(addresses);
  fallback_ = std::move(fallback);
  return true;
}

std::optional<HostPort> ParseHostPort(const std::string& address) {
  // The last colon splits, so ::1:7777 gives host ::1 and port 7777.
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size()) return std::nullopt;
  unsigned port = 0;
  const char* first = address.data() + colon + 1;
  const char* last = address.data() + address.size();
  auto [ptr, ec] = std::from_chars(first, last, port);
  // Digits must run to the end: 7777x stops early and is refused.
  if (ec != std::errc() || ptr != last || port == 0 || port > 65535) return std::nullopt;
  return HostPort{address.substr(0, colon), static_cast<std::uint16_t>(port)};
}

bool IsServiceAddress(const std::string& address) { return ParseHostPort(address) || ParseWebSocketUrl(address); }

std::optional<WebSocketUrl> ParseWebSocketUrl(const std::string& url) {
  WebSocketUrl parsed;
  std::string rest;
  if (url.rfind("ws://", 0) == 0) {
    rest = url.substr(5);
  } else if (url.rfind("wss://", 0) == 0) {
    parsed.secure = true;
    rest = url.substr(6);
  } else {
    return std::nullopt;
  }
  const auto slash = rest.find('/');
  if (slash != std::string::npos) {
    parsed.path = rest.substr(slash);
    rest.resize(slash);
  }
  if (rest.empty()) return std::nullopt;
  if (auto hp = ParseHostPort(rest)) {
    parsed.host = hp->host;
    parsed.port = hp->port;
  } else if (rest.find(':') == std::string::npos) {
    parsed.host = rest;
    parsed.port = parsed.secure ? 443 : 80;
  } else {
    return std::nullopt;
  }
  return parsed;
}

}  // namespace net
