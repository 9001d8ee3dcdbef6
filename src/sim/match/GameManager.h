#pragma once
// Runs one match in the game scene on every client of the room: the roster
// of people and bots with their stats, the timeline from readiness through
// the countdown and play to the rankings, spawning and respawning, and the
// reactions to the room service. The master client alone moves the match from
// one state to the next; every client acts on the published room properties.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "net/Client.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "sim/map/GameMap.h"
#include "sim/match/ClockMark.h"
#include "sim/match/KillReward.h"
#include "sim/match/MatchEvents.h"
#include "sim/room/KillData.h"
#include "sim/room/PlayerInstance.h"

namespace platform {
class Network;
}  // namespace platform

namespace Morvet {

class ItemSpawner;
class ObjectPooler;
class PlayerController;

class GameManager : public platform::Component, public net::ClientListener {
 public:
  // The match manager of `ctx` while its scene runs, else nullptr.
  static GameManager* instance(platform::Context& ctx);
  static GameManager* instance();  // of the client whose frame is running

  // ---- settings (editor values; MatchSetup sets them from the settings table,
  // whose defaults are these initialisers) ----
  std::string playerPrefab = "Player";
  std::vector<platform::Ref<GameMap>> maps;
  int chosenMap = -1;
  int respawnTime = 5;
  float invulnerabilityDuration = 3.0f;
  int preparationTime = 3;
  // Seconds the master client waits for everyone to load the match before it
  // starts without those who have not: long enough for a slow device, short
  // against a 120-second match.
  int readyTimeout = 15;
  // Refused claims (see ClaimJudge.h) after which the referee removes a participant.
  int maxRefusedClaims = 10;
  // The referee also judges where hits land and where characters move
  // (range, line of sight, movement bounds). Off by default: over lossy links
  // its bounds still refuse honest players now and then.
  bool judgePlaces = false;
  int gameLength = 120;
  bool showEnemyHealth = false;
  std::vector<KillData> multiKillMessages;
  float multikillDuration = 3.0f;
  bool allowHurtingSelf = false;
  bool deadZone = true;  // the shipped maps have dead zones: a fall into one kills
  float deadZoneOffset = 0;
  // Coins the match pays for each of the local player's kills.
  int coinsPerKill = 12;
  // The scene's pools of projectiles, and its pickup spawner.
  platform::Ref<ObjectPooler> pooler;
  platform::Ref<ItemSpawner> itemSpawner;

  // ---- state ----
  bool gameStarted = false;
  std::vector<std::string> playerRankings;
  std::vector<PlayerInstancePtr> bots;
  std::vector<PlayerInstancePtr> players;
  bool isGameOver = false;
  // The master client has sent the rankings (the match is over once they
  // come back): from then on nothing adds to anyone's stats and no pickup is
  // taken, so every board shows the records the rankings were drawn from and
  // every client has seen all that was taken.
  bool rankingsPublished = false;
  bool ScoringClosed() const { return isGameOver || rankingsPublished; }
  platform::Ref<PlayerController> ourPlayer;
  std::vector<platform::Ref<PlayerController>> playerControllers;
  bool dead = false;
  float curRespawnTime = 0;
  bool isDraw = false;
  double startTime = 0;
  double elapsedTime = 0;
  double remainingTime = 0;
  double gameStartsIn = 0;

  // ---- input side (set by whoever presents the match) ----
  // True where the game runs with touch controls (set by the scene from the device).
  bool touchDevice = false;
  // Touch controls in use: the local character aims with the stick.
  bool useMobileControls = false;
  // The in-match menu is open: the local character stands still, and the
  // weapons of the characters this client drives hold fire.
  bool menuShown = false;

  // What happened in the match, for whoever presents it.
  MatchEvents events;
  // Raised when the control mode changes (true: touch controls).
  platform::Event<bool> onControlsChanged;
  // The local player's kill reward, paid once as the match ends.
  const KillReward& killReward() const { return killReward_; }

  // ---- read-only properties ----
  bool countdownStarted() const { return startingCountdownStarted_; }
  float countdown() const;
  float timeElapsed() const { return static_cast<float>(elapsedTime); }
  int remainingGameTime() const { return static_cast<int>(remainingTime); }
  GameMap* getActiveMap() const;

  // ---- timeline ----
  void Ready();
  void CheckIfAllPlayersReady();
  void StartGamePrepare();
  void StartGameTimer();
  void CheckTime();
  void CheckPlayersLeft();
  void ChangeControlls();
  void QuitMatch();

  // ---- roster ----
  PlayerInstance* GetPlayerInstance(int playerID) const;
  PlayerInstance* GetPlayerInstance(const std::string& playerName) const;
  std::vector<PlayerInstancePtr> GetPlayerList() const;
  // Sorted best first. Without bots this sorts `players` itself.
  std::vector<PlayerInstancePtr> SortPlayersByScore();
  void AddScore(PlayerInstance& player, bool kill, bool death, int others);
  void UpdateBotStats();
  void SetPlayerInstance(const net::Player& forPlayer);
  std::vector<PlayerInstancePtr> GeneratePlayerInstances(bool fresh);
  // The people's shown names by participant number (see ShownNames).
  std::map<int, std::string> ShownNamesInRoom() const;
  std::vector<PlayerInstancePtr> GenerateBotPlayerInstances();
  PlayerController* GetPlayerControllerOfPlayer(const std::string& name) const;
  PlayerController* GetPlayerControllerOfPlayer(const PlayerInstance* player) const;
  bool hasBots() const { return hasBots_; }
  // Participant ids (see ParticipantIds.h): whether `id` is a bot's, and a
  // person's id from their participant number.
  bool IsBotId(int id) const;
  int HumanId(int number) const;
  // Publishes a human's stats (master client only).
  void UploadHumanStats(const PlayerInstance& record);
  // What the roster's records publish their stats through (on the master
  // client only; bots as the room's score array).
  std::function<void(const PlayerInstance&)> StatsPublisher();

  // ---- spawning and death ----
  void Spawn();
  void SpawnBot(int bot);
  void SomeoneDied(int dying, int killer);
  void DoEmote(int id);

  // ---- engine hooks ----
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // ---- room service ----
  void OnRoomPropertiesChanged(const net::Properties& changed) override;
  void OnPlayerPropertiesChanged(const net::Player& player, const net::Properties& changed) override;
  void OnMasterClientSwitched(const net::Player& newMaster) override;
  void OnPlayerEntered(const net::Player& player) override;
  void OnPlayerLeft(const net::Player& player) override;
  void OnLeftRoom(net::LeaveReason reason) override;
  void OnDisconnected(net::DisconnectCause cause, const std::string& message) override;

  net::Client* client() const;
  platform::Network& network() const;
  double NetworkTime() const;
  bool IsMasterClient() const;
  int RoomMaxPlayers() const;

 private:
  // On the referee: a participant's stats written by anyone but the referee
  // are refused and published again from the records.
  void KeepPublishedStats(const net::Player& player, const net::Properties& changed);
  void TakeParticipantList();
  void CopyBotArrays(const net::Properties& room);
  void RespawnStep();
  // Pays the local player's kill reward once, as the match ends.
  void PayKillReward();
  // Master client: a spawner for every bot (see BotSpawner::Ensure).
  void EnsureBotSpawners();
  void FirstEnable();
  platform::Vec3 RandomSpawnPosition(bool& ok);
  bool DrawFlag(const std::vector<PlayerInstancePtr>& ranked) const;

  KillReward killReward_;
  bool hasBots_ = false;
  std::vector<std::string> bNames_;
  std::vector<net::Vec3> bScores_;
  std::vector<int> bChars_;
  std::vector<int> bHats_;
  std::vector<int> bWeapons_;
  std::vector<int> peerPlayersAll_;  // participant numbers, ascending
  bool startingCountdownStarted_ = false;
  double readyDeadline_ = 0;  // network time after which nobody holds the start
  bool doneGameStart_ = false;
  double deathTime_ = 0;
  bool firstEnableDone_ = false;
  bool listening_ = false;
  ClockMark twoSecondsLeft_{2.0};                  // the coin reward near the end
  using Stats = std::tuple<int, int, int>;         // kills, deaths, other score
  std::map<int, std::set<Stats>> publishedStats_;  // by participant number, on the referee
};

}  // namespace Morvet
