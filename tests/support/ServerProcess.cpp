#include "support/ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "support/IsolatedHome.h"

namespace test {

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ServerProcess::ServerProcess(const std::string& program, std::vector<std::string> args) {
  std::string home = (std::filesystem::temp_directory_path() / "arena-server-home-XXXXXX").string();
  if (!mkdtemp(home.data())) return;
  home_ = home;
  // Everything the child needs is made before fork: the test may have threads.
  std::vector<std::string> env = IsolatedEnvironment(home_);
  std::vector<char*> envp = EnvironmentPointers(env);
  std::string path = program;
  std::vector<char*> argv;
  argv.push_back(path.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  err_ = fds[0];
  fcntl(err_, F_SETFL, O_NONBLOCK);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (err_ >= 0) close(err_);
  std::error_code ec;
  if (!home_.empty()) std::filesystem::remove_all(home_, ec);
}

bool ServerProcess::WaitFor(const std::string& needle, double timeout) {
  const double end = Seconds() + timeout;
  while (Seconds() < end) {
    char buf[512];
    const ssize_t n = read(err_, buf, sizeof buf);
    if (n > 0) output.append(buf, static_cast<std::size_t>(n));
    // Searches everything collected so far, so text from an earlier call matches at once.
    if (output.find(needle) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::uint16_t ServerProcess::Port() const {
  const auto at = output.find("UDP port ");
  // "UDP port " is 9 characters long; stoi stops at the first non-digit, so "UDP port 7777 open"
  // gives 7777.
  return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(output.substr(at + 9)));
}

int ServerProcess::Stop(int sig) {
  kill(pid_, sig);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Keeps the destructor from signalling a process id that is no longer ours.
  reaped_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServerProcess::Signal(int sig) { kill(pid_, sig); }

int ServerProcess::Wait(double timeout) {
  for (const double end = Seconds() + timeout;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      WaitFor("\x01", 0.05);  // the rest of its log
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (Seconds() >= end) return -2;
    WaitFor("\x01", 0.05);
  }
}

}  // namespace test
