#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/IsolatedHome.h"
#include "support/ServerProcess.h"

namespace test {

ChildProcess::ChildProcess(const std::string& path, std::vector<std::string> args, const std::filesystem::path& log)
    : log_(log), home_(log.parent_path() / (log.stem().string() + ".home")) {
  // Everything the child needs is made before fork: the test may have threads.
  std::vector<std::string> env = IsolatedEnvironment(home_);
  std::vector<char*> envp = EnvironmentPointers(env);
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    dup2(fd, STDOUT_FILENO);
    execvpe(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string ChildProcess::Log() const {
  std::ifstream in(log_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ChildProcess::WaitForLog(const std::string& needle, double timeout) const {
  for (const double end = Seconds() + timeout; Seconds() < end;) {
    if (Log().find(needle) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int ChildProcess::WaitForExit(double timeout) {
  for (const double end = Seconds() + timeout; Seconds() < end;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      // A death by signal maps above 128: SIGKILL, 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// Does not collect the child; WaitForExit or the destructor does.
void ChildProcess::Kill() { kill(pid_, SIGKILL); }

void ChildProcess::Terminate() { kill(pid_, SIGTERM); }

}  // namespace test
