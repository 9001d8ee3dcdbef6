#pragma once
// End-to-end fixture: the real arena-server and headless arena players as
// child processes on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"

namespace e2e {

namespace fs = std::filesystem;

using Process = test::ChildProcess;

// The real arena-server on a free loopback port, and headless players started
// against it, each with its own data folder, seed, log and report file.
class PlayersOnServer : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("arena-e2e-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::vector<std::string> args{"--port", "0", "--bind", "127.0.0.1"};
    for (std::string& a : ServerArgs()) args.push_back(std::move(a));
    server_ = std::make_unique<Process>(ARENA_SERVER_PATH, args, dir_ / "server.log");
    ASSERT_TRUE(server_->WaitForLog("UDP port ", 5)) << server_->Log();
    const std::string log = server_->Log();
    address_ = "127.0.0.1:" + std::to_string(std::stoi(log.substr(log.find("UDP port ") + 9)));
    if (const auto web = log.find("browser players on TCP port "); web != std::string::npos)
      webAddress_ = "ws://127.0.0.1:" + std::to_string(std::stoi(log.substr(web + 28)));
  }
  // More options of the server (its referees' match rules), made once dir_ exists.
  virtual std::vector<std::string> ServerArgs() { return {}; }
  void TearDown() override {
    players_.clear();
    server_.reset();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // A player with the options `extra` (add "--find-match" for public
  // matches), on the server's ENet port unless `address` says otherwise.
  Process& Player(const std::string& name, std::vector<std::string> extra, const std::string& address = "") {
    std::vector<std::string> args{"--headless",
                                  "--server",
                                  address.empty() ? address_ : address,
                                  "--name",
                                  name,
                                  "--data-dir",
                                  (dir_ / name).string(),
                                  "--seed",
                                  std::to_string(players_.size() + 1),
                                  "--report",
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
  std::string webAddress_;  // the server's WebSocket address, when it reported one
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
