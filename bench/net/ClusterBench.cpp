// arena-cluster-bench: the room service as a cluster of arena-server nodes on
// one Redis, on this machine.
//
//   --scale 1,2,4,8   for each node count: a redis-server, N nodes (each pinned
//                     to a core of its own with --pin), and one arena-loadgen
//                     per node pointed at it (--rooms-per-node rooms of 8
//                     streaming clients). Rooms are created through the node
//                     the generator talks to and placed by the cluster, so most
//                     clients arrive by redirect. Records clients held per node
//                     (the nodes' own registration), delivery, latency and each
//                     node's CPU over the window.
//   --joins K         join time: K joins by name against a node without a
//                     cluster, against the room's own node in a cluster (the
//                     directory's cost), and against another node (the
//                     redirect's cost), plus Redis commands per join.
//   --lobby-nodes 1,20,50
//                     one node streaming --rooms rooms of 8 with a client in
//                     its lobby, in a region of that many nodes (the others
//                     written into Redis, --rooms-each rooms each, every list
//                     changing 4 times a second): the node's stream latency
//                     and CPU as the lobby's reads grow.
//   --redis-stall S   the same node while Redis answers nobody for S seconds
//                     at a time, in a loop, beside Redis answering.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/Client.h"
#include "net/ClusterLink.h"
#include "net/EnetTransport.h"
#include "net/cluster/Redis.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
void Sleep(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// A child process; its stdout and stderr go to `log`.
struct Child {
  pid_t pid = -1;
  fs::path log;
  Child(const std::vector<std::string>& argv, fs::path logFile, int core = -1) : log(std::move(logFile)) {
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // nothing outlives an interrupted benchmark
      if (core >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        sched_setaffinity(0, sizeof set, &set);
      }
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() { Stop(SIGKILL); }
  void Stop(int sig) {
    if (pid <= 0) return;
    kill(pid, sig);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  bool Wait(double timeout) {
    for (const double end = Seconds() + timeout; Seconds() < end; Sleep(0.02)) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return true;
      }
    }
    return false;
  }
  std::string Log() const {
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool WaitForLog(const std::string& needle, double timeout) const {
    for (const double end = Seconds() + timeout; Seconds() < end; Sleep(0.01))
      if (Log().find(needle) != std::string::npos) return true;
    return false;
  }
};

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15; ++i) {
    rest >> field;
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A redis-server, N nodes and the key file, in a scratch folder.
struct Cluster {
  fs::path dir;
  int redisPort = 0;
  std::unique_ptr<Child> redis;
  std::vector<std::unique_ptr<Child>> nodes;
  std::vector<std::string> ids, addresses;

  explicit Cluster(const std::string& name) {
    dir = fs::temp_directory_path() / ("arena-cluster-bench-" + std::to_string(getpid()) + "-" + name);
    fs::create_directories(dir);
    std::ofstream(dir / "cluster.key") << "the benchmark cluster's secret, thirty-two bytes or more";
    fs::permissions(dir / "cluster.key", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  }
  ~Cluster() {
    nodes.clear();
    redis.reset();
    fs::remove_all(dir);
  }
  bool StartRedis() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      redisPort = 20000 + static_cast<int>((getpid() * 7 + attempt * 131) % 30000);
      redis = std::make_unique<Child>(
          std::vector<std::string>{"redis-server", "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save",
                                   "", "--appendonly", "no", "--dir", dir.string()},
          dir / "redis.log");
      if (redis->WaitForLog("Ready to accept connections", 5)) return true;
    }
    return false;
  }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(redisPort); }
  // A node; `clustered` false starts a lone arena-server. Returns its address.
  std::string StartNode(const std::string& id, bool clustered, int maxPeers, int core) {
    std::vector<std::string> argv{
        ARENA_SERVER_PATH, "--port", "0", "--bind", "127.0.0.1", "--region", "eu", "--max-peers",
        std::to_string(maxPeers), "--stats-interval", "0", "--log-level", "info",
        // Every client sends from 127.0.0.1.
        "--set", "server.maxPeersPerAddress=0", "--set", "server.maxPeersPerSubnet=0",
        // and makes every room: no per-address or overall room quota; the
        // relay alone is measured (a referee's cost is referee-cost.sh's)
        "--set", "server.maxRoomsPerAddress=0", "--set", "server.roomsPerAddressPerSecond=1000000", "--set",
        "server.roomBurstPerAddress=10000000", "--set", "server.roomsPerSecond=1000000", "--set",
        "server.roomBurst=10000000", "--set", "server.referee=false"};
    if (clustered)
      for (const std::string& a :
           {std::string("--cluster"), Url(), std::string("--node-id"), id, std::string("--public-address"),
            std::string("127.0.0.1"), std::string("--set"), "cluster.keyFile=" + (dir / "cluster.key").string()})
        argv.push_back(a);
    nodes.push_back(std::make_unique<Child>(argv, dir / (id + ".log"), core));
    if (!nodes.back()->WaitForLog("UDP port ", 10)) return {};
    const std::string log = nodes.back()->Log();
    ids.push_back(id);
    addresses.push_back("127.0.0.1:" + std::to_string(std::stoi(log.substr(log.find("UDP port ") + 9))));
    return addresses.back();
  }
  long long Peers(const std::string& id) {
    net::cluster::RedisConnection c;
    if (!c.Connect("127.0.0.1", static_cast<std::uint16_t>(redisPort), 2000)) return -1;
    auto r = c.Run({"HGET", "arena:eu:node:" + id, "peers"});
    return r && r->type == net::cluster::RedisReply::Type::String ? std::atoll(r->str.c_str()) : -1;
  }
  long long RedisCommands() {
    net::cluster::RedisConnection c;
    if (!c.Connect("127.0.0.1", static_cast<std::uint16_t>(redisPort), 2000)) return -1;
    auto r = c.Run({"INFO", "stats"});
    if (!r) return -1;
    const auto at = r->str.find("total_commands_processed:");
    return at == std::string::npos ? -1 : std::atoll(r->str.c_str() + at + 25);
  }
};

double Field(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + label.size());
}

int Scale(const std::vector<int>& counts, int roomsPerNode, int procsPerNode, double seconds, bool pin) {
  std::printf(
      "| nodes | clients held (total) | held per node (min-max) | delivery (worst node) | p50 / p99 ms (worst node) "
      "| node CPU (mean, max) | clients per core at this cost |\n|---|---|---|---|---|---|---|\n");
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  for (int n : counts) {
    Cluster c("scale" + std::to_string(n));
    if (!c.StartRedis()) return std::fprintf(stderr, "redis-server did not start\n"), 1;
    for (int i = 0; i < n; ++i)
      if (c.StartNode("n" + std::to_string(i + 1), true, roomsPerNode * 8 * 2 + 64, pin ? (cores - 1 - i) % cores : -1)
              .empty())
        return std::fprintf(stderr, "node %d did not start\n", i + 1), 1;
    Sleep(1.5);  // every node registered and seen by the others
    std::vector<std::unique_ptr<Child>> gens;
    // The generators ramp up at different speeds: a long warm-up keeps every
    // one of them streaming through the window measured here, which starts
    // once the last client is held.
    const double warmup = 20;
    for (int i = 0; i < n; ++i)
      gens.push_back(std::make_unique<Child>(
          std::vector<std::string>{ARENA_LOADGEN_PATH, "--mode", "service", "--server", c.addresses[i], "--rooms",
                                   std::to_string(roomsPerNode), "--procs", std::to_string(procsPerNode), "--seconds",
                                   std::to_string(seconds), "--warmup", std::to_string(warmup), "--room-prefix",
                                   c.ids[i] + "-"},
          c.dir / ("gen" + std::to_string(i) + ".log")));
    // Wait until every client is held by some node.
    const long long want = static_cast<long long>(n) * roomsPerNode * 8;
    std::vector<long long> held(n);
    const double deadline = Seconds() + 120;
    while (Seconds() < deadline) {
      long long sum = 0;
      for (int i = 0; i < n; ++i) sum += held[i] = std::max(0LL, c.Peers(c.ids[i]));
      if (sum >= want) break;
      Sleep(0.25);
    }
    Sleep(1.5);  // a heartbeat or so, for the counts to settle
    for (int i = 0; i < n; ++i) held[i] = c.Peers(c.ids[i]);
    std::vector<double> cpu0(n);
    for (int i = 0; i < n; ++i) cpu0[i] = CpuSeconds(c.nodes[i]->pid);
    const double t0 = Seconds();
    Sleep(seconds);
    std::vector<double> cpu(n);
    for (int i = 0; i < n; ++i) cpu[i] = (CpuSeconds(c.nodes[i]->pid) - cpu0[i]) / (Seconds() - t0);
    double worstDelivery = 1, worstP50 = -1, worstP99 = -1;
    long long total = 0;
    for (auto& g : gens) {
      if (!g->Wait(warmup + seconds + 120)) std::fprintf(stderr, "a generator did not finish\n");
      const std::string out = g->Log();
      // "service  400 clients  delivery 1.0000  reliable 1.0000  p50/p95/p99 0.40/0.50/3.10 ms ..."
      worstDelivery = std::min(worstDelivery, Field(out, " delivery "));
      double p50 = -1, p95 = -1, p99 = -1;
      if (const auto at = out.find("p50/p95/p99 "); at != std::string::npos)
        std::sscanf(out.c_str() + at + 12, "%lf/%lf/%lf", &p50, &p95, &p99);
      worstP50 = std::max(worstP50, p50);
      worstP99 = std::max(worstP99, p99);
    }
    for (long long h : held) total += h;
    const double meanCpu = [&] {
      double s = 0;
      for (double x : cpu) s += x;
      return s / n;
    }();
    std::printf("| %d | %lld | %lld-%lld | %.4f | %.2f / %.2f | %.0f %%, %.0f %% | %.0f |\n", n, total,
                *std::min_element(held.begin(), held.end()), *std::max_element(held.begin(), held.end()), worstDelivery,
                worstP50, worstP99, 100 * meanCpu, 100 * *std::max_element(cpu.begin(), cpu.end()),
                meanCpu > 0 ? (static_cast<double>(total) / n) / meanCpu : 0.0);
    std::fflush(stdout);
  }
  return 0;
}

// Joins by name against `address`, a fresh connection each time; join times in ms.
std::vector<double> TimeJoins(const std::string& address, const std::string& room, int k) {
  std::vector<double> ms;
  for (int i = 0; i < k; ++i) {
    net::ClientSettings s;
    s.regions.SetFallback(address);
    net::Client c(net::EnetTransportFactory(), Seconds, s);
    c.Connect("0.1", "joiner", "eu");
    for (const double end = Seconds() + 5; !c.IsConnectedAndReady() && Seconds() < end; Sleep(0.0002)) c.Service();
    const double t = Seconds();
    c.JoinRoom(room);
    for (const double end = Seconds() + 5; !c.InRoom() && Seconds() < end; Sleep(0.0002)) c.Service();
    if (c.InRoom()) ms.push_back((Seconds() - t) * 1000);
    c.Disconnect();
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

int Joins(int k) {
  Cluster c("joins");
  if (!c.StartRedis()) return std::fprintf(stderr, "redis-server did not start\n"), 1;
  const std::string lone = c.StartNode("lone", false, 64, -1);
  const std::string a1 = c.StartNode("n1", true, 64, -1), a2 = c.StartNode("n2", true, 64, -1);
  Sleep(1.5);
  // A host keeps each room open; in the cluster the room lands on the idle node.
  auto host = [&](const std::string& address, const std::string& room) {
    net::ClientSettings s;
    s.regions.SetFallback(address);
    auto h = std::make_unique<net::Client>(net::EnetTransportFactory(), Seconds, s);
    h->Connect("0.1", "host", "eu");
    for (const double end = Seconds() + 5; !h->IsConnectedAndReady() && Seconds() < end; Sleep(0.001)) h->Service();
    // As a public room of the game: its state and two listed keys.
    net::RoomOptions o;
    o.maxPlayers = 8;
    o.initial = {{"started", false}, {"map", std::int32_t{3}}, {"isInMatchmaking", true}};
    o.listed = {"map", "isInMatchmaking"};
    h->CreateRoom(room, o);
    for (const double end = Seconds() + 5; !h->InRoom() && Seconds() < end; Sleep(0.001)) h->Service();
    return h;
  };
  auto h1 = host(lone, "alone");
  auto h2 = host(a1, "shared");
  net::cluster::RedisConnection r;
  auto get = [&](const net::cluster::RedisCommand& command) {
    auto reply = r.Run(command);
    return reply ? *reply : net::cluster::RedisReply{};
  };
  r.Connect("127.0.0.1", static_cast<std::uint16_t>(c.redisPort), 2000);
  const std::string home = get({"HGET", "arena:eu:room:shared", "node"}).str;
  if (!h1->InRoom() || !h2->InRoom() || home.empty()) return std::fprintf(stderr, "the rooms were not made\n"), 1;
  const std::string here = home == "n1" ? a1 : a2, there = home == "n1" ? a2 : a1;
  std::atomic<bool> stop{false};
  std::thread keep([&] {
    while (!stop) {
      h1->Service();
      h2->Service();
      Sleep(0.001);
    }
  });
  auto report = [&](const char* what, const std::vector<double>& ms, double commands) {
    if (ms.empty()) return (void)std::printf("| %s | no join succeeded | | |\n", what);
    char perJoin[32] = "-";
    if (commands >= 0) std::snprintf(perJoin, sizeof perJoin, "%.1f", commands);
    std::printf("| %s | %zu | %.2f / %.2f / %.2f | %s |\n", what, ms.size(), ms[ms.size() / 2], ms[ms.size() * 9 / 10],
                ms.back(), perJoin);
  };
  std::printf("| join by name | joins | ms p50 / p90 / max | Redis commands per join |\n|---|---|---|---|\n");
  report("lone node, no cluster", TimeJoins(lone, "alone", k), -1);
  long long before = c.RedisCommands();
  const double t0 = Seconds();
  auto local = TimeJoins(here, "shared", k);
  const double localSeconds = Seconds() - t0;
  long long after = c.RedisCommands();
  // Heartbeats run meanwhile: counted over an idle stretch of the same length and taken off.
  Sleep(localSeconds);
  const long long idle = c.RedisCommands() - after - 1;
  report("cluster, room on the node joined", local, static_cast<double>(after - before - 1 - idle) / k);
  before = c.RedisCommands();
  auto remote = TimeJoins(there, "shared", k);
  after = c.RedisCommands();
  report("cluster, room on another node (redirect)", remote, static_cast<double>(after - before - 1 - idle) / k);
  stop = true;
  keep.join();

  // The lobby's read of the directory: one node's list of 1,000 rooms like "shared".
  const std::string blob = get({"HGET", "arena:eu:rooms:" + home, "shared"}).str;
  std::vector<net::cluster::RedisCommand> fill;
  for (int i = 0; i < 1000; ++i) fill.push_back({"HSET", "arena:eu:rooms:probe", "room-" + std::to_string(i), blob});
  r.RunAll(fill);
  const int reads = 50;
  const double t = Seconds();
  std::size_t bytes = 0;
  for (int i = 0; i < reads; ++i)
    for (const auto& e : get({"HGETALL", "arena:eu:rooms:probe"}).elements) bytes += e.str.size();
  std::printf(
      "\ndirectory entry of a public room (three properties, two listed): %zu bytes; reading 1,000 rooms: %.2f ms, %zu "
      "bytes\n",
      blob.size(), (Seconds() - t) * 1000 / reads, bytes / reads);
  // What Redis holds per room: its slot hash, and its entry in the node's list.
  const long long slot = get({"MEMORY", "USAGE", "arena:eu:room:shared"}).integer;
  const long long list = get({"MEMORY", "USAGE", "arena:eu:rooms:probe", "SAMPLES", "0"}).integer;
  std::printf("Redis memory per room: %lld bytes (slot hash) + %.0f bytes (list entry)\n", slot, list / 1000.0);
  return 0;
}

// One load generator against `address`: its delivery and stream latency.
struct Load {
  double delivery = -1, p50 = -1, p95 = -1, p99 = -1;
};
Load Generate(Cluster& c, const std::string& address, int rooms, int procs, double seconds, double warmup,
              const std::function<void()>& during = {}) {
  Child gen({ARENA_LOADGEN_PATH, "--mode", "service", "--server", address, "--rooms", std::to_string(rooms), "--procs",
             std::to_string(procs), "--seconds", std::to_string(seconds), "--warmup", std::to_string(warmup)},
            c.dir / "gen.log");
  if (during) during();
  Load out;
  if (!gen.Wait(warmup + seconds + 120)) return out;
  const std::string log = gen.Log();
  out.delivery = Field(log, " delivery ");
  if (const auto at = log.find("p50/p95/p99 "); at != std::string::npos)
    std::sscanf(log.c_str() + at + 12, "%lf/%lf/%lf", &out.p50, &out.p95, &out.p99);
  return out;
}

// A client in the lobby of `address`, so the node reads the region's lists.
std::unique_ptr<net::Client> LobbyWatcher(const std::string& address) {
  net::ClientSettings s;
  s.regions.SetFallback(address);
  auto w = std::make_unique<net::Client>(net::EnetTransportFactory(), Seconds, s);
  w->Connect("0.1", "watcher", "eu");
  for (const double end = Seconds() + 5; !w->IsConnectedAndReady() && Seconds() < end; Sleep(0.001)) w->Service();
  w->JoinLobby();
  return w;
}

// The stream of one node with a lobby watcher while the region has `nodes`
// nodes: the others written into Redis, each with `roomsEach` rooms whose
// lists all change every quarter second (the worst case for the lobby's
// reads). They say they drain, so nothing is placed on them.
int LobbyNodes(const std::vector<int>& counts, int rooms, int roomsEach, double seconds) {
  std::printf(
      "| nodes in the region | rooms listed | delivery | p50 / p95 / p99 ms | node CPU | Redis CPU |\n"
      "|---|---|---|---|---|---|\n");
  for (int n : counts) {
    Cluster c("lobby" + std::to_string(n));
    if (!c.StartRedis()) return std::fprintf(stderr, "redis-server did not start\n"), 1;
    const std::string a1 = c.StartNode("n1", true, rooms * 8 + 64, -1);
    if (a1.empty()) return std::fprintf(stderr, "the node did not start\n"), 1;
    net::cluster::RedisConnection r;
    r.Connect("127.0.0.1", static_cast<std::uint16_t>(c.redisPort), 2000);
    // A directory entry like a public room's.
    net::DirectoryRoom room{.name = "x",
                            .version = "0.1",
                            .node = "x",
                            .open = true,
                            .visible = true,
                            .humans = 8,
                            .maxPlayers = 8,
                            .created = 1,
                            .listed = {"map", "isInMatchmaking"},
                            .props = {{"started", true}, {"map", std::int32_t{3}}, {"isInMatchmaking", true}}};
    std::atomic<bool> stop{false};
    std::vector<std::string> fakes;
    for (int i = 2; i <= n; ++i) fakes.push_back("f" + std::to_string(i));
    std::thread writer([&] {
      net::cluster::RedisConnection wc;
      wc.Connect("127.0.0.1", static_cast<std::uint16_t>(c.redisPort), 2000);
      while (!stop) {
        std::vector<net::cluster::RedisCommand> cmds;
        for (const auto& id : fakes) {
          cmds.push_back({"HSET", "arena:eu:node:" + id, "address", "127.0.0.1:9", "peers", "2000", "rooms",
                          std::to_string(roomsEach), "draining", "1"});
          cmds.push_back({"PEXPIRE", "arena:eu:node:" + id, "5000"});
          cmds.push_back({"SADD", "arena:eu:nodes", id});
          cmds.push_back({"INCR", "arena:eu:listver:" + id});
        }
        wc.RunAll(cmds);
        Sleep(0.25);
      }
    });
    for (const auto& id : fakes) {
      std::vector<net::cluster::RedisCommand> fill;
      for (int k = 0; k < roomsEach; ++k) {
        room.name = id + "-room-" + std::to_string(k);
        room.node = id;
        net::Writer e;
        net::Put(e, room);
        const net::Bytes b = e.Take();
        fill.push_back({"HSET", "arena:eu:rooms:" + id, room.name, std::string(b.begin(), b.end())});
      }
      r.RunAll(fill);
    }
    Sleep(1.5);
    auto watcher = LobbyWatcher(a1);
    std::thread keep([&] {
      while (!stop) {
        watcher->Service();
        Sleep(0.005);
      }
    });
    double cpu = 0, redisCpu = 0;
    const Load load = Generate(c, a1, rooms, 2, seconds, 5, [&] {
      Sleep(5 + 1);
      const double n0 = CpuSeconds(c.nodes[0]->pid), r0 = CpuSeconds(c.redis->pid), t0 = Seconds();
      Sleep(seconds - 2);
      cpu = (CpuSeconds(c.nodes[0]->pid) - n0) / (Seconds() - t0);
      redisCpu = (CpuSeconds(c.redis->pid) - r0) / (Seconds() - t0);
    });
    const std::size_t listed = watcher->RoomList().size();
    stop = true;
    keep.join();
    writer.join();
    std::printf("| %d | %zu | %.4f | %.2f / %.2f / %.2f | %.0f %% | %.0f %% |\n", n, listed, load.delivery, load.p50,
                load.p95, load.p99, 100 * cpu, 100 * redisCpu);
    std::fflush(stdout);
  }
  return 0;
}

// One node's stream while Redis stops answering for `pause` seconds at a time
// (CLIENT PAUSE, in a loop with 0.1 s between pauses), beside the same load
// with Redis answering.
int RedisStall(int rooms, double pause, double seconds) {
  std::printf("| Redis | delivery | p50 / p95 / p99 ms | node's log lines about the directory |\n|---|---|---|---|\n");
  for (const bool stall : {false, true}) {
    Cluster c(stall ? "stall" : "calm");
    if (!c.StartRedis()) return std::fprintf(stderr, "redis-server did not start\n"), 1;
    const std::string a1 = c.StartNode("n1", true, rooms * 8 + 64, -1);
    if (a1.empty()) return std::fprintf(stderr, "the node did not start\n"), 1;
    Sleep(1.5);
    auto watcher = LobbyWatcher(a1);
    std::atomic<bool> stop{false};
    std::thread keep([&] {
      net::cluster::RedisConnection pc;
      pc.Connect("127.0.0.1", static_cast<std::uint16_t>(c.redisPort), 5000);
      while (!stop) {
        watcher->Service();
        if (stall && pc.Connected()) {
          pc.Run({"CLIENT", "PAUSE", std::to_string(static_cast<int>(pause * 1000)), "ALL"});
          const double until = Seconds() + pause + 0.1;
          while (!stop && Seconds() < until) {
            watcher->Service();
            Sleep(0.005);
          }
        }
        Sleep(0.005);
      }
    });
    const Load load = Generate(c, a1, rooms, 2, seconds, 5);
    stop = true;
    keep.join();
    const std::string log = c.nodes[0]->Log();
    int lines = 0;
    for (auto at = log.find("cluster: room directory"); at != std::string::npos;
         at = log.find("cluster: room directory", at + 1))
      ++lines;
    std::printf("| %s | %.4f | %.2f / %.2f / %.2f | %d |\n", stall ? "paused 2 s at a time" : "answering",
                load.delivery, load.p50, load.p95, load.p99, lines);
    std::fflush(stdout);
  }
  return 0;
}

int Usage() {
  std::fputs(
      "usage: arena-cluster-bench --scale 1,2,4,8 [--rooms-per-node R] [--procs-per-node P] [--seconds S] [--pin]\n"
      "       arena-cluster-bench --joins K\n"
      "       arena-cluster-bench --lobby-nodes 1,20,50 [--rooms R] [--rooms-each E] [--seconds S]\n"
      "       arena-cluster-bench --redis-stall 2 [--rooms R] [--seconds S]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::log::SetMinLevel(platform::LogLevel::Error);
  std::vector<int> scale, lobbyNodes;
  int joins = 0, roomsPerNode = 50, procsPerNode = 2, rooms = 100, roomsEach = 250;
  double seconds = 10, stall = 0;
  bool pin = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pin") {
      pin = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    try {
      if (a == "--scale") {
        std::stringstream in(v);
        for (std::string part; std::getline(in, part, ',');) scale.push_back(std::stoi(part));
      } else if (a == "--lobby-nodes") {
        std::stringstream in(v);
        for (std::string part; std::getline(in, part, ',');) lobbyNodes.push_back(std::stoi(part));
      } else if (a == "--joins") joins = std::stoi(v);
      else if (a == "--redis-stall") stall = std::stod(v);
      else if (a == "--rooms") rooms = std::stoi(v);
      else if (a == "--rooms-each") roomsEach = std::stoi(v);
      else if (a == "--rooms-per-node") roomsPerNode = std::stoi(v);
      else if (a == "--procs-per-node") procsPerNode = std::stoi(v);
      else if (a == "--seconds") seconds = std::stod(v);
      else return Usage();
    } catch (...) {
      return Usage();
    }
  }
  if (joins > 0) return Joins(joins);
  if (!lobbyNodes.empty()) return LobbyNodes(lobbyNodes, rooms, roomsEach, seconds);
  if (stall > 0) return RedisStall(rooms, stall, seconds);
  if (!scale.empty()) return Scale(scale, roomsPerNode, procsPerNode, seconds, pin);
  return Usage();
}
