#pragma once
// End-to-end fixture: the real arena-server and headless arena players as
// child processes on loopback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

namespace fs = std::filesystem;

inline double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A child process whose stderr goes to a log file; killed when it goes out of scope.
class Process {
 public:
  Process(const std::string& path, std::vector<std::string> args, const fs::path& log) : log_(log) {
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDERR_FILENO);
      dup2(fd, STDOUT_FILENO);
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool WaitForLog(const std::string& needle, double timeout) const {
    for (const double end = Seconds() + timeout; Seconds() < end;) {
      if (Log().find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The exit status, or -1 if it has not ended within `timeout`.
  int WaitForExit(double timeout) {
    for (const double end = Seconds() + timeout; Seconds() < end;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  void Kill() { kill(pid_, SIGKILL); }

 private:
  fs::path log_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// The real arena-server on a free loopback port, and headless players started
// against it, each with its own data folder, seed, log and report file.
class PlayersOnServer : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("arena-e2e-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    server_ = std::make_unique<Process>(
        ARENA_SERVER_PATH, std::vector<std::string>{"--port", "0", "--bind", "127.0.0.1"}, dir_ / "server.log");
    ASSERT_TRUE(server_->WaitForLog("UDP port ", 5)) << server_->Log();
    const std::string log = server_->Log();
    address_ = "127.0.0.1:" + std::to_string(std::stoi(log.substr(log.find("UDP port ") + 9)));
  }
  void TearDown() override {
    players_.clear();
    server_.reset();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // A player with the options `extra` (add "--find-match" for public matches).
  Process& Player(const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless", "--server",
                                  address_,     "--name",
                                  name,         "--data-dir",
                                  (dir_ / name).string(), "--seed",
                                  std::to_string(players_.size() + 1), "--report",
                                  Report(name).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    players_.push_back(std::make_unique<Process>(ARENA_PATH, args, dir_ / (name + ".log")));
    return *players_.back();
  }
  fs::path Report(const std::string& name) const { return dir_ / (name + ".jsonl"); }

  std::vector<nlohmann::json> Lines(const std::string& name) const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(Report(name));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  fs::path dir_;
  std::string address_;
  std::unique_ptr<Process> server_;
  std::vector<std::unique_ptr<Process>> players_;
};

// The (name, bot) pairs of a report's players.
inline std::set<std::pair<std::string, bool>> Participants(const nlohmann::json& report) {
  std::set<std::pair<std::string, bool>> out;
  for (auto& p : report.at("players")) out.insert({p.at("name").get<std::string>(), p.at("bot").get<bool>()});
  return out;
}

}  // namespace e2e
