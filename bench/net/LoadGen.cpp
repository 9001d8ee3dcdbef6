// arena-loadgen: R rooms of 8 clients over real ENet (or WebSocket), each client streaming a
// 22-byte record at 16 Hz to its room and sending a reliable message once a
// second. Two servers take the same workload, side by side in one run: the
// room service (a real arena-server) and a bare relay on plain ENet (no
// service: each packet goes to the sender's room-mates as it is), so every run
// reports the service as a share of its transport's limit. The generator is
// spread over several worker processes; the coordinator starts the server,
// opens a common measurement window, samples the server's CPU time and peak
// memory, and adds up what the workers saw.
#include <enet/enet.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "net/EnetTransport.h"
#include "net/WebSocketClientTransport.h"
#include "platform/core/Log.h"

namespace {

constexpr int kPerRoom = 8;
constexpr std::size_t kRecordBytes = 22;
constexpr double kBucketMs = 0.05;  // latency histogram resolution
constexpr int kBuckets = 20000;     // up to 1 s
constexpr double kGapLimitMs = 150;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
double Seconds() { return NowNs() / 1e9; }

enum class Mode { Service, Relay };
// How the service's clients connect: all over ENet, all over WebSocket, or
// half of every room over each (odd slots over WebSocket).
enum class Wire { Enet, WebSocket, Mixed };
const char* WireName(Wire w) { return w == Wire::Enet ? "enet" : w == Wire::WebSocket ? "ws" : "mixed"; }
const char* ModeName(Mode m) { return m == Mode::Service ? "service" : "relay"; }

struct Options {
  std::vector<int> rooms{250};
  int procs = 8, runs = 1;
  double seconds = 10, warmup = 3, rate = 16, reliableRate = 1, flushMs = 0;
  std::vector<Mode> modes{Mode::Relay, Mode::Service};
  int serverCpu = -1;
  std::vector<int> genCpus;
  int maxPeers = 0;        // 0: clients + 16
  bool roomPhase = false;  // the eight of a room send in step (else each client in its own phase)
  std::string server, serverBin = ARENA_SERVER_PATH, serverArgs, roomPrefix = "bench-";
  Wire wire = Wire::Enet;
  std::string webServer;  // ws://HOST:PORT of an external server (with --server)
};

// Whether the service client in `slot` of its room connects over WebSocket.
bool OverWebSocket(const Options& o, int slot) {
  return o.wire == Wire::WebSocket || (o.wire == Wire::Mixed && slot % 2 == 1);
}

// What a worker saw in the measurement window; summed over workers.
struct Totals {
  std::uint64_t sent = 0, received = 0, reliableSent = 0, reliableReceived = 0;
  std::uint64_t wireIn = 0, wireOut = 0, payloadIn = 0, payloadOut = 0;
  std::uint64_t gapsOver = 0, followed = 0;  // (receiver, object) pairs with a gap over the limit, and all pairs
  double maxGapMs = 0;
  std::uint64_t drops = 0;  // datagrams the kernel dropped at the clients' sockets (whole run)
  int clients = 0;
  std::vector<std::uint64_t> hist = std::vector<std::uint64_t>(kBuckets + 1, 0);

  void Add(const Totals& o) {
    sent += o.sent;
    received += o.received;
    reliableSent += o.reliableSent;
    reliableReceived += o.reliableReceived;
    wireIn += o.wireIn;
    wireOut += o.wireOut;
    payloadIn += o.payloadIn;
    payloadOut += o.payloadOut;
    gapsOver += o.gapsOver;
    followed += o.followed;
    maxGapMs = std::max(maxGapMs, o.maxGapMs);
    drops += o.drops;
    clients += o.clients;
    for (int i = 0; i <= kBuckets; ++i) hist[i] += o.hist[i];
  }
  std::string Line() const {
    std::ostringstream out;
    out << "result " << clients << ' ' << sent << ' ' << received << ' ' << reliableSent << ' ' << reliableReceived
        << ' ' << wireIn << ' ' << wireOut << ' ' << payloadIn << ' ' << payloadOut << ' ' << gapsOver << ' '
        << followed << ' ' << maxGapMs << ' ' << drops;
    for (int i = 0; i <= kBuckets; ++i)
      if (hist[i]) out << ' ' << i << ':' << hist[i];
    out << '\n';
    return out.str();
  }
  static Totals Parse(const std::string& line) {
    Totals t;
    std::istringstream in(line);
    std::string word;
    in >> word >> t.clients >> t.sent >> t.received >> t.reliableSent >> t.reliableReceived >> t.wireIn >> t.wireOut >>
        t.payloadIn >> t.payloadOut >> t.gapsOver >> t.followed >> t.maxGapMs >> t.drops;
    std::string pair;
    while (in >> pair) {
      const auto colon = pair.find(':');
      t.hist[std::stoi(pair.substr(0, colon))] += std::stoull(pair.substr(colon + 1));
    }
    return t;
  }
};

// The measurement window and what every bench client counts in it, whatever
// its server: records (latency from the send time they carry), gaps between
// records of one followed object, reliable messages, bytes.
struct Meter {
  Totals* totals;
  std::int64_t t0 = 0, t1 = 0;
  bool open = false, closed = false;
  std::uint64_t wire0In = 0, wire0Out = 0, payload0In = 0, payload0Out = 0;
  struct Followed {
    std::int64_t last;  // receive time of its last record in the window
    bool over = false;  // a gap over the limit
  };
  std::unordered_map<std::uint32_t, Followed> followed;

  bool InWindow(std::int64_t t) const { return t >= t0 && t < t1; }
  void Record(std::uint32_t object, double sentNs, std::int64_t now) {
    const auto sent = static_cast<std::int64_t>(sentNs);
    if (open && !closed) Gap(object, now);
    if (!InWindow(sent)) return;
    totals->received++;
    const double ms = (now - sent) / 1e6;
    totals->hist[std::min(kBuckets, static_cast<int>(ms / kBucketMs))]++;
  }
  void Gap(std::uint32_t object, std::int64_t now) {
    auto [it, added] = followed.try_emplace(object, Followed{t0});
    Note(it->second, (now - it->second.last) / 1e6);
    it->second.last = now;
  }
  void Note(Followed& f, double gapMs) {
    totals->maxGapMs = std::max(totals->maxGapMs, gapMs);
    f.over = f.over || gapMs > kGapLimitMs;
  }
  // At the window's edges: starts the byte counts, then ends them and closes
  // every followed object's last gap (an object never heard counts the whole window).
  template <class Bytes>
  void Edges(std::int64_t now, Bytes bytes) {
    if (!open && t0 != 0 && now >= t0) {
      open = true;
      std::tie(wire0In, wire0Out, payload0In, payload0Out) = bytes();
    }
    if (open && !closed && now >= t1) {
      closed = true;
      auto [wi, wo, pi, po] = bytes();
      totals->wireIn += wi - wire0In;
      totals->wireOut += wo - wire0Out;
      totals->payloadIn += pi - payload0In;
      totals->payloadOut += po - payload0Out;
      totals->followed += kPerRoom - 1;
      for (auto& [object, f] : followed) {
        Note(f, (t1 - f.last) / 1e6);
        totals->gapsOver += f.over;
      }
      // An object never heard in the window counts the whole window.
      const std::size_t unheard = kPerRoom - 1 - std::min<std::size_t>(followed.size(), kPerRoom - 1);
      if (unheard > 0) totals->maxGapMs = std::max(totals->maxGapMs, (t1 - t0) / 1e6);
      totals->gapsOver += unheard;
    }
  }
};

// Where in the record interval a client sends, as a fraction of it: players'
// devices are out of step, so each client has its own phase, spread evenly
// (golden-ratio steps); with --phase room the eight of a room share one.
double PhaseOf(const Options& o, int room, int slot) {
  const int k = o.roomPhase ? room : room * kPerRoom + slot;
  return std::fmod(k * 0.6180339887498949, 1.0);
}
// The first moment at or after `now` (seconds) in that phase.
double FirstRecordAt(double now, double interval, double phase) {
  return (std::floor(now / interval - phase) + 1 + phase) * interval;
}

// Fills one record: the send time in place of the body position (8), then
// aim point (8), two flags (2), horizontal input (4): the character record's size.
void WriteRecord(std::uint8_t* out, std::int64_t now) {
  const double t = static_cast<double>(now);
  const float aim[2] = {1.5f, 2.5f}, input = 0.25f;
  std::memcpy(out, &t, 8);
  std::memcpy(out + 8, aim, 8);
  out[16] = 1;
  out[17] = 0;
  std::memcpy(out + 18, &input, 4);
}

struct BenchClient {
  virtual ~BenchClient() = default;
  virtual void Drive(std::int64_t now) = 0;
  virtual bool Ready() const = 0;
  virtual bool MayConnect() const = 0;
  virtual void Connect() = 0;
  Meter meter;
};

// A client of the room service: joins its room, owns one object, streams,
// calls Tick on the others once a second, and measures.
struct ServiceClient final : BenchClient, net::ClientListener {
  net::Client client;
  int room, slot;
  std::string prefix;
  std::uint32_t object = 0;
  bool joinRequested = false, objectRequested = false, streaming = false;
  double nextReliable = 0, reliableInterval, interval, phase, streamAt = 0;
  const ServiceClient* creator;  // slot 0 of the room

  ServiceClient(const std::string& address, int r, int s, const Options& o, Totals* t, const ServiceClient* first)
      : client(OverWebSocket(o, s) ? net::WebSocketTransportFactory() : net::EnetTransportFactory(), Seconds,
               Settings(OverWebSocket(o, s) ? o.webServer : address, o.rate)),
        room(r),
        slot(s),
        prefix(o.roomPrefix),
        reliableInterval(o.reliableRate > 0 ? 1.0 / o.reliableRate : 0),
        interval(1.0 / o.rate),
        phase(PhaseOf(o, r, s)),
        creator(first ? first : this) {
    meter.totals = t;
    client.AddListener(this);
  }
  static net::ClientSettings Settings(const std::string& address, double rate) {
    net::ClientSettings s;
    s.regions.SetFallback(address);
    s.streamRate = rate;
    s.connectTimeout = 30;
    return s;
  }
  std::string RoomName() const { return prefix + std::to_string(room); }
  bool Ready() const override {
    return object != 0 && client.InRoom() && client.CurrentRoom()->PlayerCount() == kPerRoom &&
           client.Objects().size() == kPerRoom;
  }
  bool MayConnect() const override { return slot == 0 || creator->client.InRoom(); }
  void Connect() override { client.Connect("0.1", "bench", ""); }

  void OnObjectCreated(const net::NetworkObject& o) override {
    if (o.info.creator == client.LocalNumber()) object = o.info.id;
  }
  // The client sends its first record when its writer is set and then keeps
  // that phase: the writer is set at the client's phase once the room is full.
  void StartStream(double now) {
    if (streaming || object == 0 || !client.InRoom() || client.CurrentRoom()->PlayerCount() < kPerRoom) return;
    if (streamAt == 0) streamAt = FirstRecordAt(now, interval, phase);
    if (now < streamAt) return;
    streaming = true;
    client.SetStreamWriter(object, [this](net::StreamWriter& w) {
      const std::int64_t now = NowNs();
      if (meter.InWindow(now)) meter.totals->sent++;
      w.Data().resize(kRecordBytes);
      WriteRecord(w.Data().data(), now);
    });
  }
  void OnStreamRecord(const net::NetworkObject& o, net::StreamReader& r, double) override {
    double sentNs = 0;
    if (r.Read(sentNs)) meter.Record(o.info.id, sentNs, NowNs());
  }
  void OnRemoteCall(const net::RemoteCall& call) override {
    if (call.method != "Tick" || call.args.empty()) return;
    if (auto* t = std::get_if<double>(&call.args[0]); t && meter.InWindow(static_cast<std::int64_t>(*t)))
      meter.totals->reliableReceived++;
  }
  void OnJoinRoomFailed(net::ErrorCode, const std::string&) override { joinRequested = false; }

  void Drive(std::int64_t now) override {
    StartStream(now / 1e9);
    client.Service();
    if (client.State() == net::ClientState::Ready && !joinRequested) {
      // Slot 0 creates the room; the others join once it exists (retrying if early).
      if (slot == 0) {
        net::RoomOptions o;
        o.maxPlayers = kPerRoom;
        client.CreateRoom(RoomName(), o);
      } else {
        client.JoinRoom(RoomName());
      }
      joinRequested = true;
    }
    if (client.InRoom() && !objectRequested) {
      client.CreateObject("Player", {0, 0, 0});
      objectRequested = true;
    }
    if (object != 0 && reliableInterval > 0 && now / 1e9 >= nextReliable) {
      nextReliable =
          nextReliable == 0 ? now / 1e9 + reliableInterval * (slot + 1) / kPerRoom : nextReliable + reliableInterval;
      if (meter.InWindow(now)) meter.totals->reliableSent++;
      client.Call(object, "Tick", net::Target::Others, {static_cast<double>(now)});
    }
    meter.Edges(now, [this] {
      const auto& c = client.TrafficCounters();
      return std::tuple{client.BytesReceived(), client.BytesSent(), c.streamBytesIn + c.reliableBytesIn,
                        c.streamBytesOut + c.reliableBytesOut};
    });
  }
};

// ---- the bare relay ----
// Its clients send on connect a reliable "J" + room (u32); the relay answers
// "A" to all eight once the room is full. Stream frames (channel 1) and
// reliable "R" messages (channel 0) go, as they are, to the sender's room-mates.

// Sums ENet's 32-bit host counters, which its user is to reset.
struct HostBytes {
  std::uint64_t in = 0, out = 0;
  void Take(ENetHost* h) {
    in += h->totalReceivedData;
    out += h->totalSentData;
    h->totalReceivedData = h->totalSentData = 0;
  }
};

std::atomic<bool> g_stop{false};

// The relay tells its datagrams in and out of the last second on its pipe,
// as the service does in its stats line, so both are counted alike.
int RelayMain(std::size_t maxPeers, int portFd) {
  if (enet_initialize() != 0) return 1;
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = 0;
  ENetHost* host = enet_host_create(&address, maxPeers, 2, 0, 0);
  if (!host) return 1;
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
  ENetAddress bound{};
  enet_socket_get_address(host->socket, &bound);
  const std::string port = std::to_string(bound.port) + "\n";
  if (write(portFd, port.data(), port.size()) < 0) return 1;
  signal(SIGTERM, [](int) { g_stop = true; });
  signal(SIGPIPE, SIG_IGN);
  double nextCount = Seconds() + 1;
  std::unordered_map<std::uint32_t, std::vector<ENetPeer*>> rooms;
  auto roomOf = [](ENetPeer* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p->data)); };
  auto forward = [&](ENetPeer* from, ENetEvent& e) {
    const std::uint32_t r = roomOf(from);
    auto it = rooms.find(r);
    ENetPacket* packet = e.packet;
    if (it != rooms.end()) {
      if (e.channelID == 1) packet->flags = 0;
      for (ENetPeer* p : it->second)
        if (p != from) enet_peer_send(p, e.channelID, packet);
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
  };
  while (!g_stop) {
    ENetEvent e;
    int r = enet_host_service(host, &e, 1);
    while (r > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        e.peer->data = nullptr;
        enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        e.peer->packetThrottle = e.peer->packetThrottleLimit = ENET_PEER_PACKET_THROTTLE_SCALE;
      } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
        if (auto it = rooms.find(roomOf(e.peer)); it != rooms.end()) std::erase(it->second, e.peer);
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        if (e.channelID == 0 && e.packet->dataLength == 5 && e.packet->data[0] == 'J') {
          std::uint32_t room;
          std::memcpy(&room, e.packet->data + 1, 4);
          e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(room + 1));
          auto& members = rooms[room + 1];
          members.push_back(e.peer);
          if (members.size() == kPerRoom)
            for (ENetPeer* p : members) enet_peer_send(p, 0, enet_packet_create("A", 1, ENET_PACKET_FLAG_RELIABLE));
          enet_packet_destroy(e.packet);
        } else {
          forward(e.peer, e);
        }
      }
      r = enet_host_check_events(host, &e);
    }
    enet_host_flush(host);
    if (Seconds() >= nextCount) {
      nextCount += 1;
      const std::string line = "datagrams in " + std::to_string(host->totalReceivedPackets) + " / out " +
                               std::to_string(host->totalSentPackets) + "\n";
      host->totalReceivedPackets = host->totalSentPackets = 0;
      if (write(portFd, line.data(), line.size()) < 0) {
      }
    }
  }
  close(portFd);
  enet_host_destroy(host);
  return 0;
}

struct RelayClient final : BenchClient {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  ENetAddress address{};
  int room, slot;
  bool connected = false, ready = false;
  double interval, phase, reliableInterval, nextRecord = 0, nextReliable = 0;
  const RelayClient* creator;
  HostBytes wire;
  std::uint64_t payloadIn = 0, payloadOut = 0;
  std::vector<net::StreamRecordView> records;

  RelayClient(const std::string& target, int r, int s, const Options& o, Totals* t, const RelayClient* first)
      : room(r),
        slot(s),
        interval(1.0 / o.rate),
        phase(PhaseOf(o, r, s)),
        reliableInterval(o.reliableRate > 0 ? 1.0 / o.reliableRate : 0),
        creator(first ? first : this) {
    meter.totals = t;
    const auto colon = target.rfind(':');
    enet_address_set_host(&address, target.substr(0, colon).c_str());
    address.port = static_cast<enet_uint16>(std::stoi(target.substr(colon + 1)));
  }
  ~RelayClient() override {
    if (host) enet_host_destroy(host);
  }
  bool Ready() const override { return ready; }
  bool MayConnect() const override { return slot == 0 || creator->connected; }
  void Connect() override {
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 1024 * 1024);
    peer = enet_host_connect(host, &address, 2, 0);
  }
  void Send(int channel, const std::uint8_t* data, std::size_t size, bool reliable) {
    payloadOut += size;
    enet_peer_send(peer, static_cast<enet_uint8>(channel),
                   enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
  }

  void Drive(std::int64_t now) override {
    if (!host) return;
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        connected = true;
        enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        peer->packetThrottle = peer->packetThrottleLimit = ENET_PEER_PACKET_THROTTLE_SCALE;
        std::uint8_t join[5] = {'J'};
        const auto r = static_cast<std::uint32_t>(room);
        std::memcpy(join + 1, &r, 4);
        Send(0, join, sizeof join, true);
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        Received(e.channelID, std::span<const std::uint8_t>(e.packet->data, e.packet->dataLength), now);
        enet_packet_destroy(e.packet);
      }
    }
    const double t = now / 1e9;
    if (ready && nextRecord == 0) nextRecord = FirstRecordAt(t, interval, phase);
    if (ready && t >= nextRecord) {
      nextRecord = nextRecord == 0 || t - nextRecord > interval ? t + interval : nextRecord + interval;
      if (meter.InWindow(now)) meter.totals->sent++;
      std::uint8_t frame[3 + kRecordBytes] = {net::kStreamUp, static_cast<std::uint8_t>(slot + 1), kRecordBytes};
      WriteRecord(frame + 3, now);
      Send(1, frame, sizeof frame, false);
    }
    if (ready && reliableInterval > 0 && t >= nextReliable) {
      nextReliable = nextReliable == 0 ? t + reliableInterval * (slot + 1) / kPerRoom : nextReliable + reliableInterval;
      if (meter.InWindow(now)) meter.totals->reliableSent++;
      std::uint8_t msg[9] = {'R'};
      const double sent = static_cast<double>(now);
      std::memcpy(msg + 1, &sent, 8);
      Send(0, msg, sizeof msg, true);
    }
    enet_host_flush(host);
    meter.Edges(now, [this] {
      wire.Take(host);
      return std::tuple{wire.in, wire.out, payloadIn, payloadOut};
    });
  }

  void Received(int channel, std::span<const std::uint8_t> data, std::int64_t now) {
    payloadIn += data.size();
    if (channel == 0) {
      if (data.size() == 1 && data[0] == 'A') ready = true;
      double sent = 0;
      if (data.size() == 9 && data[0] == 'R' && (std::memcpy(&sent, data.data() + 1, 8), true) &&
          meter.InWindow(static_cast<std::int64_t>(sent)))
        meter.totals->reliableReceived++;
      return;
    }
    if (!net::ParseStreamUp(data, 256, 64, records)) return;
    for (const auto& r : records) {
      double sent = 0;
      if (r.data.size() < 8) continue;
      std::memcpy(&sent, r.data.data(), 8);
      meter.Record(r.objectId, sent, now);
    }
  }
};

// Datagrams the kernel dropped on a process's UDP sockets because their
// receive buffer was full: /proc/net/udp's count for the sockets among its files.
std::uint64_t UdpDrops(pid_t pid) {
  std::unordered_set<std::string> inodes;
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (!ec && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::ifstream in("/proc/net/udp");
  std::string line;
  std::uint64_t drops = 0;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.size() >= 13 && inodes.count(f[9])) drops += std::stoull(f.back());
  }
  return drops;
}

void PinTo(int cpu) {
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) std::perror("arena-loadgen: sched_setaffinity");
}

int Worker(const Options& o, Mode mode, const std::string& address, int firstRoom, int rooms, int cmdFd, int outFd) {
  platform::log::SetMinLevel(platform::LogLevel::Error);
  if (mode == Mode::Relay && enet_initialize() != 0) return 1;
  Totals totals;
  std::vector<std::unique_ptr<BenchClient>> clients;
  for (int r = firstRoom; r < firstRoom + rooms; ++r) {
    BenchClient* first = nullptr;
    for (int s = 0; s < kPerRoom; ++s) {
      if (mode == Mode::Service)
        clients.push_back(
            std::make_unique<ServiceClient>(address, r, s, o, &totals, static_cast<const ServiceClient*>(first)));
      else
        clients.push_back(
            std::make_unique<RelayClient>(address, r, s, o, &totals, static_cast<const RelayClient*>(first)));
      if (s == 0) first = clients.back().get();
    }
  }
  totals.clients = static_cast<int>(clients.size());
  // Connect in small waves so the server's handshake queue stays short.
  std::size_t connected = 0;
  bool reportedReady = false;
  std::int64_t end = 0;
  fcntl(cmdFd, F_SETFL, O_NONBLOCK);
  std::string cmd;
  while (true) {
    const std::int64_t now = NowNs();
    for (int k = 0; k < 16 && connected < clients.size(); ++k) {
      BenchClient& c = *clients[connected];
      if (!c.MayConnect()) break;
      c.Connect();
      ++connected;
    }
    for (auto& c : clients) c->Drive(now);
    if (!reportedReady && std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->Ready(); })) {
      reportedReady = true;
      const char line[] = "ready\n";
      if (write(outFd, line, sizeof line - 1) < 0) return 1;
    }
    char buf[128];
    const ssize_t n = read(cmdFd, buf, sizeof buf);
    if (n > 0) {
      cmd.append(buf, static_cast<std::size_t>(n));
      long long a = 0, b = 0;
      if (cmd.find('\n') != std::string::npos && std::sscanf(cmd.c_str(), "go %lld %lld", &a, &b) == 2) {
        end = b + 3'000'000'000;  // grace for records and reliable messages still in flight
        for (auto& c : clients) {
          c->meter.t0 = a;
          c->meter.t1 = b;
        }
        cmd.clear();
      }
    }
    if (end != 0 && now >= end) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  totals.drops = UdpDrops(getpid());
  const std::string s = totals.Line();
  if (write(outFd, s.data(), s.size()) < 0) return 1;
  return 0;
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15; ++i) {
    rest >> field;
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string StatusField(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) {
      std::string v = line.substr(key.size());
      v.erase(0, v.find_first_not_of(" \t"));
      return v;
    }
  return "?";
}

double Percentile(const std::vector<std::uint64_t>& hist, std::uint64_t total, double q) {
  std::uint64_t seen = 0;
  for (int i = 0; i <= kBuckets; ++i) {
    seen += hist[i];
    if (seen >= q * total) return (i + 1) * kBucketMs;
  }
  return kBuckets * kBucketMs;
}

struct Result {
  Mode mode;
  int rooms = 0;
  bool ok = false;
  Totals sum;
  double cpu = -1, genCpu = 0;                 // server, busiest generator process
  double datagramsIn = -1, datagramsOut = -1;  // the server's, per second
  std::uint64_t serverDrops = 0;               // datagrams dropped at its socket, whole run
  std::string peak = "?";
  double Delivery() const {
    const double expected = static_cast<double>(sum.sent) * (kPerRoom - 1);
    return expected > 0 ? sum.received / expected : 0;
  }
  double Reliable() const {
    const double expected = static_cast<double>(sum.reliableSent) * (kPerRoom - 1);
    return expected > 0 ? sum.reliableReceived / expected : 1;
  }
  double P(double q) const { return Percentile(sum.hist, sum.received, q); }
  bool Holds() const { return ok && Delivery() >= 0.999 && P(0.99) < 20 && Reliable() >= 1.0; }
};

// Reads from a child until `want` has arrived or `timeout` passes.
bool ReadUntil(int fd, std::string& buffer, double timeout, const char* want) {
  const double end = Seconds() + timeout;
  fcntl(fd, F_SETFL, O_NONBLOCK);
  while (buffer.find(want) == std::string::npos && Seconds() < end) {
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) buffer.append(buf, static_cast<std::size_t>(n));
    else if (n == 0) break;
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return buffer.find(want) != std::string::npos;
}

// The server's datagrams in and out, one sample a second, read from its log
// ("datagrams in N / out M" in a line) with the time each line arrived.
struct DatagramLog {
  struct Sample {
    std::int64_t at;
    std::uint64_t in, out;
  };
  std::mutex mutex;
  std::vector<Sample> samples;

  void Line(const std::string& line) {
    const auto at = line.find("datagrams in ");
    unsigned long long in = 0, out = 0;
    if (at == std::string::npos || std::sscanf(line.c_str() + at, "datagrams in %llu / out %llu", &in, &out) != 2)
      return;
    std::lock_guard lock(mutex);
    samples.push_back({NowNs(), in, out});
  }
  // Datagrams per second in and out over the samples that cover [t0, t1]
  // (each counts the second before it arrived); -1 when none did.
  std::pair<double, double> Rates(std::int64_t t0, std::int64_t t1) {
    std::lock_guard lock(mutex);
    double in = 0, out = 0;
    int n = 0;
    for (const Sample& s : samples)
      if (s.at >= t0 + 1'000'000'000 && s.at <= t1) {
        in += static_cast<double>(s.in);
        out += static_cast<double>(s.out);
        ++n;
      }
    return n > 0 ? std::pair{in / n, out / n} : std::pair{-1.0, -1.0};
  }
};

// Starts the server of `mode`; its pid (or -1 for an external one) and address.
pid_t StartServer(const Options& o, Mode mode, int clients, std::string& address, std::string& webAddress,
                  const std::shared_ptr<DatagramLog>& datagrams) {
  const std::size_t peers = o.maxPeers > 0 ? o.maxPeers : clients + 16;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    PinTo(o.serverCpu);
    if (mode == Mode::Relay) _exit(RelayMain(peers, fds[1]));
    dup2(fds[1], STDERR_FILENO);
    std::vector<std::string> args{
        o.serverBin, "--port", "0", "--bind", "127.0.0.1", "--max-peers", std::to_string(peers), "--stream-flush-ms",
        std::to_string(o.flushMs), "--stats-interval", "1",
        // Every client sends from 127.0.0.1.
        "--set", "server.maxPeersPerAddress=0", "--set", "server.maxPeersPerSubnet=0",
        // and makes every room: no per-address or overall room quota; the
        // relay alone is measured (a referee's cost is referee-cost.sh's)
        "--set", "server.maxRoomsPerAddress=0", "--set", "server.roomsPerAddressPerSecond=1000000", "--set",
        "server.roomBurstPerAddress=10000000", "--set", "server.roomsPerSecond=1000000", "--set",
        "server.roomBurst=10000000", "--set", "server.referee=false"};
    std::istringstream extra(o.serverArgs);
    for (std::string a; extra >> a;) args.push_back(a);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(o.serverBin.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string log;
  const char* want = mode == Mode::Relay ? "\n" : " connections\n";
  if (!ReadUntil(fds[0], log, 10, want)) {
    std::fprintf(stderr, "arena-loadgen: the %s did not start: %s\n", ModeName(mode), log.c_str());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  const int port = mode == Mode::Relay ? std::stoi(log) : std::stoi(log.substr(log.find("UDP port ") + 9));
  address = "127.0.0.1:" + std::to_string(port);
  if (const auto web = log.find("browser players on TCP port "); mode == Mode::Service && web != std::string::npos)
    webAddress = "ws://127.0.0.1:" + std::to_string(std::stoi(log.substr(web + 28)));
  // Keep draining the server's log so it never blocks on a full pipe, and
  // take its datagram counts.
  std::thread([fd = fds[0], datagrams, rest = log.substr(log.find(want) + std::strlen(want))]() mutable {
    fcntl(fd, F_SETFL, 0);
    char b[4096];
    for (ssize_t n; (n = read(fd, b, sizeof b)) > 0;) {
      rest.append(b, static_cast<std::size_t>(n));
      for (std::size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1))
        datagrams->Line(rest.substr(0, end));
    }
    close(fd);
  }).detach();
  return pid;
}

Result RunOnce(Options o, Mode mode, int rooms) {
  Result res;
  res.mode = mode;
  res.rooms = rooms;
  std::string address = o.server;
  pid_t serverPid = -1;
  const auto datagrams = std::make_shared<DatagramLog>();
  if (address.empty() || mode == Mode::Relay) {
    serverPid = StartServer(o, mode, rooms * kPerRoom, address, o.webServer, datagrams);
    if (serverPid < 0) return res;
  }
  if (mode == Mode::Service && o.wire != Wire::Enet && o.webServer.empty()) {
    std::fprintf(stderr, "arena-loadgen: the server reported no WebSocket port\n");
    return res;
  }
  struct Child {
    pid_t pid;
    int cmd, out;
    std::string buffer;
  };
  std::vector<Child> children;
  const int procs = std::min(o.procs, rooms);
  for (int p = 0; p < procs; ++p) {
    const int first = rooms * p / procs, last = rooms * (p + 1) / procs;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return res;
    const pid_t pid = fork();
    if (pid == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      if (!o.genCpus.empty()) PinTo(o.genCpus[static_cast<std::size_t>(p) % o.genCpus.size()]);
      _exit(Worker(o, mode, address, first, last - first, toChild[0], fromChild[1]));
    }
    close(toChild[0]);
    close(fromChild[1]);
    children.push_back({pid, toChild[1], fromChild[0], {}});
  }
  bool ok = true;
  for (auto& c : children) ok = ok && ReadUntil(c.out, c.buffer, 120, "ready\n");
  if (!ok) std::fprintf(stderr, "arena-loadgen: not every worker got its clients into rooms\n");

  const std::int64_t t0 = NowNs() + static_cast<std::int64_t>(o.warmup * 1e9);
  const std::int64_t t1 = t0 + static_cast<std::int64_t>(o.seconds * 1e9);
  const std::string go = "go " + std::to_string(t0) + " " + std::to_string(t1) + "\n";
  for (auto& c : children)
    if (write(c.cmd, go.data(), go.size()) < 0) ok = false;
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t0)));
  const double cpu0 = serverPid > 0 ? CpuSeconds(serverPid) : 0;
  std::vector<double> gen0;
  for (auto& c : children) gen0.push_back(CpuSeconds(c.pid));
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t1)));
  if (serverPid > 0) res.cpu = 100.0 * (CpuSeconds(serverPid) - cpu0) / o.seconds;
  for (std::size_t i = 0; i < children.size(); ++i)
    res.genCpu = std::max(res.genCpu, 100.0 * (CpuSeconds(children[i].pid) - gen0[i]) / o.seconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the sample that ends the window
  std::tie(res.datagramsIn, res.datagramsOut) = datagrams->Rates(t0, t1 + 1'100'000'000);
  for (auto& c : children) {
    // The result line ends with a newline: wait for all of it.
    const double until = Seconds() + o.warmup + o.seconds + 60;
    std::size_t at = std::string::npos;
    while (Seconds() < until) {
      at = c.buffer.find("result ");
      if (at != std::string::npos && c.buffer.find('\n', at) != std::string::npos) break;
      if (!ReadUntil(c.out, c.buffer, 1, "\n~")) continue;
    }
    if (at == std::string::npos || c.buffer.find('\n', at) == std::string::npos) {
      ok = false;
      continue;
    }
    res.sum.Add(Totals::Parse(c.buffer.substr(at)));
  }
  for (auto& c : children) {
    waitpid(c.pid, nullptr, 0);
    close(c.cmd);
    close(c.out);
  }
  if (serverPid > 0) {
    res.peak = StatusField(serverPid, "VmHWM:");
    res.serverDrops = UdpDrops(serverPid);
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
  }
  res.ok = ok;
  return res;
}

void Print(const Options& o, const Result& r) {
  const Totals& s = r.sum;
  const double per = std::max(1, s.clients) * o.seconds;
  std::printf(
      "%-7s %-5s %5d clients  delivery %.4f  reliable %.4f  p50/p95/p99 %.2f/%.2f/%.2f ms  max gap %.0f ms (%llu of "
      "%llu over %.0f)  CPU %.0f%%  RSS %s  %s\n",
      ModeName(r.mode), r.mode == Mode::Service ? WireName(o.wire) : "enet", s.clients, r.Delivery(), r.Reliable(),
      r.P(0.5), r.P(0.95), r.P(0.99), s.maxGapMs, static_cast<unsigned long long>(s.gapsOver),
      static_cast<unsigned long long>(s.followed), kGapLimitMs, r.cpu, r.peak.c_str(), r.Holds() ? "holds" : "-");
  std::printf(
      "        per client B/s: down %.0f wire / %.0f payload, up %.0f wire / %.0f payload; busiest generator CPU "
      "%.0f%%\n",
      s.wireIn / per, s.payloadIn / per, s.wireOut / per, s.payloadOut / per, r.genCpu);
  std::printf("        kernel drops (full receive buffer, whole run): %llu at the server, %llu at the clients\n",
              static_cast<unsigned long long>(r.serverDrops), static_cast<unsigned long long>(s.drops));
  std::printf("        per client per s: %.1f records sent", s.sent / per);
  if (r.datagramsIn >= 0)
    std::printf("; server datagrams %.1f in, %.1f out", r.datagramsIn / std::max(1, s.clients),
                r.datagramsOut / std::max(1, s.clients));
  std::printf("\n");
  std::fflush(stdout);
}

std::vector<int> ParseList(const std::string& v) {
  std::vector<int> out;
  std::istringstream in(v);
  for (std::string part; std::getline(in, part, ',');) {
    const auto dash = part.find('-');
    if (dash == std::string::npos) {
      out.push_back(std::stoi(part));
    } else {
      for (int i = std::stoi(part.substr(0, dash)), e = std::stoi(part.substr(dash + 1)); i <= e; ++i) out.push_back(i);
    }
  }
  return out;
}

int Usage() {
  std::fputs(
      "usage: arena-loadgen [--rooms R[,R...]] [--runs N] [--mode both|service|relay] [--procs N]\n"
      "                     [--seconds S] [--warmup S] [--rate HZ] [--reliable-rate HZ]\n"
      "                     [--server-cpu C] [--gen-cpus LIST] [--max-peers N] [--stream-flush-ms M]\n"
      "                     [--phase spread|room]  (each client sends in its own phase, or a room's in step)\n"
      "                     [--server HOST:PORT | --server-bin PATH] [--server-args \"ARGS\"]\n"
      "                     [--room-prefix P]  (room names P0, P1, ...; default bench-)\n"
      "                     [--transport enet|ws|mixed] [--web-server ws://HOST:PORT]  (the service's clients:\n"
      "                     ENet, WebSocket, or half of each room over each; --web-server with --server)\n"
      "Rooms of 8 clients; each size runs N times, the relay and the service side by side.\n"
      "Without --server it starts arena-server on a free loopback port. LIST: 2-9 or 2,4,6.\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string v = argv[++i];
    try {
      if (a == "--rooms") o.rooms = ParseList(v);
      else if (a == "--runs") o.runs = std::stoi(v);
      else if (a == "--procs") o.procs = std::stoi(v);
      else if (a == "--seconds") o.seconds = std::stod(v);
      else if (a == "--warmup") o.warmup = std::stod(v);
      else if (a == "--rate") o.rate = std::stod(v);
      else if (a == "--reliable-rate") o.reliableRate = std::stod(v);
      else if (a == "--stream-flush-ms") o.flushMs = std::stod(v);
      else if (a == "--server-cpu") o.serverCpu = std::stoi(v);
      else if (a == "--gen-cpus") o.genCpus = ParseList(v);
      else if (a == "--max-peers") o.maxPeers = std::stoi(v);
      else if (a == "--phase") {
        if (v != "spread" && v != "room") return Usage();
        o.roomPhase = v == "room";
      } else if (a == "--server") o.server = v;
      else if (a == "--server-bin") o.serverBin = v;
      else if (a == "--room-prefix") o.roomPrefix = v;
      else if (a == "--server-args") o.serverArgs = v;
      else if (a == "--web-server") o.webServer = v;
      else if (a == "--transport") {
        if (v == "enet") o.wire = Wire::Enet;
        else if (v == "ws") o.wire = Wire::WebSocket;
        else if (v == "mixed") o.wire = Wire::Mixed;
        else return Usage();
      } else if (a == "--mode") {
        if (v == "both") o.modes = {Mode::Relay, Mode::Service};
        else if (v == "service") o.modes = {Mode::Service};
        else if (v == "relay") o.modes = {Mode::Relay};
        else return Usage();
      } else return Usage();
    } catch (...) {
      return Usage();
    }
  }
  for (int r : o.rooms)
    if (r < 1 || r * kPerRoom + 16 > 4095) return Usage();
  if (o.procs < 1 || o.runs < 1 || o.rate <= 0 || (o.maxPeers != 0 && (o.maxPeers < 1 || o.maxPeers > 4095)))
    return Usage();

  std::printf(
      "%d generator processes%s, server %s, %.0f Hz records (%s), %.1f Hz reliable, %.0f s windows, service "
      "clients over %s\n",
      o.procs, o.genCpus.empty() ? "" : " (pinned)",
      o.serverCpu >= 0 ? ("pinned to CPU " + std::to_string(o.serverCpu)).c_str() : "not pinned", o.rate,
      o.roomPhase ? "a room's clients in step" : "each client in its own phase", o.reliableRate, o.seconds,
      WireName(o.wire));
  std::map<std::pair<int, int>, int> held;  // (rooms, mode) -> runs held
  bool allOk = true;
  for (int run = 0; run < o.runs; ++run)
    for (int rooms : o.rooms)
      for (Mode m : o.modes) {
        const Result r = RunOnce(o, m, rooms);
        allOk = allOk && r.ok;
        Print(o, r);
        held[{rooms, static_cast<int>(m)}] += r.Holds();
      }
  std::printf("\nheld (>= 99.9 %% delivery, every reliable message, p99 < 20 ms) in %d run%s:\n", o.runs,
              o.runs == 1 ? "" : "s");
  int knee[2] = {0, 0};
  for (int rooms : o.rooms) {
    std::printf("  %5d clients:", rooms * kPerRoom);
    for (Mode m : o.modes) {
      const int h = held[{rooms, static_cast<int>(m)}];
      std::printf("  %s %d/%d", ModeName(m), h, o.runs);
      if (h == o.runs) knee[static_cast<int>(m)] = std::max(knee[static_cast<int>(m)], rooms * kPerRoom);
    }
    std::printf("\n");
  }
  if (o.modes.size() == 2)
    std::printf("most clients held in every run: service %d, relay %d, ratio %.2f\n", knee[0], knee[1],
                knee[1] > 0 ? static_cast<double>(knee[0]) / knee[1] : 0.0);
  return allOk ? 0 : 1;
}
