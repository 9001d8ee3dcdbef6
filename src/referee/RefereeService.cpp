#include "referee/RefereeService.h"

#include "platform/core/Log.h"
#include "platform/settings/SettingsTable.h"
#include "referee/Referee.h"
#include "sim/match/MatchSetup.h"
#include "sim/online/OnlineSettings.h"

namespace referee {

namespace {

using Row = platform::SettingsTable<RefereeOptions>::Row;

const platform::SettingsTable<RefereeOptions>& RefereeSettings() {
  static const platform::SettingsTable<RefereeOptions> table{
      "referee",
      {
          Row{"referee.content", &RefereeOptions::content,
              "content folder the referees play from (empty: the game's own); players must have the same"},
          Row{"referee.frameRate", &RefereeOptions::frameRate, 10, 240,
              "frames per second a referee runs its match at"},
      }};
  return table;
}

}  // namespace

RefereeService::RefereeService(net::InProcessPeers& peers, platform::Settings settings, std::uint64_t seed)
    : peers_(peers), settings_(std::move(settings)), seed_(seed) {
  RefereeSettings().Apply(settings_, options_);
}

RefereeService::~RefereeService() {
  std::lock_guard lock(mutex_);
  for (auto& r : running_) r->stop = true;
  for (auto& r : running_)
    if (r->thread.joinable()) r->thread.join();
  running_.clear();
}

void RefereeService::Reap() {
  for (auto it = running_.begin(); it != running_.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
}

void RefereeService::RoomNeedsReferee(const std::string& room, const std::string& version) {
  std::lock_guard lock(mutex_);
  Reap();
  RefereeJob job;
  job.room = room;
  job.version = version;
  job.settings = settings_;
  job.seed = ++seed_;
  job.content = options_.content;
  job.frameSeconds = 1.0 / options_.frameRate;
  job.connect = [this] { return peers_.Connect(); };
  job.claimsRefused = &claimsRefused_;
  auto& r = *running_.emplace_back(std::make_unique<Running_>());
  r.thread = std::thread([job = std::move(job), &r] {
    RunReferee(job, r.stop);
    r.done = true;
  });
}

std::size_t RefereeService::Running() {
  std::lock_guard lock(mutex_);
  Reap();
  return running_.size();
}

void DeclareRefereeSettings() {
  RefereeSettings().Declare();
  Morvet::DeclareMatchRuleSettings();
  Morvet::DeclareOnlineSettings();
}

}  // namespace referee
