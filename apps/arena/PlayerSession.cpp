#include "PlayerSession.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include <nlohmann/json.hpp>

#include "Autopilot.h"
#include "MatchReport.h"
#include "network/Network.h"
#include "persistence/LoadingScreenManager.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/prefs/PrefStore.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/InputField.h"
#include "scenes/CharacterBlueprint.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MatchScene.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/CombatEvents.h"
#include "sim/map/MapCatalog.h"
#include "sim/match/GameManager.h"
#include "sim/online/Connector.h"
#include "sim/online/MatchReconnect.h"
#include "sim/online/OnlineSettings.h"
#include "sim/room/PlayerInstance.h"
#include "sim/room/RoomKeys.h"
#include "view/hud/UIManager.h"
#include "view/lobby/ChatSystem.h"
#include "view/lobby/LobbyBrowserUI.h"

namespace arena {
namespace {

constexpr double kStayAfterGameOver = 2.0;  // seconds on the game-over screen before a driven run leaves
constexpr int kServiceLost = 3;             // exit code
// A host without bots waits this long in the complete room before it starts,
// so that greetings are exchanged before the game scene replaces the chat.
constexpr double kStartAfterComplete = 2.0;

std::string Lower(std::string s) {
  // The cast matters, as tolower is undefined for the negative values that a plain char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class PlayerSession final : public platform::Subsystem, public net::ClientListener {
 public:
  explicit PlayerSession(platform::Context& ctx) : ctx_(ctx) {
    ctx_.AddSubsystem(this);
    pickupListener_ = Morvet::CombatEvents::Of(ctx_).pickupTaken.Add([this](const Morvet::PickupTaken& taken) {
      pickupsTaken_.push_back({{"kind", taken.kind}, {"item", taken.item}, {"point", taken.point}});
    });
    auto& combat = Morvet::CombatEvents::Of(ctx_);
    claimListener_ = combat.hitClaimed.Add([this](int attacker) { hitsClaimed_ += Own(attacker) ? 1 : 0; });
    confirmListener_ = combat.hitConfirmed.Add([this](int attacker) { hitsConfirmed_ += Own(attacker) ? 1 : 0; });
  }
  ~PlayerSession() override {
    Morvet::CombatEvents::Of(ctx_).pickupTaken.Remove(pickupListener_);
    Morvet::CombatEvents::Of(ctx_).hitClaimed.Remove(claimListener_);
    Morvet::CombatEvents::Of(ctx_).hitConfirmed.Remove(confirmListener_);
    ctx_.RemoveSubsystem(this);
    if (net::Client* c = client()) c->RemoveListener(this);
  }
  PlayerSession(const PlayerSession&) = delete;
  PlayerSession& operator=(const PlayerSession&) = delete;

  void Begin(const PlayerOptions& options, const CustomGameOptions& custom) {
    options_ = options;
    custom_ = custom;
    if (net::Client* c = client()) c->AddListener(this);
  }

  void EndFrame() override {
    if (ctx_.quitRequested()) return;
    if (awaitingReturn_) AwaitReturn();
    if (Morvet::GameManager* gm = Morvet::GameManager::instance(ctx_)) {
      InMatch(*gm);
    } else {
      reported_ = false;
      autopiloted_ = false;
      watching_ = false;
      trafficAt_.reset();
    }
    if (Morvet::Connector* connector = Morvet::Connector::instance(ctx_)) {
      InMenu(*connector);
    } else {
      pressedFindMatch_ = false;
      created_ = joinRequested_ = pressedStart_ = said_ = browsing_ = false;
      completeSince_ = -1;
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
    roomName_ = room->name;
  }
  void OnDisconnected(net::DisconnectCause cause, const std::string& message) override {
    if (cause == net::DisconnectCause::ClientRequest) return;  // a region change
    if (awaitingReturn_) return;  // a try to go back into the match failed; the next one follows
    platform::log::Error("arena: ", connected_ ? "lost the room service" : "cannot reach the room service", " (",
                         net::CauseName(cause), message.empty() ? "" : ": " + message, ")");
    // Dropped from a match: the game tries to go back into it first.
    if (Morvet::MatchReconnect::instance(ctx_) && !client()->LostRoom().empty()) {
      awaitingReturn_ = true;
      return;
    }
    if (!options_.window) ctx_.RequestQuit(kServiceLost);
  }

 private:
  net::Client* client() const { return ctx_.Get<platform::Network>().client(); }
  // Whether participant id `id` is this player's own.
  bool Own(int id) const {
    const Morvet::GameManager* gm = Morvet::GameManager::instance(ctx_);
    const net::Client* c = client();
    return gm && c && c->InRoom() && gm->HumanId(c->LocalNumber()) == id;
  }

  // Once the match's reconnection is over: back in the match, back in the
  // menu with the service there again, or (headless) the end of the run.
  void AwaitReturn() {
    const Morvet::MatchReconnect* reconnect = Morvet::MatchReconnect::instance(ctx_);
    if (reconnect && reconnect->Reconnecting()) return;
    net::Client* c = client();
    awaitingReturn_ = false;
    if (c && c->InRoom()) return platform::log::Info("arena: back in the match after a lost connection");
    // A window plays on from the menu; a headless run ends as for any lost service.
    platform::log::Error("arena: could not go back into the match after losing the room service");
    if (options_.window) return platform::log::Info("arena: back in the menu");
    ctx_.RequestQuit(kServiceLost);
  }

  void InMenu(Morvet::Connector& connector) {
    // The limit is checked in the menu, so the last match is left properly before the program
    // quits. With matches at 0 there is no limit.
    if (options_.matches > 0 && played_ >= options_.matches) {
      platform::log::Info("arena: played ", played_, " match", played_ == 1 ? "" : "es", "; done");
      ctx_.RequestQuit(0);
      return;
    }
    net::Client* c = client();
    if (options_.findMatch && !pressedFindMatch_ && c && c->IsConnectedAndReady() && !c->InRoom()) {
      // Set before the call, so the search is started once per visit to the menu and not again in
      // every frame until a room is joined.
      pressedFindMatch_ = true;
      platform::log::Info("arena: finding a match");
      connector.FindMatch();
    }
    CustomGames(connector);
    Chat();
  }

  // The host's and the guest's steps of a custom game.
  void CustomGames(Morvet::Connector& connector) {
    net::Client* c = client();
    if (!c) return;
    Morvet::LobbyBrowserUI* lobby = Morvet::LobbyBrowserUI::instance(ctx_);
    const bool ready = c->State() == net::ClientState::Ready;
    if (options_.browse && !browsing_ && lobby && ready) {
      browsing_ = true;
      if (platform::GameObject* panel = lobby->panel.Get()) panel->SetActive(true);
    }
    if (connector.rooms.size() != listed_) {
      listed_ = connector.rooms.size();
      platform::log::Info("arena: the lobby lists ", listed_, " custom game", listed_ == 1 ? "" : "s");
    }
    if (!options_.createGame.empty() && !created_ && ready) {
      created_ = true;
      connector.CreateCustomGame(custom_.map, custom_.size, custom_.bots);
    }
    if (!options_.joinGame.empty() && !joinRequested_ && ready) {
      for (const net::RoomInfo& room : connector.rooms) {
        if (room.name != options_.joinGame || !room.open) continue;
        joinRequested_ = true;
        platform::log::Info("arena: joining the custom game ", room.name);
        if (lobby) lobby->Join(room);
        else connector.JoinCustomGame(room);
        break;
      }
    }
    if (options_.createGame.empty() || pressedStart_ || !connector.isInCustomGame() || !c->IsHost()) return;
    const net::RoomState& room = *c->CurrentRoom();
    const double now = ctx_.time().time;
    if (room.PlayerCount() < static_cast<std::size_t>(room.maxPlayers)) {
      completeSince_ = -1;
      if (!custom_.bots) return;
    } else if (completeSince_ < 0) {
      completeSince_ = now;
    }
    if (!custom_.bots && now - completeSince_ < kStartAfterComplete) return;
    pressedStart_ = true;
    platform::log::Info("arena: starting the custom game");
    if (lobby) lobby->StartGame();
    else connector.StartCustomGame();
  }

  // Says the --say line once and keeps what the room's chat showed.
  void Chat() {
    Morvet::LobbyBrowserUI* lobby = Morvet::LobbyBrowserUI::instance(ctx_);
    Morvet::ChatSystem* chat = lobby ? lobby->chatSystem.Get() : nullptr;
    net::Client* c = client();
    // The lines are dropped only outside a room. When the chat itself goes away as the match
    // begins, the last copy stays and ends up in the match report.
    if (c && !c->InRoom()) chatLines_.clear();
    if (!chat || !c || !c->InRoom()) return;
    chatLines_ = chat->lines();
    if (options_.say.empty() || said_ || !chat->CanChat()) return;
    if (platform::InputField* input = chat->inputField.Get()) {
      // Set only once the input field is there, so until then the line is tried again each frame.
      // It goes through the field, as if it had been typed.
      said_ = true;
      input->SetText(options_.say);
      chat->SendChatMessage();
    }
  }

  void InMatch(Morvet::GameManager& gm) {
    if (!watching_) {
      // A new match: keep what its kill feed shows and which pickups go.
      watching_ = true;
      killFeed_ = nlohmann::ordered_json::array();
      pickupsTaken_ = nlohmann::ordered_json::array();
      hitsClaimed_ = hitsConfirmed_ = 0;
      gm.events.kill.Add([this](const Morvet::MatchKill& k) {
        auto name = [](const Morvet::PlayerInstance* p) { return p ? p->playerName : std::string(); };
        killFeed_.push_back({{"killer", name(k.killer)}, {"dying", name(k.dying)}});
      });
    }
    if (!trafficAt_ && gm.startTime > 0 && gm.NetworkTime() >= gm.startTime) {
      trafficAt_ = Traffic();
      platform::log::Info("arena: the match has started");
    }
    int driven = 0;
    for (const auto& ref : gm.playerControllers)
      if (const Morvet::PlayerController* pc = ref.Get(); pc && pc->isBot() && pc->isMine()) ++driven;
    botsDriven_ = std::max(botsDriven_, driven);
    if (options_.autopilot && !autopiloted_) {
      if (Morvet::PlayerController* own = gm.ourPlayer.Get()) {
        DriveWithBotBrain(*own);
        autopiloted_ = true;
      }
    }
    if (!gm.isGameOver || gm.playerRankings.empty()) return;
    // The match pays the coin reward as it ends; the report waits for it.
    if (!reported_ && !gm.killReward().paid) return;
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
    auto& prefs = ctx_.Get<platform::PrefStore>();
    const int earned = gm.killReward().coins;  // already in the store
    const int total = prefs.GetInt(Morvet::PreferenceKeys::Coins, 0);

    nlohmann::ordered_json line;
    line["room"] = roomName_;
    line["map"] = gm.chosenMap;
    line["custom"] =
        c && c->InRoom() && !net::GetOr<bool>(c->RoomProperties(), Morvet::RoomKeys::isInMatchmaking, true);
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
    // Who ran the match: "referee" (the service's own participant, no
    // player) or the master client's name; and the most bots this process
    // drove at once.
    const net::Player* master = c ? c->MasterClient() : nullptr;
    line["master"] = master ? master->nickname : c && c->MasterNumber() != 0 ? "referee" : "";
    line["botsDrivenHere"] = botsDriven_;
    botsDriven_ = 0;
    // In a refereed room: this player's hits it claimed from the referee and
    // those the referee confirmed.
    line["hits"] = {{"claimed", hitsClaimed_}, {"confirmed", hitsConfirmed_}};
    line["gameOverBoard"] = GameOverBoard();
    line["killFeed"] = killFeed_;
    line["pickupsTaken"] = pickupsTaken_;
    line["draw"] = gm.isDraw;
    line["coinsEarned"] = earned;
    line["coinsTotal"] = total;
    line["durationSeconds"] = gm.startTime > 0 ? gm.NetworkTime() - gm.startTime : 0.0;
    auto chat = nlohmann::ordered_json::array();
    for (const auto& l : chatLines_) chat.push_back({{"from", l.from}, {"text", l.text}});
    line["chat"] = chat;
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
    WriteMatchReport(line, options_.reportFile);
  }

  // The rows the game-over scoreboard shows, numbers as numbers, so a soak
  // can compare what each player saw with the records and with the others.
  nlohmann::ordered_json GameOverBoard() const {
    auto rows = nlohmann::ordered_json::array();
    const Morvet::UIManager* hud = ctx_.world().FindObjectOfType<Morvet::UIManager>();
    if (!hud) return rows;
    auto number = [](const std::string& text) -> nlohmann::ordered_json {
      int value = 0;
      const char* end = text.data() + text.size();
      const auto [at, error] = std::from_chars(text.data(), end, value);
      if (error == std::errc() && at == end && !text.empty()) return value;
      return text;
    };
    for (const auto& row : hud->ScoreboardRows())
      rows.push_back({{"name", row.name},
                      {"kills", number(row.kills)},
                      {"deaths", number(row.deaths)},
                      {"score", number(row.score)}});
    return rows;
  }

  struct Counts {
    double seconds = 0;
    std::uint64_t downWire = 0, upWire = 0, downStream = 0, upStream = 0, downReliable = 0, upReliable = 0;
  };
  Counts Traffic() const {
    // Without a client the byte counts stay 0 and only the time is filled in. The list below
    // assigns by position and has to keep the order of the members of Counts.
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
  CustomGameOptions custom_;
  std::string roomName_;                             // of the last room joined
  std::vector<Morvet::ChatSystem::Line> chatLines_;  // of the last room's chat
  bool created_ = false, joinRequested_ = false, pressedStart_ = false, said_ = false, browsing_ = false;
  std::size_t listed_ = 0;  // custom games the lobby listed at the last look
  double completeSince_ = -1;
  std::optional<Counts> trafficAt_;  // at the start of the match being played
  bool connected_ = false;
  bool awaitingReturn_ = false;  // the match's reconnection runs after a lost service
  bool pressedFindMatch_ = false;
  bool reported_ = false;
  bool autopiloted_ = false;
  // What this client saw in the match being played: kill-feed lines (in the
  // order shown) and pickups taken (in the order the decisions arrived).
  bool watching_ = false;
  nlohmann::ordered_json killFeed_ = nlohmann::ordered_json::array();
  nlohmann::ordered_json pickupsTaken_ = nlohmann::ordered_json::array();
  platform::ListenerId pickupListener_ = 0, claimListener_ = 0, confirmListener_ = 0;
  int hitsClaimed_ = 0, hitsConfirmed_ = 0;  // this player's own, in the match being played
  int played_ = 0;
  int botsDriven_ = 0;  // the most bot characters this process drove at once in the match
  double leaveAt_ = 1e30;
};

}  // namespace

bool ParseCustomGame(const std::string& text, const std::vector<std::string>& maps, CustomGameOptions& out,
                     std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "--create-game " + text + ": " + why;
    return false;
  };
  // Filled aside and copied out only at the end, so a bad text leaves the caller's options
  // untouched. Fields that are not named keep their defaults, and a repeated field takes the last
  // value.
  CustomGameOptions o;
  for (const std::string& part : platform::SplitList(text)) {
    const auto eq = part.find('=');
    if (eq == std::string::npos) return fail("\"" + part + "\" is not NAME=VALUE");
    // Only the name is lowered here; the value keeps its case for the error messages, and the
    // comparisons lower it where needed.
    const std::string key = Lower(part.substr(0, eq)), value = part.substr(eq + 1);
    if (key == "map") {
      const auto named =
          std::find_if(maps.begin(), maps.end(), [&](const std::string& m) { return Lower(m) == Lower(value); });
      // A name wins over a number, so a map whose name is made of digits is still found by it.
      // Otherwise the value is an index from 0: with 3 maps, "2" is the last one and "3" is
      // refused.
      if (named != maps.end()) {
        o.map = static_cast<int>(named - maps.begin());
      } else {
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || v < 0 || v >= static_cast<long>(maps.size()))
          return fail("no map \"" + value + "\" (" + std::to_string(maps.size()) + " maps)");
        o.map = static_cast<int>(v);
      }
    } else if (key == "size") {
      char* end = nullptr;
      const long v = std::strtol(value.c_str(), &end, 10);
      // The end check refuses a number with something after it, such as "4x"; the empty text needs
      // its own test, because strtol would leave end at the terminator there too.
      if (value.empty() || *end != '\0' || v < 1 || v > 64) return fail("size wants 1 to 64");
      o.size = static_cast<int>(v);
    } else if (key == "bots") {
      const std::string b = Lower(value);
      if (b == "true" || b == "yes" || b == "1") o.bots = true;
      else if (b == "false" || b == "no" || b == "0") o.bots = false;
      else return fail("bots wants true or false");
    } else {
      return fail("unknown field \"" + key + "\" (map, size, bots)");
    }
  }
  out = o;
  return true;
}

bool SetUpPlayer(platform::Context& ctx, const PlayerOptions& options, std::string* error) {
  CustomGameOptions custom;
  // Maps can be given by name, so the catalogue is needed to check the text. This comes before
  // anything is registered, so a bad option leaves the context without the player's scenes.
  if (!options.createGame.empty()) {
    const auto catalog = Morvet::MapCatalog::Load(ctx.Get<platform::Resources>());
    if (!ParseCustomGame(options.createGame, catalog.names(), custom, error)) return false;
  }
  const std::string gameScene = Morvet::GameSceneName(ctx);
  // The main menu with its connector (drawn by the window backend, data only
  // when headless).
  Morvet::RegisterMainMenuScene(ctx, kMenuScene);
  Morvet::RegisterLoadingScreen(ctx.scenes());
  Morvet::RegisterMatchScene(ctx, gameScene);
  Morvet::RegisterCharacterBlueprint(ctx.world());
  // Asking for the session creates it in the context on first use. It starts last, when the scenes
  // it will move through are registered.
  ctx.Get<PlayerSession>().Begin(options, custom);
  return true;
}

}  // namespace arena
