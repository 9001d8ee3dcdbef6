#include "StatusEndpoint.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace arena_server {
namespace {

constexpr std::size_t kMaxRequest = 4096;
constexpr std::size_t kMaxConnections = 16;
constexpr double kRequestTimeout = 1.0;

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 503: return "Service Unavailable";
    default: return "Bad Request";
  }
}

}  // namespace

StatusEndpoint::~StatusEndpoint() {
  for (auto& c : connections_) close(c.fd);
  if (listener_ >= 0) close(listener_);
}

bool StatusEndpoint::Listen(const std::string& address, std::uint16_t port, std::string* error) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
    if (error) *error = "the status address " + address + " is not an IPv4 address";
    return false;
  }
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  socklen_t len = sizeof a;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (error)
      *error =
          "cannot listen for status requests on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    return false;
  }
  port_ = ntohs(a.sin_port);
  return true;
}

void StatusEndpoint::Poll(double now, const Handler& handler) {
  if (listener_ < 0) return;
  while (connections_.size() < kMaxConnections) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    connections_.push_back(Connection{.fd = fd, .in = {}, .out = {}, .started = now, .answered = false});
  }
  for (auto& c : connections_) {
    char buffer[1024];
    while (!c.answered) {
      const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) c.answered = true;  // gone: nothing to send
        break;
      }
      c.in.append(buffer, static_cast<std::size_t>(n));
      if (c.in.size() > kMaxRequest) {
        c.out = "HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        c.answered = true;
      } else if (c.in.find("\r\n\r\n") != std::string::npos || c.in.find("\n\n") != std::string::npos) {
        Answer(c, handler);
      }
    }
    while (!c.out.empty()) {
      const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
      if (n <= 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) c.out.clear();
        break;
      }
      c.out.erase(0, static_cast<std::size_t>(n));
    }
  }
  std::erase_if(connections_, [&](Connection& c) {
    const bool done = (c.answered && c.out.empty()) || now - c.started > kRequestTimeout;
    if (done) close(c.fd);
    return done;
  });
}

void StatusEndpoint::Answer(Connection& c, const Handler& handler) {
  c.answered = true;
  const std::string line = c.in.substr(0, c.in.find_first_of("\r\n"));
  const auto space = line.find(' ');
  const std::string method = line.substr(0, space);
  std::string path = space == std::string::npos ? std::string() : line.substr(space + 1);
  path = path.substr(0, path.find(' '));
  path = path.substr(0, path.find('?'));
  StatusPage page{.status = 404, .body = "not found\n"};
  if (method != "GET" && method != "HEAD") page = StatusPage{.status = 405, .body = "only GET\n"};
  else if (StatusPage p = handler(path); p.status != 0) page = std::move(p);
  const bool metrics = path == "/metrics";
  c.out = "HTTP/1.0 " + std::to_string(page.status) + " " + Reason(page.status) +
          "\r\nContent-Type: " + (metrics ? "text/plain; version=0.0.4" : "text/plain") +
          "\r\nContent-Length: " + std::to_string(page.body.size()) + "\r\nConnection: close\r\n\r\n" +
          (method == "HEAD" ? "" : page.body);
}

}  // namespace arena_server
