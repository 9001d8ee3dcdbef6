#pragma once
// The menu scene's link to the room service outside a match: keeps the client
// connected (one attempt every 2 seconds while disconnected), enters the
// lobby, filters the custom games out of the room list, runs public
// matchmaking, publishes the local selections on joining a room, counts the
// participants with bots included, adds bots while a public room waits (master
// client), and once the room is complete closes it and loads the game scene
// for every member. A fresh connector comes with every load of the menu scene;
// its delayed calls die with it.
#include <set>
#include <string>
#include <vector>

#include "net/Client.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace platform {
class Network;
}

namespace Morvet {

// What the connector needs from the menu's character selector and item
// catalogue: how many characters and hats a bot can draw from, the starting
// weapon the local player chose, and using that weapon up when a game starts
// with it (a custom game's start does).
class CharacterChoices {
 public:
  virtual ~CharacterChoices() = default;
  virtual int CharacterCount() const = 0;
  virtual int HatCount() const = 0;
  virtual int ChosenWeapon() const = 0;
  // Uses up the chosen starting weapon (a custom game's start).
  virtual void RemoveWeapon() = 0;
};

// The stored connection settings of one client: the region asked for at every
// connection and the nickname. They outlive the menu scene.
struct ConnectionSettings {
  std::string fixedRegion = "eu";
  std::string nickname = "Player";
};

class Connector : public platform::Component, public net::ClientListener {
 public:
  using IntEvent = platform::Event<int>;
  using PlayerEvent = platform::Event<const net::Player&>;

  // A bot announced in a waiting room.
  struct Bot {
    std::string name;
    platform::Vec3 scores{0, 0, 0};  // kills, deaths, other score
    int characterUsing = 0;
    int hat = -1;    // -1: no hat
    int weapon = 0;  // 0..6
    bool operator==(const Bot&) const = default;
  };

  // The regions the menu offers (ServerChange takes their codes as text).
  enum class ServerList { eu = 0, us = 1, asia = 2, ru = 3, za = 4 };

  // The live connector of `ctx` (while the menu scene runs), else nullptr.
  static Connector* instance(platform::Context& ctx);
  static Connector* instance();  // of the client whose frame is running

  // ---- editor values (the menu scene sets them from the settings table) ----
  std::string gameVersion = "0.3";
  std::string gameSceneName = "Game";
  int requiredPlayers = 6;
  std::vector<std::string> maps;
  std::string serverName;  // empty: none chosen
  bool createBots = true;
  float startCreatingBotsAfter = 3;
  float minBotCreationTime = 1;
  float maxBotCreationTime = 4;
  std::vector<std::string> botPrefixes{"Ace", "Blaze", "Dash", "Echo", "Flint", "Jinx", "Nova", "Pixel", "Rook", "Vex"};
  // Null: bots draw from the carried playable characters and from
  // fallbackHatCount hats, and the local player starts with weapon 0.
  CharacterChoices* characterSelector = nullptr;
  int fallbackHatCount = 11;

  // ---- state ----
  bool tryingToJoinCustom = false;
  bool inCustom = false;
  int totalPlayerCount = 0;
  std::vector<net::RoomInfo> rooms;  // custom games offered in the lobby
  bool autoReconnect = false;
  IntEvent onRoomListChange;  // with the number of rooms in the update, before filtering
  platform::Event<> onCreateRoomFailed;
  platform::Event<> onJoinRoom;
  platform::Event<> onLeaveRoom;
  PlayerEvent onPlayerJoin;
  PlayerEvent onPlayerLeave;
  std::vector<Bot> curBots;
  int bnp = 0;  // number appended to some bot names
  bool startCustomGameNow = false;
  bool loadNow = false;
  bool isLoadingGameScene = false;
  // This client pressed start in a custom game: the chosen weapon is used up
  // once the game scene actually loads here.
  bool useWeaponOnLoad = false;

  bool isInCustomGame() const;

  // ---- operations ----
  // Joins a random open matchmaking room, or creates one when none is found.
  void FindMatch();
  // Leaves the current room, forgets the bots and drops the bot additions
  // still waiting.
  void CancelMatchmaking();
  // Stores a region code for CustomServer.
  void ServerChange(const std::string& newServerName);
  // Makes serverName the fixed region and disconnects; the reconnection
  // routine connects again to it within 2 seconds.
  void CustomServer();
  void UpdatePlayerCount();
  // One reconnection check (the routine runs it every 2 seconds).
  void Reconnection();

  // ---- custom games ----
  // Asks to join a listed custom game by its name.
  void JoinCustomGame(const net::RoomInfo& room);
  // Creates a custom game named after the nickname (connected and ready only).
  void CreateCustomGame(int selectedMap, int maxPlayers, bool allowBots);
  // The owner starts: bots fill the room when allowed; the start check loads
  // the game scene once the room is complete.
  void StartCustomGame();
  // The name of map `index` of `maps`; a placeholder for an index from another
  // client that lies outside the catalogue.
  std::string MapName(int index) const;
  // The map name of a room's "map" property (listed or full properties).
  std::string MapNameOf(const net::Properties& props) const;

  // ---- bots (master client of a waiting public room) ----
  void StartCreatingBots();
  void CreateABot();
  // The room's bots rebuilt from its properties (empty without "botNames").
  std::vector<Bot> GetBotList() const;

  // ---- engine hooks ----
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // ---- room service ----
  void OnConnectedToMaster() override;
  void OnDisconnected(net::DisconnectCause cause, const std::string& message) override;
  void OnRoomListUpdate(const std::vector<net::RoomInfo>& update) override;
  void OnCreateRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnJoinRandomFailed(net::ErrorCode code, const std::string& message) override;
  // A new public room: the map drawn at random, the match keys the master client's.
  net::RoomOptions PublicRoomOptions();
  void OnJoinRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnPlayerEntered(const net::Player& player) override;
  void OnPlayerLeft(const net::Player& player) override;
  void OnMasterClientSwitched(const net::Player& newMaster) override;
  void OnRoomPropertiesChanged(const net::Properties& changed) override;
  // The master client of a custom game starts it when its host asks.
  void OnPlayerPropertiesChanged(const net::Player& player, const net::Properties& changed) override;
  void OnLeftRoom(net::LeaveReason reason) override;
  void OnLoadScene(const std::string& scene) override;

  net::Client* client() const;

 private:
  void StartCheck();
  // The local player's selections, published on joining a room.
  void PublishSelections();
  void ScheduleBotChain(float delay);
  // Drops the bot additions still waiting (a search cancelled, a room left).
  void CancelBotCreation();
  static constexpr const char* kStartCreatingBots = "StartCreatingBots";
  static constexpr const char* kCreateABot = "CreateABot";
  // A participant left and this client is (now) the master client of a public room.
  void TakeOverBotCreation();
  int CharacterCount() const;
  int HatCount() const;
  int ChosenWeapon() const;

  bool firstEnableDone_ = false;
  bool listening_ = false;
  bool takeOverWhenMaster_ = false;
};

// What a kicked player reads in the menu popup.
inline constexpr const char* kKickedMessage = "You were removed from the game by its host.";
inline constexpr const char* kUnknownMapName = "Unknown map";

// The options of a room of this game (public or custom): `initial` its
// properties, the map and the kind listed in the lobby, the match keys the
// master client's alone.
net::RoomOptions MatchRoomOptions(int maxPlayers, net::Properties initial);
// The five parallel bot arrays of the room properties, built from `bots` in order.
net::Properties BotArrays(const std::vector<Connector::Bot>& bots);
// The bots of a room's properties; none without "botNames". Arrays shorter
// than "botNames" leave the missing fields at their defaults.
std::vector<Connector::Bot> BotsFromRoom(const net::Properties& room);
// A bot's name that no one in `used` shows, on a stem no one shows either (bare
// or numbered): the drawn stem (index `drawn`), else the next free one, with
// `number` appended on a numbered draw. In a room where every stem is shown,
// stem + `number`, the number raised until free. `stems` is not empty.
std::string UniqueBotName(const std::vector<std::string>& stems, int drawn, bool numbered, int number,
                          const std::set<std::string>& used);
// Every name shown in the client's room: its people, `bots` and the published bots.
std::set<std::string> NamesInRoom(const net::Client& client, const std::vector<Connector::Bot>& bots);

}  // namespace Morvet
