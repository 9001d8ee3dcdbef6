#include "support/RedisServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/ServerProcess.h"

namespace test {

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The port is
// released on return, so another process may grab it first, which is why the constructor tries up
// to five times.
std::uint16_t FreeTcpPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  std::uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

namespace {

bool Accepts(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

}  // namespace

RedisServer::RedisServer(std::vector<std::string> extraArgs) : extraArgs_(std::move(extraArgs)) {
  for (int attempt = 0; attempt < 5 && !Running(); ++attempt) {
    port_ = FreeTcpPort();
    if (port_ != 0) Start();
  }
}

RedisServer::~RedisServer() { Stop(); }

bool RedisServer::Start() {
  // Returns early so that a second call does not fork another child.
  if (Running()) return true;
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<std::string> args{
        "redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
        "--dir",        "/tmp",   "--daemonize",         "no"};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, so the list must be complete before this
    // loop.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("redis-server", argv.data());
    // Reached only if exec failed; _exit skips the exit handlers copied from the test process.
    _exit(127);
  }
  for (const double end = Seconds() + 10; Seconds() < end;) {
    // The process exists before it listens, so a successful fork alone proves nothing.
    if (Accepts(port_)) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // exited: the port was taken, or no redis-server
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  log_ = "redis-server did not start on port " + std::to_string(port_);
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return false;
}

void RedisServer::Stop() {
  if (!Running()) return;
  kill(pid_, SIGKILL);
  // Reaps the child; by then its listening socket is closed and Start can use the port again.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void WriteSecret(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace);
}

}  // namespace test
