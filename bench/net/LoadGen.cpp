// arena-loadgen: R rooms of 8 clients over real ENet against a real
// arena-server, each client streaming a 22-byte record at 16 Hz to its room.
// The generator is spread over several worker processes; the coordinator starts
// the server, starts the measurement window for all workers at once, samples
// the server's CPU time and peak memory, and adds up the workers' figures.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/EnetTransport.h"
#include "platform/core/Log.h"

namespace {

constexpr int kPerRoom = 8;
constexpr double kBucketMs = 0.05;  // latency histogram resolution
constexpr int kBuckets = 20000;     // up to 1 s

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
double Seconds() { return NowNs() / 1e9; }

struct Options {
  int rooms = 250, procs = 8;
  double seconds = 10, warmup = 3, rate = 16, flushMs = 0;
  std::string server, serverBin = ARENA_SERVER_PATH, roomPrefix = "bench-";
};

struct Totals {
  std::uint64_t sent = 0, received = 0, wireBytes = 0, serviceBytes = 0;
  int clients = 0, ready = 0;
  std::vector<std::uint64_t> hist = std::vector<std::uint64_t>(kBuckets + 1, 0);
};

// One bench client: joins its room, owns one object, streams and measures.
struct BenchClient : net::ClientListener {
  net::Client client;
  int room, slot;
  std::string prefix;
  std::uint32_t object = 0;
  bool joinRequested = false, objectRequested = false;
  std::int64_t t0 = 0, t1 = 0;
  Totals* totals;
  std::uint64_t wire0 = 0, service0 = 0;
  bool windowOpen = false, windowClosed = false;

  BenchClient(const std::string& address, int r, int s, double rate, std::string roomPrefix, Totals* t)
      : client(net::EnetTransportFactory(), Seconds, Settings(address, rate)),
        room(r),
        slot(s),
        prefix(std::move(roomPrefix)),
        totals(t) {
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
  bool Ready() const { return object != 0 && client.InRoom() && client.CurrentRoom()->PlayerCount() == kPerRoom; }

  void OnObjectCreated(const net::NetworkObject& o) override {
    if (o.info.creator != client.LocalNumber()) return;
    object = o.info.id;
    client.SetStreamWriter(object, [this](net::StreamWriter& w) {
      // 22 bytes, the character record's size: send time in place of the body
      // position (8), aim point (8), two flags (2), horizontal input (4).
      const std::int64_t now = NowNs();
      if (now >= t0 && now < t1) totals->sent++;
      w.Write(static_cast<double>(now));
      w.Write(net::Vec2{1.5f, 2.5f});
      w.Write(true);
      w.Write(false);
      w.Write(0.25f);
    });
  }
  void OnStreamRecord(const net::NetworkObject&, net::StreamReader& r, double) override {
    double sentNs = 0;
    if (!r.Read(sentNs)) return;
    const auto sent = static_cast<std::int64_t>(sentNs);
    if (sent < t0 || sent >= t1) return;
    totals->received++;
    const double ms = (NowNs() - sent) / 1e6;
    totals->hist[std::min(kBuckets, static_cast<int>(ms / kBucketMs))]++;
  }

  void Drive(std::int64_t now) {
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
    if (!windowOpen && t0 != 0 && now >= t0) {
      windowOpen = true;
      wire0 = client.BytesReceived();
      service0 = client.TrafficCounters().streamBytesIn;
    }
    if (windowOpen && !windowClosed && now >= t1) {
      windowClosed = true;
      totals->wireBytes += client.BytesReceived() - wire0;
      totals->serviceBytes += client.TrafficCounters().streamBytesIn - service0;
    }
  }
  void OnJoinRoomFailed(net::ErrorCode, const std::string&) override { joinRequested = false; }
};

int Worker(const Options& o, const std::string& address, int firstRoom, int rooms, int cmdFd, int outFd) {
  platform::log::SetMinLevel(platform::LogLevel::Error);
  Totals totals;
  std::vector<std::unique_ptr<BenchClient>> clients;
  for (int r = firstRoom; r < firstRoom + rooms; ++r)
    for (int s = 0; s < kPerRoom; ++s)
      clients.push_back(std::make_unique<BenchClient>(address, r, s, o.rate, o.roomPrefix, &totals));
  totals.clients = static_cast<int>(clients.size());
  // Connect in small waves so the server's handshake queue stays short.
  std::size_t connected = 0;
  bool reportedReady = false;
  std::int64_t t0 = 0, t1 = 0, end = 0;
  fcntl(cmdFd, F_SETFL, O_NONBLOCK);
  std::string cmd;
  while (true) {
    const std::int64_t now = NowNs();
    for (int k = 0; k < 16 && connected < clients.size(); ++k) {
      BenchClient& c = *clients[connected];
      if (c.slot != 0 && !clients[connected - c.slot]->client.InRoom()) break;
      c.client.Connect("0.1", "bench", "");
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
        t0 = a;
        t1 = b;
        end = t1 + 1'000'000'000;  // one second of grace for records still in flight
        for (auto& c : clients) {
          c->t0 = t0;
          c->t1 = t1;
        }
        cmd.clear();
      }
    }
    if (end != 0 && now >= end) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::ostringstream out;
  out << "result " << totals.clients << ' ' << totals.sent << ' ' << totals.received << ' ' << totals.wireBytes << ' '
      << totals.serviceBytes;
  for (int i = 0; i <= kBuckets; ++i)
    if (totals.hist[i]) out << ' ' << i << ':' << totals.hist[i];
  out << '\n';
  const std::string s = out.str();
  if (write(outFd, s.data(), s.size()) < 0) return 1;
  return 0;
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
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
    if (line.rfind(key, 0) == 0) return line.substr(key.size() + 1);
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

int Usage() {
  std::fputs(
      "usage: arena-loadgen [--rooms R] [--procs N] [--seconds S] [--warmup S] [--rate HZ]\n"
      "                     [--stream-flush-ms M] [--server HOST:PORT | --server-bin PATH]\n"
      "                     [--room-prefix P]  (room names P0, P1, ...; default bench-)\n"
      "Without --server it starts arena-server on a free loopback port.\n",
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
      if (a == "--rooms") o.rooms = std::stoi(v);
      else if (a == "--procs") o.procs = std::stoi(v);
      else if (a == "--seconds") o.seconds = std::stod(v);
      else if (a == "--warmup") o.warmup = std::stod(v);
      else if (a == "--rate") o.rate = std::stod(v);
      else if (a == "--stream-flush-ms") o.flushMs = std::stod(v);
      else if (a == "--server") o.server = v;
      else if (a == "--server-bin") o.serverBin = v;
      else if (a == "--room-prefix") o.roomPrefix = v;
      else return Usage();
    } catch (...) {
      return Usage();
    }
  }
  if (o.rooms < 1 || o.procs < 1 || o.rooms * kPerRoom > 4000) return Usage();
  o.procs = std::min(o.procs, o.rooms);

  // The server.
  pid_t serverPid = -1;
  std::string address = o.server;
  int serverErr = -1;
  if (address.empty()) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    serverPid = fork();
    if (serverPid == 0) {
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      const std::string peers = std::to_string(o.rooms * kPerRoom + 16);
      const std::string flush = std::to_string(o.flushMs);
      execl(o.serverBin.c_str(), o.serverBin.c_str(), "--port", "0", "--bind", "127.0.0.1", "--max-peers",
            peers.c_str(), "--stream-flush-ms", flush.c_str(), "--stats-interval", "0", nullptr);
      _exit(127);
    }
    close(fds[1]);
    serverErr = fds[0];
    std::string log;
    char buf[256];
    while (log.find(" connections\n") == std::string::npos) {
      const ssize_t n = read(serverErr, buf, sizeof buf);
      if (n <= 0) {
        std::fprintf(stderr, "arena-loadgen: the server did not start: %s\n", log.c_str());
        return 1;
      }
      log.append(buf, static_cast<std::size_t>(n));
    }
    const auto at = log.find("UDP port ");
    address = "127.0.0.1:" + std::to_string(std::stoi(log.substr(at + 9)));
    // Keep draining the server's log so it never blocks on a full pipe.
    std::thread([serverErr] {
      char b[256];
      while (read(serverErr, b, sizeof b) > 0) {
      }
    }).detach();
  }

  // The workers.
  struct Child {
    pid_t pid;
    int cmd, out;
    std::string buffer;
  };
  std::vector<Child> children;
  for (int p = 0; p < o.procs; ++p) {
    const int first = o.rooms * p / o.procs, last = o.rooms * (p + 1) / o.procs;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return 1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      _exit(Worker(o, address, first, last - first, toChild[0], fromChild[1]));
    }
    close(toChild[0]);
    close(fromChild[1]);
    children.push_back({pid, toChild[1], fromChild[0], {}});
  }
  auto readLines = [&](Child& c, double timeout, const char* want) -> bool {
    const double end = Seconds() + timeout;
    fcntl(c.out, F_SETFL, O_NONBLOCK);
    while (c.buffer.find(want) == std::string::npos && Seconds() < end) {
      char buf[65536];
      const ssize_t n = read(c.out, buf, sizeof buf);
      if (n > 0) c.buffer.append(buf, static_cast<std::size_t>(n));
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return c.buffer.find(want) != std::string::npos;
  };
  bool ok = true;
  for (auto& c : children) ok = ok && readLines(c, 120, "ready\n");
  if (!ok) std::fprintf(stderr, "arena-loadgen: not every worker got its clients into rooms\n");

  const std::int64_t t0 = NowNs() + static_cast<std::int64_t>(o.warmup * 1e9);
  const std::int64_t t1 = t0 + static_cast<std::int64_t>(o.seconds * 1e9);
  const std::string go = "go " + std::to_string(t0) + " " + std::to_string(t1) + "\n";
  for (auto& c : children)
    if (write(c.cmd, go.data(), go.size()) < 0) ok = false;
  double cpu0 = 0, cpu1 = 0;
  if (serverPid > 0) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t0)));
    cpu0 = CpuSeconds(serverPid);
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t1)));
    cpu1 = CpuSeconds(serverPid);
  }
  Totals sum;
  for (auto& c : children) {
    if (!readLines(c, o.warmup + o.seconds + 60, "result ")) {
      ok = false;
      continue;
    }
    while (c.buffer.back() != '\n' && readLines(c, 5, "\n")) {
      char buf[65536];
      const ssize_t n = read(c.out, buf, sizeof buf);
      if (n > 0) c.buffer.append(buf, static_cast<std::size_t>(n));
      else break;
    }
    std::istringstream in(c.buffer.substr(c.buffer.find("result ") + 7));
    std::uint64_t clients, sent, received, wire, service;
    in >> clients >> sent >> received >> wire >> service;
    sum.clients += static_cast<int>(clients);
    sum.sent += sent;
    sum.received += received;
    sum.wireBytes += wire;
    sum.serviceBytes += service;
    std::string pair;
    while (in >> pair) {
      const auto colon = pair.find(':');
      sum.hist[std::stoi(pair.substr(0, colon))] += std::stoull(pair.substr(colon + 1));
    }
  }
  for (auto& c : children) waitpid(c.pid, nullptr, 0);
  std::string peak = "?";
  if (serverPid > 0) {
    peak = StatusField(serverPid, "VmHWM:");
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
  }
  const double expected = static_cast<double>(sum.sent) * (kPerRoom - 1);
  const double raw = static_cast<double>(sum.received) * 22.0;
  std::printf("clients            %d in %d rooms, %d generator processes, %.0f Hz, %.0f s window\n", sum.clients,
              o.rooms, o.procs, o.rate, o.seconds);
  std::printf("records sent       %llu (%.0f/s)\n", static_cast<unsigned long long>(sum.sent), sum.sent / o.seconds);
  std::printf("delivered          %llu (%.0f/s), delivery ratio %.4f\n", static_cast<unsigned long long>(sum.received),
              sum.received / o.seconds, expected > 0 ? sum.received / expected : 0.0);
  std::printf("latency ms         p50 %.2f  p95 %.2f  p99 %.2f  (send to receive)\n",
              Percentile(sum.hist, sum.received, 0.50), Percentile(sum.hist, sum.received, 0.95),
              Percentile(sum.hist, sum.received, 0.99));
  if (serverPid > 0)
    std::printf("server             CPU %.1f%% of one core, peak memory %s\n", 100.0 * (cpu1 - cpu0) / o.seconds,
                peak.c_str());
  if (sum.clients > 0 && raw > 0) {
    std::printf(
        "downstream/client  %.0f B/s on the wire (ENet framing included), %.0f B/s of service frames, raw payload %.0f "
        "B/s\n",
        sum.wireBytes / o.seconds / sum.clients, sum.serviceBytes / o.seconds / sum.clients,
        raw / o.seconds / sum.clients);
    std::printf("bytes vs payload   wire %.2fx, service frames %.2fx\n", sum.wireBytes / raw, sum.serviceBytes / raw);
  }
  return ok ? 0 : 1;
}
