#include "view/lobby/LobbyBrowserUI.h"

#include <algorithm>

#include "localization/LanguageFont.h"
#include "localization/Locale.h"
#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "sim/online/Connector.h"
#include "sim/room/RoomKeys.h"
#include "view/lobby/ChatSystem.h"
#include "view/lobby/LobbyItems.h"
#include "view/lobby/SelectorUI.h"

namespace Morvet {

namespace {

// The per-client "static instance" of the browser.
struct LobbyBrowserSlot {
  platform::Ref<LobbyBrowserUI> current;
};

void SetText(const platform::Ref<platform::Text>& t, const std::string& s) {
  if (platform::Text* text = t.Get()) text->text = s;
}

// Takes away every entry under `handler` (at once from the layout; the
// objects go at the end of the frame).
void ClearEntries(const platform::Ref<platform::GameObject>& handler, platform::World& world) {
  platform::GameObject* h = handler.Get();
  if (!h) return;
  for (platform::Transform* child : h->transform().children()) {
    // Destroyed entries remain children until the frame ends, so a second refresh in the same
    // frame meets them again.
    if (child->gameObject().IsDestroyed()) continue;
    child->gameObject().SetActive(false);
    world.Destroy(&child->gameObject());
  }
}

}  // namespace

LobbyBrowserUI* LobbyBrowserUI::instance(platform::Context& ctx) {
  auto* slot = ctx.Find<LobbyBrowserSlot>();
  return slot ? slot->current.Get() : nullptr;
}

void LobbyBrowserUI::Awake() { context().Get<LobbyBrowserSlot>().current = platform::Ref<LobbyBrowserUI>(this); }

void LobbyBrowserUI::OnDestroy() {
  // Only the registered browser clears the slot; if a newer one has already taken it in Awake,
  // that one stays registered.
  if (auto* slot = context().Find<LobbyBrowserSlot>(); slot && slot->current.Get() == this) slot->current = {};
}

void LobbyBrowserUI::OnEnable() {
  Connector* c = Connector::instance(context());
  // A filled listeners_ means the events are already hooked up; adding them again would handle
  // each event twice and lose the first ids.
  if (!c || !listeners_.empty()) return;
  // The order here is the order OnDisable removes them by index. A new listener needs its own
  // removal there, and the count of 6 raised to match.
  listeners_ = {c->onRoomListChange.Add([this](int n) { onRoomListUpdate(n); }),
                c->onCreateRoomFailed.Add([this] { onCreateRoomFailed(); }),
                c->onJoinRoom.Add([this] { OnJoinedRoom(); }),
                c->onLeaveRoom.Add([this] { OnLeftRoom(); }),
                c->onPlayerJoin.Add([this](const net::Player& p) { OnPlayerJoined(p); }),
                c->onPlayerLeave.Add([this](const net::Player& p) { OnPlayerLeft(p); })};
  // The list as it stands when the browser opens.
  RefreshBrowser();
}

void LobbyBrowserUI::OnDisable() {
  Connector* c = Connector::instance(context());
  // The ids are used only as a full set, since each index belongs to one particular event.
  if (c && listeners_.size() == 6) {
    c->onRoomListChange.Remove(listeners_[0]);
    c->onCreateRoomFailed.Remove(listeners_[1]);
    c->onJoinRoom.Remove(listeners_[2]);
    c->onLeaveRoom.Remove(listeners_[3]);
    c->onPlayerJoin.Remove(listeners_[4]);
    c->onPlayerLeave.Remove(listeners_[5]);
  }
  listeners_.clear();
}

void LobbyBrowserUI::Update() {
  const Connector* c = Connector::instance(context());
  if (const SelectorUI* s = mapSelector.Get(); c && s) SetText(mapNameText, c->MapName(s->curSelected));
  // Back in the browser once a requested join came to nothing or the room
  // was left (refused, kicked, left).
  const net::Client* client = context().Get<platform::Network>().client();
  // The service names the next master client just after a departure: the
  // list (host mark, kick buttons, start) follows it.
  if (client && client->InRoom() && client->CurrentRoom()->master != shownMaster_) RefreshPlayerList();
  // Only a panel hidden by Join is brought back, and only once, because the flag drops here.
  if (hidForJoin_ && client && client->State() == net::ClientState::Ready) {
    hidForJoin_ = false;
    if (platform::GameObject* p = panel.Get()) p->SetActive(true);
  }
}

// ---- handlers ------------------------------------------------------------------

void LobbyBrowserUI::Join(const net::RoomInfo& room) {
  if (Connector* c = Connector::instance(context())) c->JoinCustomGame(room);
  // Hidden before the outcome is known; hidForJoin_ lets Update show the panel again when the
  // client returns to Ready.
  if (platform::GameObject* p = panel.Get()) p->SetActive(false);
  hidForJoin_ = true;
}

void LobbyBrowserUI::Leave() {
  if (net::Client* c = context().Get<platform::Network>().client(); c && c->InRoom()) c->LeaveRoom();
}

void LobbyBrowserUI::Create() {
  Connector* c = Connector::instance(context());
  const SelectorUI* maps = mapSelector.Get();
  const SelectorUI* sizes = playerNumberSelector.Get();
  // The size is read from the selected item below, so an empty selector must stop here.
  if (!c || !maps || !sizes || sizes->items.empty()) return;
  const platform::Toggle* bots = enableBotsOption.Get();
  // The map goes as its index in the selector, the size as the item's value. Without a bots
  // toggle, bots are off.
  c->CreateCustomGame(maps->curSelected, sizes->GetSelectedItem().value, bots && bots->isOn());
}

void LobbyBrowserUI::StartGame() {
  Connector* c = Connector::instance(context());
  if (!c || !c->isInCustomGame()) return;
  // The weapon is used up when the game scene actually loads here, not now:
  // the room may never fill, or this client may leave first.
  c->useWeaponOnLoad = true;
  // The flag has to be set before this call, so that a scene load it sets off already finds it.
  c->StartCustomGame();
}

// ---- connector events ------------------------------------------------------------

void LobbyBrowserUI::onRoomListUpdate(int) { RefreshBrowser(); }

// The text is left in the shared data carrier; nothing is displayed from here.
void LobbyBrowserUI::onCreateRoomFailed() { DataCarrier::Of(context()).message = kCreationFailed; }

// The player list has its own room check, so it is refreshed before the settings texts need one.
void LobbyBrowserUI::OnJoinedRoom() {
  RefreshPlayerList();
  const net::Client* client = context().Get<platform::Network>().client();
  const Connector* c = Connector::instance(context());
  if (!client || !client->InRoom() || !c) return;
  const net::RoomState& room = *client->CurrentRoom();
  SetText(chosenMapText, c->MapNameOf(room.props));
  SetText(chosenPlayerNumberText, std::to_string(room.maxPlayers));
  // A room without this property leaves the text as it was, rather than reading as "No".
  if (const bool* bots = net::Get<bool>(room.props, RoomKeys::customAllowBots))
    SetText(enableBotsText, *bots ? "Yes" : "No");
}

void LobbyBrowserUI::OnLeftRoom() {
  if (net::Client* c = context().Get<platform::Network>().client(); c && c->InRoom()) c->LeaveRoom();
}

void LobbyBrowserUI::OnPlayerJoined(const net::Player& player) {
  RefreshPlayerList();
  Notice(player.nickname + kJoinedNotice, false);
}

void LobbyBrowserUI::OnPlayerLeft(const net::Player& player) {
  RefreshPlayerList();
  // The host who removed the player is told so, not that it left.
  const net::Client* c = context().Get<platform::Network>().client();
  const net::RoomState* room = c ? c->CurrentRoom() : nullptr;
  Notice(player.nickname + (room && room->KickedHere(player.number) ? kRemovedNotice : kLeftNotice), true);
}

void LobbyBrowserUI::Notice(const std::string& text, bool negative) {
  const Connector* c = Connector::instance(context());
  if (!c || !c->isInCustomGame()) return;  // the chat is the custom-game room's
  if (ChatSystem* chat = chatSystem.Get()) chat->SendSystemChatMessage(text, negative);
}

// ---- lists ---------------------------------------------------------------------

void LobbyBrowserUI::RefreshBrowser() {
  // Cleared before any early return, so an empty list or a missing connector leaves no old entries
  // behind.
  ClearEntries(roomItemHandler, world());
  const Connector* c = Connector::instance(context());
  if (!c || c->rooms.empty()) {
    SetText(listStatusText, Localization::Locale::Of(context()).Lookup("lobby_panel_warning"));
    return;
  }
  // Removes the warning an earlier empty list may have left.
  SetText(listStatusText, "");
  platform::GameObject* handler = roomItemHandler.Get();
  // Calling an empty std::function throws, so an unset entry maker ends the refresh here.
  if (!handler || !roomItemPrefab) return;
  for (const net::RoomInfo& room : c->rooms)
    if (RoomItem* item = roomItemPrefab(handler->transform())) item->Set(room, *this);
}

void LobbyBrowserUI::RefreshPlayerList() {
  ClearEntries(playerItemHandler, world());
  const net::Client* client = context().Get<platform::Network>().client();
  if (!client || !client->InRoom()) return;
  const net::RoomState& room = *client->CurrentRoom();
  shownMaster_ = room.master;
  // The host first, the others in the service's order.
  std::vector<const net::Player*> players = client->Players();
  std::stable_partition(players.begin(), players.end(), [&](const net::Player* p) { return p->number == room.master; });
  if (platform::GameObject* handler = playerItemHandler.Get(); handler && playerItemPrefab)
    for (const net::Player* p : players)
      if (CustomGamePlayerItem* item = playerItemPrefab(handler->transform())) item->Set(*p);

  if (platform::Text* head = currentNumberOfPlayersInRoomText.Get()) {
    head->text = Localization::Locale::Of(context()).Lookup("custom_room_head_players") + " (" +
                 std::to_string(room.PlayerCount()) + "/" + std::to_string(room.maxPlayers) + ")";
    const std::string font = Localization::CurrentFont(context());
    if (!font.empty()) head->font = font;
  }
  const bool bots = net::GetOr<bool>(room.props, RoomKeys::customAllowBots, false);
  if (platform::Button* b = startBTN.Get()) b->interactable = client->IsHost() && (bots || room.PlayerCount() > 1);
}

}  // namespace Morvet
