#include "view/lobby/LobbyItems.h"

#include "localization/Locale.h"
#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "sim/online/Connector.h"
#include "view/lobby/LobbyBrowserUI.h"

namespace Morvet {

namespace {

void SetText(const platform::Ref<platform::Text>& t, const std::string& s) {
  if (platform::Text* text = t.Get()) text->text = s;
}

}  // namespace

void RoomItem::Set(const net::RoomInfo& room, LobbyBrowserUI& lobbyBrowser) {
  // A copy, so Join does not depend on the connector's list, which may change meanwhile.
  info = room;
  lb = platform::Ref<LobbyBrowserUI>(&lobbyBrowser);
  const auto& locale = Localization::Locale::Of(context());
  // A room closes when its game starts.
  SetText(statusText, locale.Lookup(room.open ? "room_item_open" : "room_item_started"));
  SetText(nameText, room.name);
  const Connector* connector = Connector::instance(context());
  SetText(mapText, connector ? connector->MapNameOf(room.listed) : kUnknownMapName);
  // Reads like "3/8": players present, then the room's size.
  SetText(playerNumberText, std::to_string(room.players) + "/" + std::to_string(room.maxPlayers));
  if (platform::Button* b = joinBTN.Get()) b->interactable = room.open;
}

void RoomItem::Join() {
  if (LobbyBrowserUI* browser = lb.Get()) browser->Join(info);
}

void CustomGamePlayerItem::Set(const net::Player& player) {
  owner = player;
  platform::Text* name = playerNameText.Get();
  if (name) name->text = player.nickname;
  const net::Client* c = context().Get<platform::Network>().client();
  const bool local = c && player.number == c->LocalNumber();
  if (name && local) name->color = ownerColor;
  const bool host = c && c->HostNumber() == player.number;
  if (platform::GameObject* h = hostIndicator.Get()) h->SetActive(host);
  if (platform::Button* b = kickBTN.Get()) b->gameObject().SetActive(c && c->IsHost() && !local);
}

void CustomGamePlayerItem::Kick() {
  // The entry itself stays; the browser rebuilds the list when the departure is reported.
  if (net::Client* c = context().Get<platform::Network>().client()) c->Kick(owner.number);
}

}  // namespace Morvet
