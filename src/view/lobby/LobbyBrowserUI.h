#pragma once
// The custom-game screens of the menu: the browser of the lobby's custom games
// with the creation form (map, size, bots), and the room screen of the game
// one sits in (player list, settings, chat, start). It follows the connector's
// room events while enabled.
#include <functional>
#include <string>
#include <vector>

#include "net/ClientTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
class GameObject;
class Text;
class Toggle;
class Transform;
}  // namespace platform

namespace Morvet {

class ChatSystem;
class CustomGamePlayerItem;
class RoomItem;
class SelectorUI;

class LobbyBrowserUI : public platform::Component {
 public:
  static constexpr const char* kCreationFailed = "Custom game creation failed.";
  static constexpr const char* kJoinedNotice = " joined the game.";
  static constexpr const char* kLeftNotice = " left the game.";
  static constexpr const char* kRemovedNotice = " was removed from the game.";

  // The live browser of `ctx` (while the menu scene runs), else nullptr.
  static LobbyBrowserUI* instance(platform::Context& ctx);

  platform::Ref<platform::GameObject> roomItemHandler;
  // Makes one browser entry under the given parent (the entry model).
  std::function<RoomItem*(platform::Transform& parent)> roomItemPrefab;
  platform::Ref<platform::Text> listStatusText;
  platform::Ref<platform::Text> mapNameText;
  platform::Ref<SelectorUI> mapSelector;
  platform::Ref<SelectorUI> playerNumberSelector;
  platform::Ref<platform::Toggle> enableBotsOption;
  std::function<CustomGamePlayerItem*(platform::Transform& parent)> playerItemPrefab;
  platform::Ref<platform::GameObject> playerItemHandler;
  platform::Ref<ChatSystem> chatSystem;
  platform::Ref<platform::Text> chosenMapText;
  platform::Ref<platform::Text> chosenPlayerNumberText;
  platform::Ref<platform::Text> enableBotsText;
  platform::Ref<platform::Text> currentNumberOfPlayersInRoomText;
  platform::Ref<platform::Button> startBTN;
  platform::Ref<platform::GameObject> panel;

  // ---- handlers of the controls ----
  void Join(const net::RoomInfo& room);
  void Leave();
  void Create();
  void StartGame();

  void RefreshBrowser();
  void RefreshPlayerList();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void onRoomListUpdate(int roomCount);
  void OnJoinedRoom();
  void OnLeftRoom();
  void OnPlayerJoined(const net::Player& player);
  void OnPlayerLeft(const net::Player& player);
  void onCreateRoomFailed();
  void Notice(const std::string& text, bool negative);

  std::vector<platform::ListenerId> listeners_;
  bool hidForJoin_ = false;
  int shownMaster_ = 0;  // master client the player list shows
};

}  // namespace Morvet
