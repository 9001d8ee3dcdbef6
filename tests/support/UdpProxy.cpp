/*
 * Relays datagrams on one background thread: poll finds readable sockets, `take` drops each
 * datagram or queues it with a due time, and the end of each round sends what is due. The sockets
 * towards the server, the queue and the random generator belong to that thread alone; the owner
 * shares just the stop flag and the two counters with it, all atomic.
 */
#include "support/UdpProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <queue>
#include <random>
#include <stdexcept>
#include <vector>

namespace test {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A datagram waiting out its delay: sent from `fd` to `to`.
struct Due {
  double at = 0;
  std::uint64_t order = 0;  // keeps equal times in arrival order
  int fd = -1;
  sockaddr_in to{};
  std::vector<char> data;
  // With std::greater this puts the earliest datagram on top of the queue.
  bool operator>(const Due& o) const { return at != o.at ? at > o.at : order > o.order; }
};

}  // namespace

UdpProxy::UdpProxy(std::uint16_t serverPort, LinkOptions options) {
  listen_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  // Port 0 asks the kernel for a free port, which getsockname then reports.
  sockaddr_in a = Loopback(0);
  socklen_t len = sizeof a;
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("udp proxy: cannot bind a loopback port");
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this, serverPort, options] { Run(serverPort, options); });
}

UdpProxy::~UdpProxy() {
  // Poll waits at most 5 ms, so the thread soon sees the flag. Datagrams still queued are
  // discarded.
  stop_ = true;
  thread_.join();
  ::close(listen_);
}

void UdpProxy::Run(std::uint16_t serverPort, LinkOptions o) {
  std::mt19937_64 rng(o.seed);
  // With the defaults a delay lies between 30 and 70 ms, so a later datagram can overtake an
  // earlier one.
  std::uniform_real_distribution<double> unit(0, 1), delay(o.delayMs - o.jitterMs, o.delayMs + o.jitterMs);
  const sockaddr_in server = Loopback(serverPort);
  std::map<std::uint64_t, int> upstream;  // client address -> its socket towards the server
  std::map<int, sockaddr_in> clientOf;    // that socket -> the client address
  std::priority_queue<Due, std::vector<Due>, std::greater<>> waiting;
  std::uint64_t order = 0;
  // Larger than any UDP payload, so nothing is cut off.
  std::vector<char> buf(65536);

  auto take = [&](int toFd, const sockaddr_in& to, ssize_t n) {
    // `unit` yields values from 0 up to but not including 1: a loss of 0 drops none, a loss of 1
    // drops all.
    if (unit(rng) < o.loss) {
      ++dropped_;
      return;
    }
    waiting.push(Due{NowMs() + delay(rng), order++, toFd, to, std::vector<char>(buf.begin(), buf.begin() + n)});
  };

  while (!stop_) {
    // Rebuilt every round, because a new client adds a socket to `clientOf`.
    std::vector<pollfd> fds{{listen_, POLLIN, 0}};
    for (const auto& [fd, addr] : clientOf) fds.push_back({fd, POLLIN, 0});
    int timeout = 5;
    // Wakes when the next datagram is due: 3.7 ms away gives 3, an overdue one gives 0.
    if (!waiting.empty()) timeout = std::clamp(static_cast<int>(waiting.top().at - NowMs()), 0, 5);
    ::poll(fds.data(), fds.size(), timeout);
    for (const auto& p : fds) {
      if (!(p.revents & POLLIN)) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n =
          ::recvfrom(p.fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) continue;
      if (p.fd == listen_) {
        // Address in the upper bits, port in the lower 16. Both stay in network byte order, as the
        // key is only compared.
        const std::uint64_t key = (std::uint64_t{from.sin_addr.s_addr} << 16) | from.sin_port;
        auto it = upstream.find(key);
        if (it == upstream.end()) {
          const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
          sockaddr_in any = Loopback(0);
          if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) continue;
          it = upstream.emplace(key, fd).first;
          clientOf[fd] = from;
        }
        take(it->second, server, n);
      } else {
        // Replies leave through the listening socket, so the client sees them come from the port
        // it sent to.
        take(listen_, clientOf[p.fd], n);
      }
    }
    while (!waiting.empty() && waiting.top().at <= NowMs()) {
      const Due& d = waiting.top();
      ::sendto(d.fd, d.data.data(), d.data.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
      ++relayed_;
      // `d` refers into the queue, so the pop comes after its last use.
      waiting.pop();
    }
  }
  for (const auto& [fd, addr] : clientOf) ::close(fd);
}

}  // namespace test
