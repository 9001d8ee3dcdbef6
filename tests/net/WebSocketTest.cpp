// The WebSocket side of the service on loopback: WebSocket and ENet players in
// one room, the WebSocket transport's guards, and the web game's files over HTTP.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "net/ChatClient.h"
#include "net/CombinedTransport.h"
#include "net/Regions.h"
#include "net/Server.h"
#include "net/WebFiles.h"
#include "net/WebSocketClientTransport.h"
#include "net/WebSocketServerTransport.h"
#include "support/EventLog.h"
#include "support/ServerProcess.h"

namespace net {
namespace {

namespace fs = std::filesystem;

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Runs `step` every millisecond until `done` holds or `timeout` passes.
template <class Step, class Done>
bool Until(Step step, Done done, double timeout = 5) {
  for (const double end = Seconds() + timeout; Seconds() < end;) {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Options with one field set.
template <class T>
WebSocketServerOptions With(T WebSocketServerOptions::*field, T value) {
  WebSocketServerOptions o;
  o.*field = std::move(value);
  return o;
}

ClientSettings At(const std::string& address) {
  ClientSettings s;
  s.regions.SetFallback(address);
  return s;
}

// Both transports on loopback at free ports, behind one CombinedTransport;
// `udp` and `ws` take the addresses clients connect to.
std::unique_ptr<CombinedTransport> BothOnLoopback(std::string* udp = nullptr, std::string* ws = nullptr) {
  EnetServerOptions eo;
  eo.bindAddress = "127.0.0.1";
  eo.port = 0;
  WebSocketServerOptions wo;
  wo.bindAddress = "127.0.0.1";
  wo.port = 0;
  auto enet = ListenEnet(eo);
  auto web = ListenWebSocket(wo);
  if (!enet || !web) return nullptr;
  if (udp) *udp = "127.0.0.1:" + std::to_string(enet->BoundPort());
  if (ws) *ws = "ws://127.0.0.1:" + std::to_string(web->BoundPort());
  return std::make_unique<CombinedTransport>(std::move(enet), std::move(web));
}

// An idle service sleeps: a step that found nothing without waiting may then
// wait on both sockets (spinning instead would burn a core and make the
// service's load meter read busy at any load).
TEST(WebSocket, AStepThatFoundNothingWaitsOnBothTransports) {
  const auto both = BothOnLoopback();
  ASSERT_TRUE(both);
  TransportEvent ev;
  // The first wait may end early on libwebsockets' own start-up work.
  for (int step = 0; step < 4; ++step) {
    EXPECT_FALSE(both->Poll(ev, 0));
    const double before = Seconds();
    EXPECT_FALSE(both->Poll(ev, 200));
    if (step > 0) {
      EXPECT_GE(Seconds() - before, 0.15) << "step " << step;
    }
    both->Flush();
  }
}

TEST(WebSocket, WebSocketAndEnetPlayersMeetInOneRoomAndExchangeCallsStreamsAndChat) {
  std::string udp, ws;
  const auto both = BothOnLoopback(&udp, &ws);
  ASSERT_TRUE(both);
  Server server(*both, ServerConfig{}, Seconds);

  Client a(EnetTransportFactory(), Seconds, At(udp)), b(WebSocketTransportFactory(), Seconds, At(ws));
  test::EventLog aLog, bLog;
  a.AddListener(&aLog);
  b.AddListener(&bLog);
  auto step = [&] {
    server.Step(1);
    a.Service();
    b.Service();
  };
  ASSERT_TRUE(a.Connect("0.1", "ann", "eu"));
  ASSERT_TRUE(b.Connect("0.1", "bob", "eu"));
  ASSERT_TRUE(Until(step, [&] { return a.IsConnectedAndReady() && b.IsConnectedAndReady(); }));
  RoomOptions o;
  o.maxPlayers = 4;
  a.CreateRoom("mixed", o);
  ASSERT_TRUE(Until(step, [&] { return a.InRoom(); }));
  b.JoinRoom("mixed");
  ASSERT_TRUE(Until(step, [&] { return b.InRoom() && aLog.Saw("entered " + std::to_string(b.LocalNumber())); }));

  // Each side's object, a call and a stream of each to the other.
  const std::uint32_t aObject = a.CreateObject("Player", {1, 2, 0}, 0, 0, {std::int32_t{0}});
  const std::uint32_t bObject = b.CreateObject("Player", {3, 4, 0}, 0, 0, {std::int32_t{1}});
  auto seen = [](const test::EventLog& log, std::uint32_t id) {
    return std::any_of(log.created.begin(), log.created.end(), [&](auto& o) { return o.info.id == id; });
  };
  ASSERT_TRUE(Until(step, [&] { return seen(aLog, bObject) && seen(bLog, aObject); }));
  a.Call(aObject, "Shoot", Target::Others, {Vec3{1, 2, 3}});
  b.Call(bObject, "Shoot", Target::Others, {Vec3{4, 5, 6}});
  auto record = [](StreamWriter& w) {
    w.Write(Vec2{1, 1});
    w.Write(Vec2{2, 2});
    w.Write(true);
    w.Write(false);
    w.Write(0.25f);
  };
  a.SetStreamWriter(aObject, record);
  b.SetStreamWriter(bObject, record);
  ASSERT_TRUE(Until(step, [&] {
    return !aLog.calls.empty() && !bLog.calls.empty() && aLog.streams.size() >= 5 && bLog.streams.size() >= 5;
  }));
  EXPECT_EQ(bLog.calls[0].args[0], Value(Vec3{1, 2, 3}));
  EXPECT_EQ(aLog.calls[0].args[0], Value(Vec3{4, 5, 6}));
  EXPECT_EQ(aLog.streams.back().data.size(), 22u);
  EXPECT_EQ(bLog.streams.back().data.size(), 22u);
  EXPECT_GE(b.PingMs(), 0);
  EXPECT_NEAR(a.NetworkTime(), b.NetworkTime(), 0.05);

  // Chat from a WebSocket writer reaches an ENet reader.
  struct Chat : ChatListener {
    std::vector<std::string> got;
    bool connected = false;
    void OnChatConnected() override { connected = true; }
    void OnChatMessages(const std::string&, const std::vector<std::string>& s,
                        const std::vector<std::string>& m) override {
      for (std::size_t i = 0; i < m.size(); ++i) got.push_back(s[i] + ": " + m[i]);
    }
  } reader, writer;
  ChatClient enetChat(EnetTransportFactory(), &reader), webChat(WebSocketTransportFactory(), &writer);
  ASSERT_TRUE(enetChat.Connect(udp, "arena", "0.1", "ann"));
  ASSERT_TRUE(webChat.Connect(ws, "arena", "0.1", "bob"));
  auto chatStep = [&] {
    step();
    enetChat.Service();
    webChat.Service();
  };
  ASSERT_TRUE(Until(chatStep, [&] { return reader.connected && writer.connected; }));
  // The reader has it live or from the history, whichever its subscription meets.
  webChat.Subscribe("mixed", 5);
  webChat.Publish("mixed", "hello");
  enetChat.Subscribe("mixed", 5);
  ASSERT_TRUE(Until(chatStep, [&] { return !reader.got.empty(); }));
  EXPECT_EQ(reader.got[0], "bob: hello");

  const std::string gone = "gone " + std::to_string(b.LocalNumber());
  b.LeaveRoom();
  ASSERT_TRUE(Until(step, [&] { return aLog.Saw(gone) && bLog.Saw("left"); }));
  b.Disconnect();
  ASSERT_TRUE(Until(step, [&] { return server.Stats().peers <= 3; }));
}

// A WebSocket transport on loopback polled by hand, recording who comes and goes.
struct WebServer {
  std::unique_ptr<WebSocketServerTransport> t;
  std::vector<PeerId> connected, disconnected;
  std::vector<TransportEvent> received;
  explicit WebServer(WebSocketServerOptions o) {
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    t = ListenWebSocket(o);
  }
  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(t->BoundPort()); }
  void Pump() {
    TransportEvent ev;
    while (t->Poll(ev, 1)) {
      if (ev.kind == TransportEvent::Kind::Connected) connected.push_back(ev.peer);
      if (ev.kind == TransportEvent::Kind::Disconnected) disconnected.push_back(ev.peer);
      if (ev.kind == TransportEvent::Kind::Received) received.push_back(ev);
    }
    t->Flush();
  }
};

// A client connection and what it saw.
struct Dialer {
  std::unique_ptr<ClientTransport> t;
  bool connected = false, closed = false;
  std::vector<TransportEvent> received;
  explicit Dialer(const std::string& url) : t(ConnectWebSocket(url)) {}
  void Pump() {
    TransportEvent ev;
    while (t->Poll(ev)) {
      if (ev.kind == TransportEvent::Kind::Connected) connected = true;
      if (ev.kind == TransportEvent::Kind::Disconnected) closed = true;
      if (ev.kind == TransportEvent::Kind::Received) received.push_back(ev);
    }
    t->Flush();
  }
};

// A plain TCP connection to the server's port, for requests written by hand;
// the server is pumped while it waits.
struct RawConnection {
  int fd = -1;
  std::string got;
  bool closed = false;
  RawConnection(WebServer& server, const std::string& request) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.t->BoundPort());
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
        send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size()))
      closed = true;
    fcntl(fd, F_SETFL, O_NONBLOCK);
  }
  ~RawConnection() { close(fd); }
  // Reads until `needle` has come, or the connection closed (empty: until it closes).
  void ReadUntil(WebServer& server, const std::string& needle) {
    Until(
        [&] {
          server.Pump();
          char buf[4096];
          ssize_t n;
          while ((n = recv(fd, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<std::size_t>(n));
          if (n == 0) closed = true;
        },
        [&] { return closed || (!needle.empty() && got.find(needle) != std::string::npos); });
  }
};

// A WebSocket upgrade written by hand, with `extraHeaders`.
std::string Upgrade(const std::string& extraHeaders) {
  return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
         "Sec-WebSocket-Protocol: arena\r\n" +
         extraHeaders + "\r\n";
}

TEST(WebSocketGuards, MessagesOnNoChannelEmptyOrOverTheLimitCloseTheConnection) {
  constexpr std::size_t kLimit = 1000;
  WebServer server(With(&WebSocketServerOptions::maxPacketBytes, kLimit));
  ASSERT_TRUE(server.t);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> message;  // as sent, channel byte included
    bool closes;
  };
  std::vector<std::uint8_t> largest(kLimit + 1, 7), over(kLimit + 2, 7);
  largest[0] = over[0] = 1;
  const Case cases[] = {
      {"channel 2", {2, 1, 2, 3}, true},
      {"channel 255", {255}, true},
      {"empty", {}, true},
      {"one byte over the limit", over, true},
      {"the largest message", largest, false},
      {"a channel byte alone", {0}, false},
  };
  std::uint64_t cutOff = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dialer d(server.Url());
    ASSERT_TRUE(Until(
        [&] {
          server.Pump();
          d.Pump();
        },
        [&] { return d.connected; }));
    const PeerId peer = server.connected.back();
    const std::size_t before = server.received.size();
    ASSERT_TRUE(SendRawWebSocketMessage(*d.t, c.message));
    // A well-formed message after it comes through unless the first closed the connection.
    d.t->Send(Channel::Reliable, std::vector<std::uint8_t>{42});
    auto both = [&] {
      server.Pump();
      d.Pump();
    };
    if (c.closes) {
      ASSERT_TRUE(Until(both, [&] { return d.closed && !server.disconnected.empty(); }));
      EXPECT_EQ(server.disconnected.back(), peer);
      EXPECT_EQ(server.received.size(), before) << "nothing of a peer cut off is handed out";
      EXPECT_EQ(server.t->Guards().peersCutOff, ++cutOff);
    } else {
      ASSERT_TRUE(Until(both, [&] { return server.received.size() == before + 2; }));
      EXPECT_EQ(server.received[before].data.size(), c.message.size() - 1);
      EXPECT_EQ(server.received[before].channel, c.message[0] == 0 ? Channel::Reliable : Channel::Unreliable);
      EXPECT_EQ(server.received[before + 1].data, std::vector<std::uint8_t>{42});
      EXPECT_FALSE(d.closed);
    }
  }
}

TEST(WebSocketGuards, ConnectionsPastAnAddressesShareAreRefused) {
  WebServer server(With<std::size_t>(&WebSocketServerOptions::maxPeersPerAddress, 2));
  ASSERT_TRUE(server.t);
  std::vector<std::unique_ptr<Dialer>> dialers;
  for (int i = 0; i < 3; ++i) dialers.push_back(std::make_unique<Dialer>(server.Url()));
  auto pump = [&] {
    server.Pump();
    for (auto& d : dialers) d->Pump();
  };
  ASSERT_TRUE(Until(pump, [&] {
    return std::count_if(dialers.begin(), dialers.end(), [](auto& d) { return d->connected || d->closed; }) == 3;
  }));
  EXPECT_EQ(server.connected.size(), 2u);
  EXPECT_EQ(std::count_if(dialers.begin(), dialers.end(), [](auto& d) { return d->closed && !d->connected; }), 1);
  EXPECT_EQ(server.t->Guards().connectsRefused, 1u);
  // A place freed is taken again.
  for (auto& d : dialers)
    if (d->connected) {
      d->t->Disconnect();
      break;
    }
  ASSERT_TRUE(Until(pump, [&] { return server.disconnected.size() == 1; }));
  dialers.push_back(std::make_unique<Dialer>(server.Url()));
  ASSERT_TRUE(Until(pump, [&] { return dialers.back()->connected; }));
}

TEST(WebSocketGuards, BehindATrustedProxyThePlayersAddressIsTheLastItForwardedFor) {
  struct Case {
    const char* trusted;
    const char* forwardedFor;
    const char* address;
  };
  const Case cases[] = {
      {"127.0.0.1", "10.1.2.3", "10.1.2.3"},
      {"127.0.0.1", "6.6.6.6, 10.1.2.4", "10.1.2.4"},  // what the client wrote itself comes first
      {"127.0.0.1", "not an address", "127.0.0.1"},
      {"", "10.1.2.3", "127.0.0.1"},           // no proxy trusted
      {"127.0.0.9", "10.1.2.3", "127.0.0.1"},  // another proxy trusted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.trusted) + " / " + c.forwardedFor);
    WebServer server(With(&WebSocketServerOptions::trustedProxy, std::string(c.trusted)));
    ASSERT_TRUE(server.t);
    RawConnection raw(server, Upgrade(std::string("X-Forwarded-For: ") + c.forwardedFor + "\r\n"));
    raw.ReadUntil(server, "\r\n\r\n");
    ASSERT_EQ(raw.got.rfind("HTTP/1.1 101", 0), 0u) << raw.got;
    ASSERT_TRUE(Until([&] { server.Pump(); }, [&] { return server.connected.size() == 1; }));
    EXPECT_EQ(server.t->Address(server.connected[0]), c.address);
  }
  // The caps count the players behind the proxy.
  WebSocketServerOptions o;
  o.trustedProxy = "127.0.0.1";
  o.maxPeersPerAddress = 1;
  WebServer server(o);
  RawConnection first(server, Upgrade("X-Forwarded-For: 10.0.0.1\r\n"));
  first.ReadUntil(server, "\r\n\r\n");
  RawConnection other(server, Upgrade("X-Forwarded-For: 10.0.0.2\r\n"));
  other.ReadUntil(server, "\r\n\r\n");
  RawConnection again(server, Upgrade("X-Forwarded-For: 10.0.0.1\r\n"));
  again.ReadUntil(server, "");
  EXPECT_EQ(server.connected.size(), 2u);
  EXPECT_EQ(again.got.find("101"), std::string::npos) << again.got;
  EXPECT_EQ(server.t->Guards().connectsRefused, 1u);
}

TEST(WebSocketGuards, BytesQueuedToAReaderThatDoesNotReadAreCountedAndDroppedByDisconnectNow) {
  WebServer server{WebSocketServerOptions{}};
  ASSERT_TRUE(server.t);
  Dialer d(server.Url());
  ASSERT_TRUE(Until(
      [&] {
        server.Pump();
        d.Pump();
      },
      [&] { return d.connected; }));
  const PeerId peer = server.connected.back();
  // Far more than loopback's socket buffers hold; the reader is not pumped.
  const std::vector<std::uint8_t> chunk(64 * 1024, 1);
  for (int i = 0; i < 512; ++i) server.t->Send(peer, Channel::Reliable, chunk);
  for (int i = 0; i < 50; ++i) server.Pump();
  const std::size_t queued = server.t->QueuedBytes(peer);
  EXPECT_GT(queued, 8u * 1024 * 1024);
  EXPECT_LE(queued, 512u * (chunk.size() + 1));
  server.t->DisconnectNow(peer);
  EXPECT_EQ(server.t->QueuedBytes(peer), 0u);
  for (int i = 0; i < 50; ++i) server.Pump();
  EXPECT_TRUE(server.disconnected.empty()) << "a peer the service ended is not reported gone";
}

// The web root: a page, a script with its compressed sibling, a module,
// a subfolder, and links that lead out of it.
class WebFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("webfiles-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(root() / "assets");
    Write(root() / "index.html", "<html>arena</html>");
    Write(root() / "game.js", "plain script");
    Write(root() / "game.js.gz", "packed script");
    Write(root() / "game.wasm", "wasm");
    Write(root() / "assets" / "index.html", "assets page");
    Write(dir_ / "secret.txt", "secret");
    fs::create_symlink(dir_ / "secret.txt", root() / "out.txt");
    fs::create_symlink(dir_, root() / "up");
    fs::create_symlink(root() / "game.wasm", root() / "alias.wasm");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path root() const { return dir_ / "www"; }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

  struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string Header(const std::string& name) const {
      auto it = headers.find(name);
      return it == headers.end() ? "" : it->second;
    }
    std::string body;
  };
  // One GET over a socket of its own, the server pumped meanwhile.
  static Reply Get(WebServer& server, const std::string& path, const std::string& extraHeaders = "") {
    RawConnection c(server,
                    "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders + "\r\n");
    c.ReadUntil(server, "");
    Reply reply;
    const std::string& raw = c.got;
    const auto end = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return reply;
    reply.status = std::stoi(raw.substr(9, 3));
    for (std::size_t line = raw.find("\r\n") + 2; line < end;) {
      const std::size_t next = raw.find("\r\n", line);
      const std::string h = raw.substr(line, next - line);
      const auto colon = h.find(':');
      std::string name = h.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      reply.headers[name] = h.substr(h.find_first_not_of(' ', colon + 1));
      line = next + 2;
    }
    reply.body = raw.substr(end + 4);
    return reply;
  }

  fs::path dir_;
};

TEST_F(WebFiles, ServesTheRootsFilesWithTheirTypesHeadersAndCompressedSiblings) {
  WebServer server(With(&WebSocketServerOptions::webRoot, root().string()));
  ASSERT_TRUE(server.t);
  const std::string gzip = "Accept-Encoding: deflate, gzip\r\n";
  struct Case {
    const char* path;
    std::string headers;
    int status;
    const char* mime;
    const char* body;
    bool gzip;
  };
  const Case cases[] = {
      {"/", "", 200, "text/html; charset=utf-8", "<html>arena</html>", false},
      {"/index.html?v=2", "", 200, "text/html; charset=utf-8", "<html>arena</html>", false},
      {"/game.js", "", 200, "text/javascript", "plain script", false},
      {"/game.js", gzip, 200, "text/javascript", "packed script", true},
      {"/game.js", "Accept-Encoding: gzip;q=0\r\n", 200, "text/javascript", "plain script", false},
      {"/game.wasm", gzip, 200, "application/wasm", "wasm", false},
      {"/alias.wasm", "", 200, "application/wasm", "wasm", false},
      {"/assets/", "", 200, "text/html; charset=utf-8", "assets page", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.headers);
    const Reply r = Get(server, c.path, c.headers);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.Header("content-type"), c.mime);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.Header("content-encoding"), c.gzip ? "gzip" : "");
    EXPECT_EQ(r.Header("cross-origin-opener-policy"), "same-origin");
    EXPECT_EQ(r.Header("cross-origin-embedder-policy"), "require-corp");
  }
}

TEST_F(WebFiles, NothingOutsideTheRootIsServed) {
  WebServer server(With(&WebSocketServerOptions::webRoot, root().string()));
  ASSERT_TRUE(server.t);
  for (const char* path : {"/../secret.txt", "/assets/../../secret.txt", "/%2e%2e/secret.txt", "/out.txt",
                           "/up/secret.txt", "/missing.js", "/assets", "/ws"}) {
    SCOPED_TRACE(path);
    const Reply r = Get(server, path);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body.find("secret"), std::string::npos);
  }
}

TEST_F(WebFiles, AMissingRootServesNoFilesButTakesGameConnections) {
  WebServer server(With(&WebSocketServerOptions::webRoot, (dir_ / "nowhere").string()));
  ASSERT_TRUE(server.t);
  EXPECT_EQ(Get(server, "/").status, 404);
  Dialer d(server.Url());
  EXPECT_TRUE(Until(
      [&] {
        server.Pump();
        d.Pump();
      },
      [&] { return d.connected; }));
}

// The real program: a web root it cannot read is named at start, and it
// takes WebSocket players all the same.
TEST(ArenaServerWeb, AnUnreadableWebRootIsReportedAndGameConnectionsStillWork) {
  test::ServerProcess server(ARENA_SERVER_PATH,
                             {"--port", "0", "--bind", "127.0.0.1", "--web-root", "/nonexistent/arena-web"});
  ASSERT_TRUE(server.WaitFor(" connections\n")) << server.output;
  EXPECT_NE(server.output.find("web root /nonexistent/arena-web cannot be read"), std::string::npos) << server.output;
  const auto at = server.output.find("browser players on TCP port ");
  ASSERT_NE(at, std::string::npos) << server.output;
  Client c(WebSocketTransportFactory(), Seconds,
           At("ws://127.0.0.1:" + std::to_string(std::stoi(server.output.substr(at + 28)))));
  ASSERT_TRUE(c.Connect("0.1", "ann", "eu"));
  EXPECT_TRUE(Until([&] { c.Service(); }, [&] { return c.IsConnectedAndReady(); }));
  EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST(WebSocketUrls, AddressesOfTheServiceOverWebSocket) {
  struct Case {
    const char* url;
    bool ok;
    bool secure;
    const char* host;
    std::uint16_t port;
    const char* path;
  };
  const Case cases[] = {
      {"ws://127.0.0.1:7777", true, false, "127.0.0.1", 7777, "/ws"},
      {"wss://arena.example.org", true, true, "arena.example.org", 443, "/ws"},
      {"ws://host/game/ws", true, false, "host", 80, "/game/ws"},
      {"ws://:7777", false, false, "", 0, ""},
      {"ws://host:0", false, false, "", 0, ""},
      {"ws://host:http", false, false, "", 0, ""},
      {"127.0.0.1:7777", false, false, "", 0, ""},
      {"http://host:7777", false, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto url = ParseWebSocketUrl(c.url);
    ASSERT_EQ(url.has_value(), c.ok);
    EXPECT_EQ(IsServiceAddress(c.url), c.ok || ParseHostPort(c.url).has_value());
    if (!url) continue;
    EXPECT_EQ(url->secure, c.secure);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->path, c.path);
  }
}

TEST(WebFilesAccept, GzipIsTakenWhenTheHeaderListsItWithAWeight) {
  const std::pair<const char*, bool> cases[] = {
      {"gzip", true},      {"deflate, gzip;q=0.5", true}, {"GZIP", true}, {"*", true},
      {"gzip;q=0", false}, {"deflate, br", false},        {"", false},
  };
  for (const auto& [header, takes] : cases) EXPECT_EQ(AcceptsGzip(header), takes) << header;
}

}  // namespace
}  // namespace net
