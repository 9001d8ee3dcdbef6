#include "PlayerSession.h"

#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "Autopilot.h"
#include "persistence/LoadingScreenManager.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/network/Network.h"
#include "platform/prefs/PrefStore.h"
#include "platform/settings/Settings.h"
#include "scenes/CharacterBlueprint.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MatchScene.h"
#include "sim/character/PlayerController.h"
#include "sim/match/GameManager.h"
#include "sim/match/RoomKeys.h"
#include "sim/online/Connector.h"
#include "view/hud/UIManager.h"

namespace arena {
namespace {

constexpr int kCoinsPerKill = 12;
constexpr double kStayAfterGameOver = 2.0;  // seconds on the game-over screen before a driven run leaves
constexpr int kServiceLost = 3;             // exit code

class PlayerSession final : public platform::Subsystem, public net::ClientListener {
 public:
  explicit PlayerSession(platform::Context& ctx) : ctx_(ctx) { ctx_.AddSubsystem(this); }
  ~PlayerSession() override {
    ctx_.RemoveSubsystem(this);
    if (net::Client* c = client()) c->RemoveListener(this);
  }
  PlayerSession(const PlayerSession&) = delete;
  PlayerSession& operator=(const PlayerSession&) = delete;

  void Begin(const PlayerOptions& options) {
    options_ = options;
    if (net::Client* c = client()) c->AddListener(this);
  }

  void EndFrame() override {
    if (ctx_.quitRequested()) return;
    if (Morvet::GameManager* gm = Morvet::GameManager::instance(ctx_)) {
      InMatch(*gm);
    } else {
      reported_ = false;
      autopiloted_ = false;
      trafficAt_.reset();
    }
    if (Morvet::Connector* connector = Morvet::Connector::instance(ctx_)) {
      InMenu(*connector);
    } else {
      pressedFindMatch_ = false;
    }
  }

  // net::ClientListener
  void OnConnectedToMaster() override {
    if (!connected_) platform::log::Info("arena: connected to the room service (region ", client()->Region(), ")");
    connected_ = true;
  }
  void OnJoinedRoom() override {
    const net::RoomState* room = client()->CurrentRoom();
    platform::log::Info("arena: in room ", room->name, " (", room->PlayerCount(), "/", room->maxPlayers, ")");
  }
  void OnDisconnected(net::DisconnectCause cause, const std::string& message) override {
    if (cause == net::DisconnectCause::ClientRequest) return;  // a region change
    platform::log::Error("arena: ", connected_ ? "lost the room service" : "cannot reach the room service", " (",
                         net::CauseName(cause), message.empty() ? "" : ": " + message, ")");
    ctx_.RequestQuit(kServiceLost);
  }

 private:
  net::Client* client() const { return ctx_.Get<platform::Network>().client(); }

  void InMenu(Morvet::Connector& connector) {
    if (options_.matches > 0 && played_ >= options_.matches) {
      platform::log::Info("arena: played ", played_, " match", played_ == 1 ? "" : "es", "; done");
      ctx_.RequestQuit(0);
      return;
    }
    net::Client* c = client();
    if (options_.findMatch && !pressedFindMatch_ && c && c->IsConnectedAndReady() && !c->InRoom()) {
      pressedFindMatch_ = true;
      platform::log::Info("arena: finding a match");
      connector.FindMatch();
    }
  }

  void InMatch(Morvet::GameManager& gm) {
    if (!trafficAt_ && gm.startTime > 0 && gm.NetworkTime() >= gm.startTime) trafficAt_ = Traffic();
    if (options_.autopilot && !autopiloted_) {
      if (Morvet::PlayerController* own = gm.ourPlayer.Get()) {
        DriveWithBotBrain(*own);
        autopiloted_ = true;
      }
    }
    if (!gm.isGameOver || gm.playerRankings.empty()) return;
    // The game-over screen pays the coin reward; the report waits for it.
    auto* hud = dynamic_cast<Morvet::UIManager*>(gm.ui());
    if (!reported_ && hud && !hud->rewardGiven()) return;
    if (!reported_) {
      reported_ = true;
      ++played_;
      Report(gm);
      // A person leaves the game-over screen with its button; only a run that
      // plays match after match leaves it by itself.
      if (options_.findMatch || options_.matches > 0) leaveAt_ = ctx_.time().time + kStayAfterGameOver;
    } else if (ctx_.time().time >= leaveAt_) {
      leaveAt_ = 1e30;
      gm.QuitMatch();
    }
  }

  void Report(Morvet::GameManager& gm) {
    net::Client* c = client();
    const net::Player* self = c ? c->LocalPlayer() : nullptr;
    const int kills = self ? Morvet::ReadInt(self->props, Morvet::PlayerKeys::kills, false) : 0;
    auto& prefs = ctx_.Get<platform::PrefStore>();
    int earned = kCoinsPerKill * kills;
    if (auto* hud = dynamic_cast<Morvet::UIManager*>(gm.ui())) {
      earned = hud->coinsAwarded();  // already in the store
    } else {
      prefs.SetInt(Morvet::PreferenceKeys::Coins, prefs.GetInt(Morvet::PreferenceKeys::Coins, 0) + earned);
    }
    const int total = prefs.GetInt(Morvet::PreferenceKeys::Coins, 0);

    nlohmann::ordered_json line;
    line["map"] = gm.chosenMap;
    auto players = nlohmann::ordered_json::array();
    for (const auto& p : gm.GetPlayerList()) {
      if (!p) continue;
      players.push_back({{"name", p->playerName},
                         {"bot", p->isBot},
                         {"kills", p->kills},
                         {"deaths", p->deaths},
                         {"otherScore", p->otherScore}});
    }
    line["players"] = players;
    line["rankings"] = gm.playerRankings;
    line["draw"] = gm.isDraw;
    line["coinsEarned"] = earned;
    line["coinsTotal"] = total;
    line["durationSeconds"] = gm.startTime > 0 ? gm.NetworkTime() - gm.startTime : 0.0;
    if (trafficAt_) {
      // What this player's connection carried from the start to the end of the match.
      const Counts now = Traffic(), &was = *trafficAt_;
      line["traffic"] = {{"seconds", now.seconds - was.seconds},
                         {"downWireBytes", now.downWire - was.downWire},
                         {"upWireBytes", now.upWire - was.upWire},
                         {"downStreamBytes", now.downStream - was.downStream},
                         {"upStreamBytes", now.upStream - was.upStream},
                         {"downReliableBytes", now.downReliable - was.downReliable},
                         {"upReliableBytes", now.upReliable - was.upReliable}};
    }
    const std::string text = line.dump();
    platform::log::Info("arena: match over: ", text);
    if (options_.reportFile.empty()) return;
    std::ofstream out(options_.reportFile, std::ios::app);
    out << text << '\n';
    if (!out) platform::log::Error("arena: cannot append the match report to ", options_.reportFile);
  }

  struct Counts {
    double seconds = 0;
    std::uint64_t downWire = 0, upWire = 0, downStream = 0, upStream = 0, downReliable = 0, upReliable = 0;
  };
  Counts Traffic() const {
    Counts c;
    c.seconds = ctx_.time().unscaledTime;
    if (const net::Client* cl = client()) {
      const auto& t = cl->TrafficCounters();
      c = {c.seconds,        cl->BytesReceived(), cl->BytesSent(),   t.streamBytesIn,
           t.streamBytesOut, t.reliableBytesIn,   t.reliableBytesOut};
    }
    return c;
  }

  platform::Context& ctx_;
  PlayerOptions options_;
  std::optional<Counts> trafficAt_;  // at the start of the match being played
  bool connected_ = false;
  bool pressedFindMatch_ = false;
  bool reported_ = false;
  bool autopiloted_ = false;
  int played_ = 0;
  double leaveAt_ = 1e30;
};

}  // namespace

void SetUpPlayer(platform::Context& ctx, const PlayerOptions& options) {
  const std::string gameScene = ctx.Get<platform::Settings>().String("online.gameScene");
  // The main menu with its connector (drawn by the window backend, data only
  // when headless).
  Morvet::RegisterMainMenuScene(ctx, kMenuScene);
  Morvet::RegisterLoadingScreen(ctx.scenes());
  Morvet::RegisterMatchScene(ctx, gameScene);
  Morvet::RegisterCharacterBlueprint(ctx.world());
  ctx.Get<PlayerSession>().Begin(options);
}

}  // namespace arena
