#pragma once
// What the WebSocket server and client share: the message framing (a channel
// byte before the payload) and where libwebsockets' log lines go.
#include <libwebsockets.h>

#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace net {

// A message ready for lws_write: LWS_PRE bytes of headroom, the channel
// byte, the payload.
inline std::vector<std::uint8_t> FrameMessage(std::uint8_t channel, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> message;
  message.reserve(LWS_PRE + 1 + data.size());
  message.resize(LWS_PRE + 1);
  message[LWS_PRE] = channel;
  message.insert(message.end(), data.begin(), data.end());
  return message;
}

// The bytes of one frame header for a message of `n` bytes; a client's
// frames carry a 4-byte mask as well.
inline std::size_t FrameHeaderBytes(std::size_t n, bool masked) {
  return (n < 126 ? 2 : n < 65536 ? 4 : 10) + (masked ? 4 : 0);
}

// libwebsockets' own errors go to the project's log as warnings (once per
// process), its warnings as debug lines; its chatter below that is dropped.
inline void RouteWebSocketLogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    lws_set_log_level(LLL_ERR | LLL_WARN, [](int level, const char* line) {
      std::string_view text = line;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
      if (level == LLL_ERR) platform::log::Warn("net: websockets: ", text);
      else platform::log::Debug("net: websockets: ", text);
    });
  });
}

}  // namespace net
