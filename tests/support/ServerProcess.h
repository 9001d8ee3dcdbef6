#pragma once
// The real arena-server program, started and stopped like a service by a
// test: its log (stderr) is collected, it is killed if the test ends first.
// It runs with a home folder of its own (made in the temporary folder,
// removed with it), so the user's settings and data do not reach it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

class ServerProcess {
 public:
  ServerProcess(const std::string& program, std::vector<std::string> args);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Reads the log until `needle` shows up or `timeout` seconds pass.
  bool WaitFor(const std::string& needle, double timeout = 5);
  // The UDP port the server reported ("UDP port N"), 0 before it did.
  std::uint16_t Port() const;
  // Sends `sig` and waits; the exit status, or -1 when it did not exit normally.
  int Stop(int sig);
  // Sends `sig` without waiting (SIGSTOP, SIGCONT, a SIGTERM that starts a drain).
  void Signal(int sig);
  // Waits up to `timeout` seconds for the program to end, reading its log
  // meanwhile; its exit status, -1 when it did not exit normally, -2 while it runs.
  int Wait(double timeout);

  std::string output;

 private:
  std::filesystem::path home_;
  pid_t pid_ = -1;
  int err_ = -1;
  bool reaped_ = false;
};

// Monotonic seconds.
double Seconds();

}  // namespace test
