#pragma once
// The entries of the lobby screens: one custom game of the browser list, and
// one participant of the room screen's player list.
#include <string>

#include "net/ClientTypes.h"
#include "net/Protocol.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
class GameObject;
class Text;
}  // namespace platform

namespace Morvet {

class LobbyBrowserUI;

// One custom game of the browser: open or started, name, map, humans/size and
// a join button that works only while the game is open.
class RoomItem : public platform::Component {
 public:
  platform::Ref<platform::Text> statusText;
  platform::Ref<platform::Text> nameText;
  platform::Ref<platform::Text> mapText;
  platform::Ref<platform::Text> playerNumberText;
  platform::Ref<platform::Button> joinBTN;
  net::RoomInfo info;
  platform::Ref<LobbyBrowserUI> lb;

  void Set(const net::RoomInfo& room, LobbyBrowserUI& lobbyBrowser);
  void Join();
};

// One participant of the room screen: the name (the local player's in
// ownerColor), the host mark, and a kick button on the owner's screen for
// everybody but the owner.
class CustomGamePlayerItem : public platform::Component {
 public:
  platform::Color ownerColor{1, 0.85f, 0.2f, 1};
  platform::Ref<platform::GameObject> hostIndicator;
  platform::Ref<platform::Text> playerNameText;
  platform::Ref<platform::Button> kickBTN;
  net::Player owner;

  void Set(const net::Player& player);
  // Asks the service to remove `owner` from the room (master client only).
  void Kick();
};

}  // namespace Morvet
