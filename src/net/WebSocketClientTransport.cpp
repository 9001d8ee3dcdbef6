#include "net/WebSocketClientTransport.h"

#include <libwebsockets.h>

#include <chrono>
#include <deque>
#include <vector>

#include "net/EnetTransport.h"
#include "net/Regions.h"
#include "net/WebSocketWire.h"
#include "platform/core/Log.h"

namespace net {
namespace {

// lws keeps a table per context sized by its fd limit: a client needs a few.
constexpr unsigned kClientFds = 8;
constexpr double kPingSeconds = 1.0;

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class WebSocketClient final : public ClientTransport {
 public:
  ~WebSocketClient() override {
    if (context_) lws_context_destroy(context_);
  }

  bool Start(const WebSocketUrl& url) {
    RouteWebSocketLogs();
    host_ = url.host;
    path_ = url.path;
    protocols_[0] = {"arena", &WebSocketClient::Callback, 0, 64 * 1024, 0, nullptr, 0};
    protocols_[1] = {};
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = protocols_;
    info.user = this;
    info.fd_limit_per_thread = kClientFds;
    if (url.secure) info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    context_ = lws_create_context(&info);
    if (!context_) return false;
    lws_client_connect_info c{};
    c.context = context_;
    c.address = host_.c_str();
    c.port = url.port;
    c.path = path_.c_str();
    c.host = host_.c_str();
    c.origin = host_.c_str();
    c.protocol = "arena";
    c.ssl_connection = url.secure ? LCCSCF_USE_SSL : 0;
    c.pwsi = &wsi_;
    c.userdata = this;
    if (!lws_client_connect_via_info(&c)) {
      // Reported the way an unreachable server is: a Disconnected event.
      events_.push_back(TransportEvent{TransportEvent::Kind::Disconnected, 0, Channel::Reliable, {}});
      wsi_ = nullptr;
    }
    return true;
  }

  bool Poll(TransportEvent& event) override {
    if (events_.empty() && wsi_ && !ended_) lws_service(context_, -1);
    if (events_.empty()) return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
  }

  void Send(Channel channel, std::span<const std::uint8_t> data) override {
    Queue(FrameMessage(static_cast<std::uint8_t>(channel), data));
  }

  // False when the connection is not open.
  bool Queue(std::vector<std::uint8_t> message) {
    if (!wsi_ || !open_ || ended_) return false;
    const std::size_t n = message.size() - LWS_PRE;
    sent_ += n + FrameHeaderBytes(n, true);
    out_.push_back(std::move(message));
    lws_callback_on_writable(wsi_);
    return true;
  }

  void Disconnect() override {
    if (!wsi_ || ended_) return;
    ended_ = true;
    events_.clear();
    out_.clear();
    lws_set_timeout(wsi_, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_SYNC);
    wsi_ = nullptr;
  }

  void Flush() override {
    if (wsi_ && !ended_) lws_service(context_, -1);
  }

  double RoundTripMs() const override { return rttMs_; }
  std::uint64_t BytesReceived() const override { return received_; }
  std::uint64_t BytesSent() const override { return sent_; }

 private:
  static int Callback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in, std::size_t len) {
    auto* self = static_cast<WebSocketClient*>(lws_context_user(lws_get_context(wsi)));
    if (!self || self->ended_) return reason == LWS_CALLBACK_CLIENT_WRITEABLE ? -1 : 0;
    switch (reason) {
      case LWS_CALLBACK_CLIENT_ESTABLISHED:
        self->open_ = true;
        self->Push(TransportEvent::Kind::Connected);
        self->pingDue_ = true;
        lws_callback_on_writable(wsi);
        return 0;
      case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
      case LWS_CALLBACK_CLIENT_CLOSED:
        self->wsi_ = nullptr;
        self->open_ = false;
        self->Push(TransportEvent::Kind::Disconnected);
        return 0;
      case LWS_CALLBACK_CLIENT_RECEIVE: return self->Receive(wsi, static_cast<const std::uint8_t*>(in), len) ? 0 : -1;
      case LWS_CALLBACK_CLIENT_RECEIVE_PONG:
        if (self->pingSent_ > 0) {
          const double ms = (SteadySeconds() - self->pingSent_) * 1000;
          self->rttMs_ = self->rttMs_ < 0 ? ms : self->rttMs_ * 0.875 + ms * 0.125;
          self->pingSent_ = 0;
        }
        return 0;
      case LWS_CALLBACK_CLIENT_WRITEABLE: return self->Write(wsi) ? 0 : -1;
      default: return 0;
    }
  }

  void Push(TransportEvent::Kind kind) { events_.push_back(TransportEvent{kind, 0, Channel::Reliable, {}}); }

  bool Receive(lws* wsi, const std::uint8_t* data, std::size_t len) {
    if (!lws_frame_is_binary(wsi) || partial_.size() + len > kClientMaxPacketBytes + 1) {
      platform::log::Warn("net: closing the WebSocket connection to ", host_, ": a message not binary or too big");
      return false;
    }
    partial_.insert(partial_.end(), data, data + len);
    if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) return true;
    std::vector<std::uint8_t> message = std::move(partial_);
    partial_ = {};
    received_ += message.size() + FrameHeaderBytes(message.size(), false);
    if (message.empty() || message[0] > 1) {
      platform::log::Warn("net: closing the WebSocket connection to ", host_, ": a message on no channel");
      return false;
    }
    TransportEvent event{
        TransportEvent::Kind::Received, 0, message[0] == 0 ? Channel::Reliable : Channel::Unreliable, {}};
    event.data.assign(message.begin() + 1, message.end());
    events_.push_back(std::move(event));
    return true;
  }

  bool Write(lws* wsi) {
    // A ping now and then gives the round-trip estimate.
    const double now = SteadySeconds();
    if (pingDue_ || (pingSent_ == 0 && now - lastPing_ >= kPingSeconds)) {
      std::uint8_t ping[LWS_PRE + 1] = {};
      if (lws_write(wsi, ping + LWS_PRE, 0, LWS_WRITE_PING) < 0) return false;
      pingDue_ = false;
      pingSent_ = lastPing_ = now;
    }
    while (!out_.empty() && !lws_send_pipe_choked(wsi)) {
      std::vector<std::uint8_t>& m = out_.front();
      const std::size_t n = m.size() - LWS_PRE;
      if (lws_write(wsi, m.data() + LWS_PRE, n, LWS_WRITE_BINARY) < static_cast<int>(n)) return false;
      out_.pop_front();
    }
    if (!out_.empty()) lws_callback_on_writable(wsi);
    return true;
  }

  std::string host_, path_;
  lws_protocols protocols_[2]{};
  lws_context* context_ = nullptr;
  lws* wsi_ = nullptr;
  bool open_ = false, ended_ = false, pingDue_ = false;
  double pingSent_ = 0, lastPing_ = 0, rttMs_ = -1;
  std::deque<TransportEvent> events_;
  std::deque<std::vector<std::uint8_t>> out_;
  std::vector<std::uint8_t> partial_;
  std::uint64_t received_ = 0, sent_ = 0;
};

}  // namespace

std::unique_ptr<ClientTransport> ConnectWebSocket(const std::string& address) {
  const auto url = ParseWebSocketUrl(address);
  if (!url) return nullptr;
  auto client = std::make_unique<WebSocketClient>();
  if (!client->Start(*url)) return nullptr;
  return client;
}

bool SendRawWebSocketMessage(ClientTransport& transport, std::span<const std::uint8_t> message) {
  auto* client = dynamic_cast<WebSocketClient*>(&transport);
  if (!client) return false;
  std::vector<std::uint8_t> framed(LWS_PRE);
  framed.insert(framed.end(), message.begin(), message.end());
  return client->Queue(std::move(framed));
}

TransportFactory WebSocketTransportFactory() {
  return [](const std::string& address) { return ConnectWebSocket(address); };
}

}  // namespace net
