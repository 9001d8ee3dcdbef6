#include "sim/online/Connector.h"

#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "persistence/PlayerRecord.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/prefs/PrefStore.h"
#include "sim/bots/BotSkill.h"
#include "sim/room/ParticipantLooks.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {
namespace {

// The per-client "static instance" of the connector.
struct ConnectorSlot {
  platform::Ref<Connector> current;
};

constexpr float kReconnectInterval = 2.0f;

// The wait comes first, so the earliest attempt is two seconds after the start. Clearing
// autoReconnect during a wait still lets one last attempt through.
platform::Routine ReconnectionRoutine(Connector& c) {
  while (c.autoReconnect) {
    co_await platform::WaitForSeconds{kReconnectInterval};
    c.Reconnection();
  }
}

}  // namespace

Connector* Connector::instance(platform::Context& ctx) {
  auto* slot = ctx.Find<ConnectorSlot>();
  return slot ? slot->current.Get() : nullptr;
}

Connector* Connector::instance() {
  platform::Context* ctx = platform::Context::Current();
  return ctx ? instance(*ctx) : nullptr;
}

net::Client* Connector::client() const { return context().Get<platform::Network>().client(); }

bool Connector::isInCustomGame() const {
  net::Client* c = client();
  // inCustom keeps its value after a room is left, so it counts only while the client is in a
  // room.
  return inCustom && c && c->InRoom();
}

// ---- engine hooks ------------------------------------------------------------

void Connector::Awake() { context().Get<ConnectorSlot>().current = platform::Ref<Connector>(this); }

void Connector::OnEnable() {
  if (net::Client* c = client(); c && !listening_) {
    c->AddListener(this);
    listening_ = true;
  }
  // Later enables only restore the listener; the setup below runs once per connector.
  if (firstEnableDone_) return;
  firstEnableDone_ = true;
  if (net::Client* c = client()) c->SetAutoSyncScene(true);
  loadNow = false;
  rooms.clear();
  autoReconnect = true;
  StartRoutine(ReconnectionRoutine(*this));
  // Back from a match the connection is still up, but the notification of
  // reaching the master server came while no connector listened.
  OnConnectedToMaster();
}

void Connector::OnDisable() {
  if (net::Client* c = client(); c && listening_) c->RemoveListener(this);
  listening_ = false;
}

void Connector::OnDestroy() {
  OnDisable();
  // A newer connector may already have taken the slot in Awake, and its entry must stay.
  if (auto* slot = context().Find<ConnectorSlot>(); slot && slot->current.Get() == this) slot->current = {};
}

void Connector::Update() { StartCheck(); }

// ---- connection --------------------------------------------------------------

void Connector::Reconnection() {
  net::Client* c = client();
  if (!c) return;
  // A client still connecting is left to its own handshake timeout: asking
  // again would only be refused while the first attempt runs.
  if (c->State() != net::ClientState::Disconnected) return;
  const auto& settings = context().Get<ConnectionSettings>();
  platform::log::Info("Connector: connecting to region ", settings.fixedRegion, " as ", settings.nickname);
  c->Connect(gameVersion, settings.nickname, settings.fixedRegion);
}

void Connector::ServerChange(const std::string& newServerName) { serverName = newServerName; }

void Connector::CustomServer() {
  if (serverName.empty()) return;
  context().Get<ConnectionSettings>().fixedRegion = serverName;
  // Dropping the connection is enough: the reconnection routine finds the client disconnected and
  // connects with the new region, as long as autoReconnect is set.
  if (net::Client* c = client()) c->Disconnect();
}

void Connector::OnConnectedToMaster() {
  if (net::Client* c = client(); c && c->IsConnectedAndReady() && !c->InRoom() && !c->InLobby()) c->JoinLobby();
}

void Connector::OnDisconnected(net::DisconnectCause, const std::string&) {
  isLoadingGameScene = false;
  CancelBotCreation();
}

// ---- lobby and matchmaking ---------------------------------------------------

void Connector::OnRoomListUpdate(const std::vector<net::RoomInfo>& update) {
  rooms.clear();
  for (const net::RoomInfo& room : update) {
    const bool* matchmaking = net::Get<bool>(room.listed, RoomKeys::isInMatchmaking);
    // Rooms without the key are skipped along with matchmaking ones, so the list holds custom
    // rooms; the event below still reports the unfiltered count.
    if (matchmaking && !*matchmaking) rooms.push_back(room);
  }
  onRoomListChange.Raise(static_cast<int>(update.size()));
}

// Joining a waiting public room or else creating one is one step on the
// service, so two players pressing find match at once share a room.
void Connector::FindMatch() {
  if (net::Client* c = client())
    c->JoinRandomOrCreateRoom({{RoomKeys::isInMatchmaking, true}}, 0, "", PublicRoomOptions());
}

void Connector::OnJoinRandomFailed(net::ErrorCode, const std::string& message) {
  platform::log::Info("<color=red>", message, "</color>");
  net::Client* c = client();
  if (!c || !c->IsConnectedAndReady()) return;
  c->CreateRoom("", PublicRoomOptions());
}

net::RoomOptions MatchRoomOptions(int maxPlayers, net::Properties initial) {
  net::RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.visible = true;
  o.cleanupOnLeave = true;
  o.initial = std::move(initial);
  o.listed = {RoomKeys::map, RoomKeys::isInMatchmaking};
  o.masterOnly = RoomKeys::MasterOnlyKeys();
  return o;
}

net::RoomOptions Connector::PublicRoomOptions() {
  const int map = context().random().RangeInclusive(0, static_cast<int>(maps.size()) - 1);
  return MatchRoomOptions(
      requiredPlayers,
      {{RoomKeys::started, false}, {RoomKeys::map, std::int32_t{map}}, {RoomKeys::isInMatchmaking, true}});
}

void Connector::OnCreateRoomFailed(net::ErrorCode code, const std::string& message) {
  platform::log::Warn("Connector: room creation refused: ", message);
  // A find match the service never answered is told to the player on the menu.
  if (code == net::ErrorCode::Timeout) DataCarrier::Of(context()).message = message;
  tryingToJoinCustom = false;
  onCreateRoomFailed.Raise();
}

void Connector::OnJoinRoomFailed(net::ErrorCode, const std::string& message) {
  DataCarrier::Of(context()).message = message;
  // A failed join outside the custom path falls back to a random room, and if that fails too,
  // OnJoinRandomFailed creates one.
  if (!tryingToJoinCustom)
    if (net::Client* c = client()) c->JoinRandomRoom();
}

void Connector::CancelMatchmaking() {
  if (net::Client* c = client(); c && c->InRoom()) c->LeaveRoom();
  curBots.clear();
  CancelBotCreation();
}

void Connector::CancelBotCreation() {
  CancelInvoke(kStartCreatingBots);
  CancelInvoke(kCreateABot);
}

// ---- in a room ---------------------------------------------------------------

void Connector::OnJoinedRoom() {
  net::Client* c = client();
  if (!c || !c->InRoom()) return;
  tryingToJoinCustom = false;
  // Rooms of this game always carry the key; a room without it counts as a
  // public one, as the matchmaking filter would.
  inCustom = !net::GetOr<bool>(c->RoomProperties(), RoomKeys::isInMatchmaking, true);
  // The service's referee is no player: it publishes no selections.
  if (c->LocalPlayer()) PublishSelections();
  UpdatePlayerCount();
  if (c->IsMasterClient() && createBots && !inCustom) {
    curBots.clear();
    Invoke(kStartCreatingBots, startCreatingBotsAfter, [this] { StartCreatingBots(); });
  }
  onJoinRoom.Raise();
}

void Connector::PublishSelections() {
  net::Client* c = client();
  c->SetLocalPlayerProperties({{PlayerKeys::score, std::int32_t{-1}}});
  const DataCarrier& d = DataCarrier::Of(context());
  c->SetLocalPlayerProperties({
      {PlayerKeys::kills, std::int32_t{0}},
      {PlayerKeys::deaths, std::int32_t{0}},
      {PlayerKeys::otherScore, std::int32_t{0}},
      {PlayerKeys::character, std::int32_t{d.chosenCharacter}},
      {PlayerKeys::cosmetics, PublishedCosmetics(d)},
      {PlayerKeys::cosmeticsColor, PublishedColours(d)},
      {PlayerKeys::chosenWeapon, std::int32_t{ChosenWeapon()}},
      {PlayerKeys::record, RecordToPublish(ReadPlayerRecord(context().Get<platform::PrefStore>()))},
  });
}

void Connector::UpdatePlayerCount() {
  net::Client* c = client();
  if (!c || !c->InRoom()) {
    totalPlayerCount = 0;
    return;
  }
  int count = static_cast<int>(c->CurrentRoom()->PlayerCount());
  if (net::Has(c->RoomProperties(), RoomKeys::botNames)) {
    // The master keeps its own list, while other clients reread theirs from the room; two people
    // and three bots make a count of five.
    if (!c->IsMasterClient()) curBots = GetBotList();
    count += static_cast<int>(curBots.size());
  }
  totalPlayerCount = count;
}

void Connector::OnPlayerEntered(const net::Player& player) {
  UpdatePlayerCount();
  onPlayerJoin.Raise(player);
}

void Connector::OnPlayerLeft(const net::Player& player) {
  UpdatePlayerCount();
  // Either this client is master already and takes over now, or the departed player is still
  // recorded as master and the decision waits for OnMasterClientSwitched.
  net::Client* c = client();
  if (c && c->IsMasterClient()) {
    TakeOverBotCreation();
  } else if (c && c->InRoom() && c->CurrentRoom()->master == player.number) {
    // The service names the next master client right after the departure.
    takeOverWhenMaster_ = true;
  }
  onPlayerLeave.Raise(player);
}

void Connector::OnMasterClientSwitched(const net::Player&) {
  net::Client* c = client();
  if (takeOverWhenMaster_ && c && c->IsMasterClient()) TakeOverBotCreation();
  // The flag falls even when another client became master, so an old departure can't trigger a
  // later takeover.
  takeOverWhenMaster_ = false;
}

void Connector::TakeOverBotCreation() {
  if (!createBots || inCustom) return;
  curBots = GetBotList();
  const float delay =
      curBots.empty() ? startCreatingBotsAfter : context().random().Range(minBotCreationTime, maxBotCreationTime);
  Invoke(kStartCreatingBots, delay, [this] { StartCreatingBots(); });
}

void Connector::OnRoomPropertiesChanged(const net::Properties&) { UpdatePlayerCount(); }

void Connector::OnLeftRoom(net::LeaveReason reason) {
  if (reason == net::LeaveReason::Kicked) {
    net::Client* c = client();
    DataCarrier::Of(context()).message = c && !c->LeaveMessage().empty() ? c->LeaveMessage() : kKickedMessage;
  }
  tryingToJoinCustom = false;
  isLoadingGameScene = false;
  // A start pressed in the room just left does not carry over to the next one.
  startCustomGameNow = false;
  useWeaponOnLoad = false;
  totalPlayerCount = 0;
  // Bots waiting to be added belong to the room just left, not to the next.
  CancelBotCreation();
  onLeaveRoom.Raise();
}

void Connector::StartCheck() {
  net::Client* c = client();
  if (!c || !c->InRoom() || isLoadingGameScene) return;
  // With maxPlayers at 4, two people and two bots are enough; a custom room also waits for
  // startCustomGameNow.
  if (totalPlayerCount >= c->CurrentRoom()->maxPlayers && (!inCustom || startCustomGameNow)) loadNow = true;
  if (loadNow && c->IsMasterClient()) {
    // The room is closed before the level loads so that nobody joins while the scene changes.
    c->SetRoomOpen(false);
    if (!context().Get<platform::Network>().LoadLevel(gameSceneName))
      platform::log::Error("Connector: cannot load the game scene \"", gameSceneName, "\" for the room");
    loadNow = false;
    isLoadingGameScene = true;
  }
}

}  // namespace Morvet
