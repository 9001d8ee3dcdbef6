#include "net/WebSocketServerTransport.h"

#include <ev.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include "net/WebFiles.h"
#include "net/WebSocketWire.h"
#include "platform/core/Log.h"

namespace net {
namespace {

constexpr const char* kGamePath = "/ws";
constexpr std::size_t kRxChunk = 64 * 1024;

// The address of a connection without its port; IPv4 peers of a dual-stack
// socket ("::ffff:a.b.c.d") as plain IPv4.
std::string PeerAddress(lws* wsi, int* port) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  *port = 0;
  if (getpeername(lws_get_socket_fd(wsi), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "?";
  char text[INET6_ADDRSTRLEN] = "?";
  if (ss.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    *port = ntohs(a->sin_port);
  } else if (ss.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
    *port = ntohs(a->sin6_port);
    if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) inet_ntop(AF_INET, &a->sin6_addr.s6_addr[12], text, sizeof text);
    else inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
  }
  return text;
}

// The last address of an X-Forwarded-For header (the one the proxy itself
// saw), or empty when there is none or it is no address.
std::string ForwardedFor(lws* wsi) {
  const int n = lws_hdr_total_length(wsi, WSI_TOKEN_X_FORWARDED_FOR);
  if (n <= 0 || n > 4096) return "";
  std::string header(static_cast<std::size_t>(n), '\0');
  if (lws_hdr_copy(wsi, header.data(), n + 1, WSI_TOKEN_X_FORWARDED_FOR) < 0) return "";
  std::string last = header.substr(header.rfind(',') == std::string::npos ? 0 : header.rfind(',') + 1);
  last.erase(0, last.find_first_not_of(' '));
  last.erase(last.find_last_not_of(' ') + 1);
  in6_addr probe{};
  if (inet_pton(AF_INET, last.c_str(), &probe) != 1 && inet_pton(AF_INET6, last.c_str(), &probe) != 1) return "";
  return last;
}

// The subnet an address is counted in: an IPv4 /24 or an IPv6 /64.
std::string SubnetOf(const std::string& address) {
  in6_addr v6{};
  if (address.find(':') != std::string::npos && inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
    char text[INET6_ADDRSTRLEN];
    std::memset(&v6.s6_addr[8], 0, 8);
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
  }
  return address.substr(0, address.rfind('.')) + ".0/24";
}

class WebSocketServer;

// What lws keeps per game connection.
struct Session {
  PeerId id;
};

struct Peer {
  lws* wsi = nullptr;
  std::string address, subnet;
  int port = 0;
  std::deque<std::vector<std::uint8_t>> out;  // messages with LWS_PRE bytes of headroom
  std::size_t queued = 0;                     // bytes in `out`, channel bytes included
  std::vector<std::uint8_t> partial;          // a message still arriving
  bool gone = false;                          // ended by the service: no further events
  bool awaitingWritable = false;              // lws is asked to say when the socket takes more
};

class WebSocketServer final : public WebSocketServerTransport {
 public:
  explicit WebSocketServer(const WebSocketServerOptions& o) : options_(o) {}
  ~WebSocketServer() override {
    if (context_) lws_context_destroy(context_);
    if (loop_) {
      ev_timer_stop(loop_, &timer_);
      if (waking_) ev_io_stop(loop_, &wake_);
      ev_loop_destroy(loop_);
    }
  }

  bool Start(std::string* error) {
    RouteWebSocketLogs();
    if (!options_.webRoot.empty()) {
      char resolved[PATH_MAX];
      if (realpath(options_.webRoot.c_str(), resolved) && access(resolved, R_OK | X_OK) == 0) {
        root_ = resolved;
      } else {
        platform::log::Warn("net: web root ", options_.webRoot, " cannot be read (", std::strerror(errno),
                            "); serving no files, game connections only");
      }
    }
    protocols_[0] = {"http", &WebSocketServer::HttpCallback, 0, 0, 0, nullptr, 0};
    protocols_[1] = {"arena", &WebSocketServer::GameCallback, sizeof(Session), kRxChunk, 0, nullptr, 0};
    protocols_[2] = {};
    headers_[0] = {&headers_[1], nullptr, "cross-origin-opener-policy:", "same-origin"};
    headers_[1] = {nullptr, nullptr, "cross-origin-embedder-policy:", "require-corp"};
    // An epoll loop of our own: a pass costs what is ready, not a walk over
    // every connection's socket as poll() would.
    loop_ = ev_loop_new(static_cast<unsigned>(EVFLAG_AUTO) | static_cast<unsigned>(EVBACKEND_EPOLL));
    if (!loop_) {
      if (error) *error = "cannot make an event loop";
      return false;
    }
    ev_timer_init(
        &timer_, [](struct ev_loop*, ev_timer*, int) {}, 0, 0);
    lws_context_creation_info info{};
    info.options |= LWS_SERVER_OPTION_LIBEV;
    info.foreign_loops = reinterpret_cast<void**>(&loop_);
    info.port = options_.port;  // 0: lws binds a free port
    info.iface = options_.bindAddress.empty() ? nullptr : options_.bindAddress.c_str();
    info.protocols = protocols_;
    info.headers = headers_;
    info.user = this;
    info.timeout_secs =
        options_.handshakeSeconds > 0 ? static_cast<unsigned>(std::max(1.0, options_.handshakeSeconds)) : 0;
    // A connection that says nothing, or never finishes its request, is
    // closed after the same time.
    info.timeout_secs_ah_idle = info.timeout_secs;
    info.keepalive_timeout = 30;
    if (!options_.tlsCertificate.empty() || !options_.tlsKey.empty()) {
      if (options_.tlsCertificate.empty() || options_.tlsKey.empty()) {
        if (error) *error = "TLS needs both a certificate and a key";
        return false;
      }
      info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
      info.ssl_cert_filepath = options_.tlsCertificate.c_str();
      info.ssl_private_key_filepath = options_.tlsKey.c_str();
      // HTTP/1.1 only: the files and the WebSocket upgrade are served the same way over TLS as without.
      info.alpn = "http/1.1";
    }
    context_ = lws_create_context(&info);
    if (!context_) {
      if (error) *error = "cannot listen on TCP port " + std::to_string(options_.port) + " (in use, or bad TLS files?)";
      return false;
    }
    vhost_ = lws_get_vhost_by_name(context_, "default");
    if (vhost_) port_ = static_cast<std::uint16_t>(lws_get_vhost_listen_port(vhost_));
    if (!vhost_ || port_ == 0) {
      if (error) *error = "cannot listen on TCP port " + std::to_string(options_.port);
      return false;
    }
    return true;
  }

  std::uint16_t BoundPort() const override { return port_; }

  void WakeOnReadable(int fd) override {
    if (waking_) ev_io_stop(loop_, &wake_);
    ev_io_init(
        &wake_, [](struct ev_loop*, ev_io*, int) {}, fd, EV_READ);
    ev_io_start(loop_, &wake_);
    waking_ = true;
  }

  // Hands out what one service pass took in; a pass runs once per step
  // (Flush ends a step), waiting up to `waitMs` when nothing is pending.
  bool Poll(TransportEvent& event, int waitMs) override {
    for (;;) {
      while (!events_.empty()) {
        event = std::move(events_.front());
        events_.pop_front();
        if (event.kind == TransportEvent::Kind::Received) {
          auto it = peers_.find(event.peer);
          if (it == peers_.end() || it->second.gone) continue;
        }
        found_ = true;
        return true;
      }
      // A step may wait once, while its passes have found nothing (a caller
      // that polls without waiting first, then waits, times its idle time).
      const bool wait = waitMs > 0 && !waited_ && !found_;
      if (serviced_ && !wait) return false;
      serviced_ = true;
      waited_ = waited_ || wait;
      Service(wait ? waitMs : 0);
    }
  }

  void Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) override {
    auto it = peers_.find(peer);
    if (it == peers_.end() || it->second.gone) return;
    if (data.size() > options_.maxPacketBytes) {
      platform::log::Warn("net: could not send ", data.size(), " bytes to ", Describe(peer),
                          " (over the packet limit)");
      return;
    }
    Peer& p = it->second;
    std::vector<std::uint8_t> message = FrameMessage(static_cast<std::uint8_t>(channel), data);
    p.queued += 1 + data.size();
    p.out.push_back(std::move(message));
    if (p.out.size() == 1 && !p.awaitingWritable) unflushed_.push_back(peer);
  }

  void Disconnect(PeerId peer) override {
    auto it = peers_.find(peer);
    if (it == peers_.end() || it->second.gone) return;
    Peer& p = it->second;
    p.gone = true;
    // Queued replies (the refusal that explains the disconnect) go out
    // first, within a few seconds; then the connection is closed.
    lws_set_timeout(p.wsi, PENDING_TIMEOUT_USER_OK, kCloseSeconds);
    AwaitWritable(p);
  }

  void DisconnectNow(PeerId peer) override {
    auto it = peers_.find(peer);
    if (it == peers_.end() || it->second.gone) return;
    Peer& p = it->second;
    p.gone = true;
    p.out.clear();
    p.queued = 0;
    lws_set_timeout(p.wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
  }

  // What was sent since the last flush goes onto the sockets now, as far as
  // they take it; the rest when lws finds them writable again. (Asking lws
  // for every write would cost two epoll changes per connection and step.)
  void Flush() override {
    for (const PeerId id : unflushed_) {
      auto it = peers_.find(id);
      if (it == peers_.end() || it->second.gone || it->second.awaitingWritable) continue;
      Peer& p = it->second;
      if (!WriteQueued(p)) lws_set_timeout(p.wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
      else if (!p.out.empty()) AwaitWritable(p);
    }
    unflushed_.clear();
    serviced_ = waited_ = found_ = false;
  }

  std::string Describe(PeerId peer) const override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return "peer#" + std::to_string(peer);
    return "ws:" + it->second.address + ":" + std::to_string(it->second.port) + "#" + std::to_string(peer);
  }
  std::string Address(PeerId peer) const override {
    auto it = peers_.find(peer);
    return it == peers_.end() ? "peer#" + std::to_string(peer) : it->second.address;
  }
  WireCounters Wire() const override { return wire_; }
  GuardCounters Guards() const override { return guards_; }
  std::size_t QueuedBytes(PeerId peer) const override {
    auto it = peers_.find(peer);
    return it == peers_.end() ? 0 : it->second.queued;
  }

 private:
  static constexpr int kCloseSeconds = 5;

  static WebSocketServer* Self(lws* wsi) {
    return static_cast<WebSocketServer*>(lws_context_user(lws_get_context(wsi)));
  }

  void Service(int waitMs) {
    if (!context_) return;
    if (waitMs <= 0) {
      ev_run(loop_, EVRUN_NOWAIT);
      return;
    }
    // One pass that waits for a socket, lws's own timers or this one.
    ev_timer_set(&timer_, waitMs / 1000.0, 0);
    ev_timer_start(loop_, &timer_);
    ev_run(loop_, EVRUN_ONCE);
    ev_timer_stop(loop_, &timer_);
  }

  std::size_t Count(const std::unordered_map<std::string, std::size_t>& m, const std::string& k) const {
    auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
  }

  // The connection's address, or the player's behind a trusted proxy.
  std::string PlayerAddress(lws* wsi, int* port) const {
    std::string address = PeerAddress(wsi, port);
    if (!options_.trustedProxy.empty() && address == options_.trustedProxy) {
      if (std::string player = ForwardedFor(wsi); !player.empty()) {
        *port = 0;
        return player;
      }
    }
    return address;
  }

  // An upgrade is taken at the game path only, within the connection caps.
  bool Admit(lws* wsi) {
    char uri[64] = "";
    if (lws_hdr_copy(wsi, uri, sizeof uri, WSI_TOKEN_GET_URI) <= 0 || std::strcmp(uri, kGamePath) != 0) return false;
    int port = 0;
    const std::string address = PlayerAddress(wsi, &port);
    const std::size_t perAddress = options_.maxPeersPerAddress, perSubnet = options_.maxPeersPerSubnet;
    if (peers_.size() >= options_.maxPeers || (perAddress > 0 && Count(byAddress_, address) >= perAddress) ||
        (perSubnet > 0 && Count(bySubnet_, SubnetOf(address)) >= perSubnet)) {
      ++guards_.connectsRefused;
      return false;
    }
    return true;
  }

  void Open(lws* wsi, Session* session) {
    const PeerId id = nextId_++;
    session->id = id;
    Peer& p = peers_[id];
    p.wsi = wsi;
    p.address = PlayerAddress(wsi, &p.port);
    p.subnet = SubnetOf(p.address);
    ++byAddress_[p.address];
    ++bySubnet_[p.subnet];
    events_.push_back(TransportEvent{TransportEvent::Kind::Connected, id, Channel::Reliable, {}});
  }

  void Closed(Session* session) {
    auto it = peers_.find(session->id);
    if (it == peers_.end()) return;
    Peer& p = it->second;
    waiting_ -= p.partial.size();
    if (--byAddress_[p.address] == 0) byAddress_.erase(p.address);
    if (--bySubnet_[p.subnet] == 0) bySubnet_.erase(p.subnet);
    if (!p.gone)
      events_.push_back(TransportEvent{TransportEvent::Kind::Disconnected, it->first, Channel::Reliable, {}});
    peers_.erase(it);
  }

  // Ends a connection for what it sent: reported as gone at once, closed by lws.
  void CutOff(PeerId id, const std::string& why) {
    Peer& p = peers_.at(id);
    platform::log::Warn("net: dropping ", Describe(id), ": ", why);
    p.gone = true;
    p.out.clear();
    p.queued = 0;
    waiting_ -= p.partial.size();
    p.partial.clear();
    p.partial.shrink_to_fit();
    ++guards_.peersCutOff;
    events_.push_back(TransportEvent{TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}});
  }

  // False when the connection is to be closed.
  bool Receive(lws* wsi, Session* session, const std::uint8_t* data, std::size_t len) {
    auto it = peers_.find(session->id);
    if (it == peers_.end()) return false;
    Peer& p = it->second;
    if (p.gone) return true;  // ended by the service: what still comes is ignored
    if (!lws_frame_is_binary(wsi)) {
      CutOff(session->id, "it sent a text message");
      return false;
    }
    if (p.partial.size() + len > options_.maxPacketBytes + 1) {
      CutOff(session->id, "it sent a message over " + std::to_string(options_.maxPacketBytes + 1) + " bytes");
      return false;
    }
    p.partial.insert(p.partial.end(), data, data + len);
    waiting_ += len;
    if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) {
      CutHoarders();
      return !p.gone;
    }
    std::vector<std::uint8_t> message = std::move(p.partial);
    p.partial = {};
    waiting_ -= message.size();
    wire_.bytesIn += message.size() + FrameHeaderBytes(message.size(), true);
    ++wire_.datagramsIn;
    if (message.empty() || message[0] > 1) {
      CutOff(session->id, message.empty() ? "it sent an empty message"
                                          : "it sent a message on channel " + std::to_string(message[0]));
      return false;
    }
    TransportEvent event{
        TransportEvent::Kind::Received, session->id, message[0] == 0 ? Channel::Reliable : Channel::Unreliable, {}};
    event.data.assign(message.begin() + 1, message.end());
    events_.push_back(std::move(event));
    return true;
  }

  // While all unfinished messages together are over the bound, cuts off the
  // connection holding the most of them.
  void CutHoarders() {
    const std::size_t bound = options_.maxWaitingBytesTotal;
    while (bound > 0 && waiting_ > bound) {
      Peer* most = nullptr;
      PeerId mostId = 0;
      for (auto& [id, p] : peers_)
        if (!p.gone && (!most || p.partial.size() > most->partial.size())) {
          most = &p;
          mostId = id;
        }
      if (!most || most->partial.empty()) return;
      const std::size_t held = most->partial.size();
      CutOff(mostId, "it held " + std::to_string(held) + " bytes of unfinished messages while all together were over " +
                         std::to_string(bound));
      lws_set_timeout(most->wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
    }
  }

  void AwaitWritable(Peer& p) {
    p.awaitingWritable = true;
    lws_callback_on_writable(p.wsi);
  }

  // Writes queued messages while the socket takes them; false on an error.
  bool WriteQueued(Peer& p) {
    while (!p.out.empty() && !lws_send_pipe_choked(p.wsi)) {
      std::vector<std::uint8_t>& m = p.out.front();
      const std::size_t n = m.size() - LWS_PRE;
      if (lws_write(p.wsi, m.data() + LWS_PRE, n, LWS_WRITE_BINARY) < static_cast<int>(n)) return false;
      wire_.bytesOut += n + FrameHeaderBytes(n, false);
      ++wire_.datagramsOut;
      p.queued -= n;
      p.out.pop_front();
    }
    return true;
  }

  // The socket is writable again. False when the connection is to be closed.
  bool Writable(Session* session) {
    auto it = peers_.find(session->id);
    if (it == peers_.end()) return false;
    Peer& p = it->second;
    p.awaitingWritable = false;
    if (!WriteQueued(p)) return false;
    if (!p.out.empty()) {
      AwaitWritable(p);
      return true;
    }
    if (p.gone) {
      lws_close_reason(p.wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
      return false;
    }
    return true;
  }

  static int GameCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
    WebSocketServer* self = Self(wsi);
    auto* session = static_cast<Session*>(user);
    switch (reason) {
      case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return self->Admit(wsi) ? 0 : 1;
      case LWS_CALLBACK_ESTABLISHED: self->Open(wsi, session); return 0;
      case LWS_CALLBACK_RECEIVE: return self->Receive(wsi, session, static_cast<const std::uint8_t*>(in), len) ? 0 : -1;
      case LWS_CALLBACK_SERVER_WRITEABLE: return self->Writable(session) ? 0 : -1;
      case LWS_CALLBACK_CLOSED: self->Closed(session); return 0;
      default: return 0;
    }
  }

  // GET of the web root's files; a WebSocket upgrade without the game's
  // subprotocol lands here and is refused.
  static int HttpCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
    WebSocketServer* self = Self(wsi);
    switch (reason) {
      case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return 1;
      case LWS_CALLBACK_HTTP: return self->ServeFile(wsi, static_cast<const char*>(in));
      case LWS_CALLBACK_HTTP_FILE_COMPLETION: return lws_http_transaction_completed(wsi) ? -1 : 0;
      default: return lws_callback_http_dummy(wsi, reason, user, in, len);
    }
  }

  int ServeFile(lws* wsi, const char* uri) {
    if (lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) <= 0) return Status(wsi, HTTP_STATUS_METHOD_NOT_ALLOWED);
    std::string accept(static_cast<std::size_t>(std::max(0, lws_hdr_total_length(wsi, WSI_TOKEN_HTTP_ACCEPT_ENCODING))),
                       '\0');
    if (!accept.empty() &&
        lws_hdr_copy(wsi, accept.data(), static_cast<int>(accept.size()) + 1, WSI_TOKEN_HTTP_ACCEPT_ENCODING) < 0)
      accept.clear();
    const auto file = ResolveWebFile(root_, uri ? uri : "", AcceptsGzip(accept));
    if (!file) return Status(wsi, HTTP_STATUS_NOT_FOUND);
    // A file and its compressed sibling share the address: caches keep them apart.
    const std::string headers =
        std::string(file->gzip ? "content-encoding: gzip\x0d\x0a" : "") + "vary: accept-encoding\x0d\x0a";
    const int n = lws_serve_http_file(wsi, file->path.c_str(), file->mime.c_str(), headers.c_str(),
                                      static_cast<int>(headers.size()));
    if (n < 0) return -1;
    if (n > 0) return lws_http_transaction_completed(wsi) ? -1 : 0;
    return 0;
  }

  static int Status(lws* wsi, unsigned code) {
    lws_return_http_status(wsi, code, nullptr);
    return lws_http_transaction_completed(wsi) ? -1 : 0;
  }

  WebSocketServerOptions options_;
  std::string root_;  // resolved; empty: no files served
  lws_protocols protocols_[3]{};
  lws_protocol_vhost_options headers_[2]{};
  lws_context* context_ = nullptr;
  lws_vhost* vhost_ = nullptr;
  std::uint16_t port_ = 0;
  struct ev_loop* loop_ = nullptr;
  ev_timer timer_{};  // ends a wait
  ev_io wake_{};      // another transport's socket
  bool waking_ = false;
  bool serviced_ = false;
  bool waited_ = false, found_ = false;  // in this step: a pass waited; a pass handed out something
  PeerId nextId_ = 1;
  std::unordered_map<PeerId, Peer> peers_;
  std::unordered_map<std::string, std::size_t> byAddress_, bySubnet_;
  std::deque<TransportEvent> events_;
  std::vector<PeerId> unflushed_;  // peers sent something since the last flush
  std::size_t waiting_ = 0;
  WireCounters wire_;
  GuardCounters guards_;
};

}  // namespace

std::unique_ptr<WebSocketServerTransport> ListenWebSocket(const WebSocketServerOptions& options, std::string* error) {
  auto server = std::make_unique<WebSocketServer>(options);
  if (!server->Start(error)) return nullptr;
  return server;
}

}  // namespace net
