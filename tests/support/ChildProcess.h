#pragma once
// A program started by a test with its stdout and stderr going to a log file
// and a home folder of its own beside it (the log's name with ".home"); killed
// when it goes out of scope. The program is looked up on PATH when `path` has
// no slash.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test {

class ChildProcess {
 public:
  ChildProcess(const std::string& path, std::vector<std::string> args, const std::filesystem::path& log);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  std::string Log() const;
  // The folder given to it as HOME (and the XDG folders inside).
  const std::filesystem::path& Home() const { return home_; }
  bool WaitForLog(const std::string& needle, double timeout) const;
  // The exit status, or -1 if it has not ended within `timeout`.
  int WaitForExit(double timeout);
  void Kill();
  // Asks it to stop (SIGTERM), as a user closing it would.
  void Terminate();

 private:
  std::filesystem::path log_;
  std::filesystem::path home_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

}  // namespace test
