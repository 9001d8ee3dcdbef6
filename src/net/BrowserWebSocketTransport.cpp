#include "net/BrowserWebSocketTransport.h"

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <deque>
#include <vector>

#include "net/Regions.h"
#include "platform/core/Log.h"

namespace net {
namespace {

// The page's scheme for its service ("ws://" or "wss://") and its host
// ("name:port"), written into `out` (NUL-terminated, cut to `size`).
// clang-format off
EM_JS(void, arena_page_scheme, (char* out, int size), {
  stringToUTF8(location.protocol === "https:" ? "wss://" : "ws://", out, size);
});
EM_JS(void, arena_page_host, (char* out, int size), {
  stringToUTF8(location.host, out, size);
});
// clang-format on

std::string PageString(void (*read)(char*, int)) {
  char buf[512] = {};
  read(buf, sizeof buf);
  return buf;
}

// The bytes a WebSocket frame of `payload` bytes takes on the wire: the
// header, its extended length and, from the client, the mask.
std::uint64_t FrameBytes(std::size_t payload, bool masked) {
  const std::uint64_t length = payload < 126 ? 0 : payload < 65536 ? 2 : 8;
  return 2 + length + (masked ? 4 : 0) + payload;
}

class BrowserWebSocketTransport final : public ClientTransport {
 public:
  explicit BrowserWebSocketTransport(EMSCRIPTEN_WEBSOCKET_T socket) : socket_(socket) {
    emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
    emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
    emscripten_websocket_set_onerror_callback(socket_, this, OnError);
    emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
  }
  ~BrowserWebSocketTransport() override {
    // Deleting drops the handlers, so no callback reaches a gone transport.
    if (open_) emscripten_websocket_close(socket_, 1000, "bye");
    emscripten_websocket_delete(socket_);
  }

  bool Poll(TransportEvent& event) override {
    if (events_.empty()) return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
  }

  void Send(Channel channel, std::span<const std::uint8_t> data) override {
    if (!open_) return;
    out_.assign(1, static_cast<std::uint8_t>(channel));
    out_.insert(out_.end(), data.begin(), data.end());
    if (emscripten_websocket_send_binary(socket_, out_.data(), static_cast<std::uint32_t>(out_.size())) ==
        EMSCRIPTEN_RESULT_SUCCESS)
      bytesSent_ += FrameBytes(out_.size(), true);
  }

  void Disconnect() override {
    if (!open_) return;
    emscripten_websocket_close(socket_, 1000, "bye");
    End();
  }

  // The browser sends each message as it is given.
  void Flush() override {}
  std::uint64_t BytesReceived() const override { return bytesReceived_; }
  std::uint64_t BytesSent() const override { return bytesSent_; }

 private:
  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
    auto& t = *static_cast<BrowserWebSocketTransport*>(self);
    t.open_ = true;
    TransportEvent e;
    e.kind = TransportEvent::Kind::Connected;
    t.events_.push_back(std::move(e));
    return EM_TRUE;
  }
  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* m, void* self) {
    auto& t = *static_cast<BrowserWebSocketTransport*>(self);
    if (t.ended_) return EM_TRUE;
    t.bytesReceived_ += FrameBytes(m->numBytes, false);
    if (m->isText || m->numBytes == 0 || m->data[0] > static_cast<std::uint8_t>(Channel::Unreliable)) {
      platform::log::Warn("net: the service sent a message with no channel; closing");
      emscripten_websocket_close(t.socket_, 1002, "bad message");
      t.End();
      return EM_TRUE;
    }
    TransportEvent e;
    e.kind = TransportEvent::Kind::Received;
    e.channel = static_cast<Channel>(m->data[0]);
    e.data.assign(m->data + 1, m->data + m->numBytes);
    t.events_.push_back(std::move(e));
    return EM_TRUE;
  }
  static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* self) {
    static_cast<BrowserWebSocketTransport*>(self)->End();
    return EM_TRUE;
  }
  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent*, void* self) {
    static_cast<BrowserWebSocketTransport*>(self)->End();
    return EM_TRUE;
  }
  // One Disconnected event, whatever ended the connection.
  void End() {
    if (ended_) return;
    ended_ = true;
    open_ = false;
    TransportEvent e;
    e.kind = TransportEvent::Kind::Disconnected;
    events_.push_back(std::move(e));
  }

  EMSCRIPTEN_WEBSOCKET_T socket_;
  bool open_ = false, ended_ = false;
  std::deque<TransportEvent> events_;
  std::vector<std::uint8_t> out_;
  std::uint64_t bytesReceived_ = 0, bytesSent_ = 0;
};

}  // namespace

std::string BrowserServiceUrl(const std::string& address) {
  if (address.starts_with("ws://") || address.starts_with("wss://")) return address;
  const std::string host = address == kEmbeddedAddress ? PageString(arena_page_host) : address;
  return PageString(arena_page_scheme) + host + "/ws";
}

std::unique_ptr<ClientTransport> ConnectBrowserWebSocket(const std::string& url) {
  if (!emscripten_websocket_is_supported()) return nullptr;
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url.c_str();
  attributes.protocols = "arena";
  const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
  if (socket <= 0) {
    platform::log::Warn("net: cannot open a WebSocket to ", url);
    return nullptr;
  }
  return std::make_unique<BrowserWebSocketTransport>(socket);
}

}  // namespace net
