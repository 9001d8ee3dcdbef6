#include "sim/match/GameManager.h"

#include <algorithm>
#include <cmath>

#include "localization/Locale.h"
#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "persistence/GameData.h"
#include "persistence/PlayerRecord.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "sim/bots/BotSpawner.h"
#include "sim/character/PlayerController.h"
#include "sim/data/Helper.h"
#include "sim/items/ItemSpawner.h"
#include "sim/match/ClaimJudge.h"
#include "sim/match/RemoteCalls.h"
#include "sim/online/MatchReconnect.h"
#include "sim/room/ParticipantIds.h"
#include "sim/room/ParticipantLooks.h"
#include "sim/room/PlayerSorter.h"
#include "sim/room/RoomKeys.h"
#include "sim/room/RoomRoles.h"
#include "sim/room/ShownNames.h"

namespace Morvet {

using platform::GameObject;

namespace {

// The per-client "static instance" of the match manager.
struct GameManagerSlot {
  platform::Ref<GameManager> current;
};

// Names the repeating poll: FirstEnable starts it and Update cancels it by this same key.
constexpr const char* kReadyCheck = "CheckIfAllPlayersReady";

}  // namespace

// Null when the context has no slot yet, or when the slot was emptied by OnDestroy.
GameManager* GameManager::instance(platform::Context& ctx) {
  auto* slot = ctx.Find<GameManagerSlot>();
  return slot ? slot->current.Get() : nullptr;
}

GameManager* GameManager::instance() {
  platform::Context* ctx = platform::Context::Current();
  return ctx ? instance(*ctx) : nullptr;
}

net::Client* GameManager::client() const { return network().client(); }
platform::Network& GameManager::network() const { return context().Get<platform::Network>(); }
double GameManager::NetworkTime() const { return network().time(); }
bool GameManager::IsMasterClient() const { return network().IsMasterClient(); }
// Gives 0 outside a room, so the "at least 2" test in CheckPlayersLeft fails there.
int GameManager::RoomMaxPlayers() const {
  net::Client* c = client();
  return c && c->CurrentRoom() ? c->CurrentRoom()->maxPlayers : 0;
}

// gameStartsIn is a moment on the network clock, not a duration: with 503 published and the clock
// at 501 this gives 2. It turns negative once the moment has passed.
float GameManager::countdown() const { return static_cast<float>(gameStartsIn - NetworkTime()); }

// FirstEnable leaves one map of the list active, so the first active one is the map in play. Null
// before that choice if none is active, or when the list holds no live map.
GameMap* GameManager::getActiveMap() const {
  for (auto& m : maps)
    if (GameMap* map = m.Get(); map && map->gameObject().activeInHierarchy()) return map;
  return nullptr;
}

// ---- creation --------------------------------------------------------------

void GameManager::Awake() {
  context().Get<GameManagerSlot>().current = this;
  // The bot list must start empty: GenerateBotPlayerInstances builds records only for an empty
  // list and otherwise just refreshes stats.
  bots.clear();
  players.clear();
  // Must come before GeneratePlayerInstances, which creates records from the numbers gathered
  // here.
  TakeParticipantList();
  net::Client* c = client();
  // Named, so that the reference below has an object to refer to when there is no room.
  const net::Properties empty;
  const net::Properties& room = c && c->InRoom() ? c->RoomProperties() : empty;
  // The bot flag and names have to be in place before the people's records are made, because
  // HumanId and ShownNamesInRoom both take the bots into account.
  hasBots_ = net::Has(room, RoomKeys::botNames);
  if (hasBots_) {
    CopyBotArrays(room);
    bots = GenerateBotPlayerInstances();
  }
  players = GeneratePlayerInstances(true);
}

// Listens before FirstEnable runs, so this object is already registered when Ready publishes and
// spawns. The listening_ flag keeps a repeated enable from registering twice, and firstEnableDone_
// keeps the match setup from running again after a disable.
void GameManager::OnEnable() {
  if (net::Client* c = client(); c && !listening_) {
    c->AddListener(this);
    listening_ = true;
  }
  if (!firstEnableDone_) {
    firstEnableDone_ = true;
    FirstEnable();
  }
}

void GameManager::OnDisable() {
  if (net::Client* c = client(); c && listening_) c->RemoveListener(this);
  listening_ = false;
}

// Empties the slot only if it still holds this manager. Another manager's Awake may have replaced
// the entry already, and that one must stay reachable.
void GameManager::OnDestroy() {
  auto* slot = context().Find<GameManagerSlot>();
  if (slot && slot->current.Get() == this) slot->current.Reset();
}

void GameManager::FirstEnable() {
  isDraw = false;
  if (touchDevice) {
    useMobileControls = true;
    onControlsChanged.Raise(true);
  }
  net::Client* c = client();
  chosenMap = c && c->InRoom() ? ReadInt(c->RoomProperties(), RoomKeys::map) : 0;
  if (chosenMap < 0 || chosenMap >= static_cast<int>(maps.size()) || !maps[chosenMap]) {
    Helper::LogError(*this, "the room's map " + std::to_string(chosenMap) + " is not one of the " +
                                std::to_string(maps.size()) + " maps of this scene; using map 0");
    chosenMap = 0;
  }
  for (std::size_t i = 0; i < maps.size(); ++i)
    if (GameMap* map = maps[i].Get()) map->gameObject().SetActive(static_cast<int>(i) == chosenMap);
  // The dead zone's height comes with the map: the top of its dead-zone area.
  if (GameMap* map = maps.empty() ? nullptr : maps[chosenMap].Get(); map && map->deadZone.max.y > map->deadZone.min.y)
    deadZoneOffset = map->deadZone.max.y;
  // A client that joins a match under way takes the timeline as published:
  // the start, the countdown, the clock and the rankings.
  if (c && c->InRoom()) {
    net::Properties timeline;
    for (const char* key :
         {RoomKeys::started, RoomKeys::gameStartsIn, RoomKeys::gameStartTime, RoomKeys::rankings, RoomKeys::draw})
      if (auto it = c->RoomProperties().find(key); it != c->RoomProperties().end()) timeline.insert(*it);
    if (!timeline.empty()) OnRoomPropertiesChanged(timeline);
    // Master client already on arrival (its predecessor left while this
    // client was loading): it takes the bots' respawns over.
    if (gameStarted) EnsureBotSpawners();
  }
  readyDeadline_ = NetworkTime() + readyTimeout;
  Ready();
  InvokeRepeating(kReadyCheck, 1.0f, 0.5f, [this] { CheckIfAllPlayersReady(); });
}

void GameManager::Ready() {
  net::Client* c = client();
  if (!c || !c->InRoom()) {
    Helper::LogError(*this, "the match scene runs outside a room");
    return;
  }
  // The service's referee is no player: it has no character of its own.
  if (c->LocalPlayer()) {
    c->SetLocalPlayerProperties({{PlayerKeys::score, std::int32_t{0}}});
    Spawn();
  }
  if (IsMasterClient() && hasBots_) {
    const int maxPlayers = RoomMaxPlayers();
    for (std::size_t i = 0; i < bots.size(); ++i) SpawnBot(BotParticipantId(static_cast<int>(i), maxPlayers));
    if (GameData* data = GameData::Ins(context())) {
      data->AddCoins(100);
      data->SaveData();
    }
  }
}

// ---- timeline --------------------------------------------------------------

void GameManager::CheckIfAllPlayersReady() {
  if (isGameOver || startingCountdownStarted_) return;
  net::Client* c = client();
  if (!c || !c->InRoom()) return;
  std::string waiting;
  for (const net::Player* p : c->Players())
    if (ReadInt(p->props, PlayerKeys::score, false) == -1) waiting += (waiting.empty() ? "" : ", ") + p->nickname;
  // Whoever has not loaded the match by the deadline joins it late instead
  // of holding everyone's start.
  if (!waiting.empty() && NetworkTime() < readyDeadline_) return;
  if (!IsMasterClient()) return;
  if (!waiting.empty()) platform::log::Info("starting without ", waiting, ": not ready after ", readyTimeout, " s");
  StartGamePrepare();
}

// Publishes an absolute time, so all clients count down to the same moment however late the
// property reaches them: at network time 500 with 3 seconds of preparation, 503.
void GameManager::StartGamePrepare() {
  if (net::Client* c = client())
    c->SetRoomProperties({{RoomKeys::gameStartsIn, NetworkTime() + static_cast<double>(preparationTime)}});
}

void GameManager::StartGameTimer() {
  if (net::Client* c = client()) c->SetRoomProperties({{RoomKeys::gameStartTime, NetworkTime()}});
}

void GameManager::CheckTime() {
  elapsedTime = NetworkTime() - startTime;
  remainingTime = static_cast<double>(gameLength) - std::fmod(elapsedTime, static_cast<double>(gameLength));
  if (twoSecondsLeft_.Passed(startTime, remainingTime)) {
    if (GameData* data = GameData::Ins(context())) {
      data->AddCoins(100);
      data->SaveData();
    }
  }
}

void GameManager::Update() {
  if (isGameOver) return;
  if (startingCountdownStarted_ && elapsedTime >= gameStartsIn - startTime && !gameStarted && !doneGameStart_) {
    if (IsMasterClient()) {
      doneGameStart_ = true;
      client()->SetRoomProperties({{RoomKeys::started, true}});
      StartGameTimer();
    }
    CancelInvoke(kReadyCheck);
  }
  RespawnStep();
  CheckTime();
  if (IsMasterClient() && elapsedTime + 1 >= gameLength && gameStarted && !isGameOver && !rankingsPublished) {
    auto ranked = SortPlayersByScore();
    std::vector<std::string> names;
    for (auto& p : ranked) names.push_back(p->playerName);
    client()->SetRoomProperties({{RoomKeys::rankings, names}, {RoomKeys::draw, DrawFlag(ranked)}});
    client()->SetRoomVisible(false);
    rankingsPublished = true;
  }
  if (!playerRankings.empty()) {
    isGameOver = true;
    events.gameOver.Raise();
    PayKillReward();
  }
}

void GameManager::PayKillReward() {
  if (killReward_.paid) return;
  platform::PrefStore& store = context().Get<platform::PrefStore>();
  killReward_ = Morvet::PayKillReward(store, PublishedOwnKills(client()), coinsPerKill);
  AddMatchToRecord(store, killReward_.kills);  // the bots of later matches measure themselves by it
  events.coinsEarned.Raise(killReward_);
}

// Expects the list sorted best first, so comparing the top two is enough: 7, 7, 3 is a draw, 7, 3,
// 3 is not. Fewer than two participants cannot draw.
bool GameManager::DrawFlag(const std::vector<PlayerInstancePtr>& ranked) const {
  // A draw: the best score is shared by two or more participants.
  return ranked.size() >= 2 && ranked[0]->Score() == ranked[1]->Score();
}

// Bots count as participants here, so one person with a bot left plays on. Rooms made for a single
// player are exempt. A start time of 0 makes elapsedTime equal to the network time itself, which
// the end test in Update then compares with the match length.
void GameManager::CheckPlayersLeft() {
  if (GetPlayerList().size() <= 1 && RoomMaxPlayers() >= 2) {
    platform::log::Info("GAME OVER!");
    if (net::Client* c = client()) c->SetRoomProperties({{RoomKeys::gameStartTime, 0.0}});
  }
}

void GameManager::ChangeControlls() {
  useMobileControls = !useMobileControls;
  onControlsChanged.Raise(useMobileControls);
}

// In a room, the menu is loaded by OnLeftRoom when the client reports the departure. Outside a
// room there is nothing to leave, so the handler is called directly.
void GameManager::QuitMatch() {
  if (net::Client* c = client(); c && c->InRoom()) {
    c->LeaveRoom();
  } else {
    OnLeftRoom(net::LeaveReason::Requested);
  }
}

// ---- room service ----------------------------------------------------------

void GameManager::OnRoomPropertiesChanged(const net::Properties& changed) {
  net::Client* c = client();
  if (!c) return;
  const net::Properties& room = c->RoomProperties();
  if (net::Has(changed, RoomKeys::started)) gameStarted = ReadBool(room, RoomKeys::started);
  if (net::Has(changed, RoomKeys::gameStartsIn)) {
    startingCountdownStarted_ = true;
    gameStartsIn = ReadDouble(changed, RoomKeys::gameStartsIn);
  }
  if (net::Has(changed, RoomKeys::gameStartTime)) {
    startTime = ReadDouble(changed, RoomKeys::gameStartTime);
    CheckTime();
  }
  if (net::Has(changed, RoomKeys::rankings)) {
    playerRankings = ReadStrings(changed, RoomKeys::rankings);
    isDraw = ReadBool(changed, RoomKeys::draw);
  }
  // The master client's published spawn times: a client that becomes master
  // client goes on from them.
  if (ItemSpawner* spawner = itemSpawner.Get(); spawner && !IsMasterClient()) spawner->OnRoomPropertiesChanged(changed);
  if (net::Has(changed, RoomKeys::botNames)) {
    bNames_ = ReadStrings(room, RoomKeys::botNames);
    bots = GenerateBotPlayerInstances();
  }
  // The master client writes the bot stats from its records: it keeps them
  // rather than take back an echo that a later write may have overtaken.
  if (net::Has(changed, RoomKeys::botScores) && !IsMasterClient()) {
    bScores_ = ReadVec3s(room, RoomKeys::botScores);
    bots = GenerateBotPlayerInstances();
  }
  // Published bot stats reach the boards as a person's stats do.
  if (net::Has(changed, RoomKeys::botScores)) events.boardsChanged.Raise();
  if (net::Has(changed, RoomKeys::botCharacters)) {
    bChars_ = ReadInts(room, RoomKeys::botCharacters);
    bots = GenerateBotPlayerInstances();
  }
}

void GameManager::OnPlayerPropertiesChanged(const net::Player& player, const net::Properties& changed) {
  KeepPublishedStats(player, changed);
  SetPlayerInstance(player);
  events.boardsChanged.Raise();
}

// The clock start is published only if the room has none, so a match under way keeps its time.
// EnsureBotSpawners returns at once on a client that is not the master client.
void GameManager::OnMasterClientSwitched(const net::Player&) {
  net::Client* c = client();
  if (c && !net::Has(c->RoomProperties(), RoomKeys::gameStartTime)) StartGameTimer();
  EnsureBotSpawners();
}

void GameManager::EnsureBotSpawners() {
  // The master client brings back every bot: one that is dead here and has
  // no spawner yet (this client joined during the match) gets one now.
  if (!IsMasterClient() || !hasBots_) return;
  for (auto& b : bots) {
    // Stays null if no living character of this bot is known here.
    PlayerController* alive = nullptr;
    for (auto& ref : playerControllers)
      if (PlayerController* pc = ref.Get(); pc && pc->isBot() && pc->playerID() == b->playerID && !pc->isDead)
        alive = pc;
    BotSpawner::Ensure(context(), b->playerID, alive);
  }
}

// The number list is refreshed first, since the newcomer's record is created from it. Records of
// those already present are kept.
void GameManager::OnPlayerEntered(const net::Player&) {
  TakeParticipantList();
  players = GeneratePlayerInstances(false);
  // The newcomer's copies of our characters start at full health without a
  // shield: a hit the character survives here would kill the copy there.
  for (auto& ref : playerControllers)
    if (PlayerController* pc = ref.Get()) pc->OwnerShareHealth();
}

void GameManager::OnPlayerLeft(const net::Player& player) {
  std::string shown = player.nickname;
  for (auto& record : players)
    if (record->peerPlayer == player.number) shown = record->playerName;
  TakeParticipantList();
  players = GeneratePlayerInstances(false);
  events.message.Raise(MatchMessage{shown + " left the match", MessageType::PlayerLeft});
  if (hasBots_) bots = GenerateBotPlayerInstances();
  events.boardsChanged.Raise();
  CheckPlayersLeft();
}

void GameManager::OnLeftRoom(net::LeaveReason) {
  DataCarrier& carrier = DataCarrier::Of(context());
  // A normal departure clears the message, while OnDisconnected sets one; both do so before
  // loading the menu scene.
  carrier.message = "";
  carrier.LoadScene("MainMenu");
}

void GameManager::OnDisconnected(net::DisconnectCause, const std::string&) {
  // The match's reconnection decides: back into the match, or the menu.
  if (MatchReconnect::instance(context())) return;
  DataCarrier& carrier = DataCarrier::Of(context());
  carrier.message = Localization::Locale::Of(context()).Lookup("main_warning");
  carrier.LoadScene("MainMenu");
}

// ---- roster ----------------------------------------------------------------

bool GameManager::IsBotId(int id) const {
  return IsBotParticipantId(id, RoomMaxPlayers(), hasBots_ ? static_cast<int>(bNames_.size()) : 0);
}

// The bot count passed on is 0 unless hasBots_ is set, so the flag and the names must be settled
// before ids are handed out.
int GameManager::HumanId(int number) const {
  return HumanParticipantId(number, RoomMaxPlayers(), hasBots_ ? static_cast<int>(bNames_.size()) : 0);
}

// Outside a room the list ends up empty, not stale.
void GameManager::TakeParticipantList() {
  peerPlayersAll_.clear();
  if (net::Client* c = client(); c && c->InRoom())
    for (const net::Player* p : c->Players()) peerPlayersAll_.push_back(p->number);
}

// Entry i of each array belongs to bot i. In the scores, x is kills, y is deaths and z is the
// other score.
void GameManager::CopyBotArrays(const net::Properties& room) {
  bNames_ = ReadStrings(room, RoomKeys::botNames);
  bScores_ = ReadVec3s(room, RoomKeys::botScores);
  bChars_ = ReadInts(room, RoomKeys::botCharacters);
  bHats_ = ReadInts(room, RoomKeys::botHats);
  bWeapons_ = ReadInts(room, RoomKeys::botWeapons);
}

// The pointer belongs to the roster: it may dangle once a rebuild drops the record, so don't store
// it without shared ownership. Null for an unknown id.
PlayerInstance* GameManager::GetPlayerInstance(int playerID) const {
  // Bot ids and people's ids never overlap: the id says which list to search.
  if (IsBotId(playerID)) {
    if (hasBots_)
      for (auto& b : bots)
        if (b->playerID == playerID) return b.get();
    return nullptr;
  }
  for (auto& p : players)
    if (p->playerID == playerID) return p.get();
  return nullptr;
}

// People are searched before bots, and the first match wins. Use the id overload where identity
// matters.
PlayerInstance* GameManager::GetPlayerInstance(const std::string& playerName) const {
  for (auto& p : players)
    if (p->playerName == playerName) return p.get();
  if (hasBots_)
    for (auto& b : bots)
      if (b->playerName == playerName) return b.get();
  return nullptr;
}

// Copies the list but shares the records, so a stat changed through the result changes the roster
// too.
std::vector<PlayerInstancePtr> GameManager::GetPlayerList() const {
  if (!hasBots_) return players;
  std::vector<PlayerInstancePtr> all = players;
  all.insert(all.end(), bots.begin(), bots.end());
  return all;
}

std::vector<PlayerInstancePtr> GameManager::SortPlayersByScore() {
  // Introspective sort, not stable: equal scores keep no defined order.
  if (!hasBots_) {
    std::sort(players.begin(), players.end(), PlayerSorter{});
    return players;
  }
  // Sorts a merged copy and leaves the bots list alone: its order is what pairs bots[i] with
  // bScores_[i].
  auto all = GetPlayerList();
  std::sort(all.begin(), all.end(), PlayerSorter{});
  return all;
}

void GameManager::AddScore(PlayerInstance& player, bool kill, bool death, int others) {
  player.AddStats(kill ? 1 : 0, death ? 1 : 0, others, true);
}

// Rebuilds the whole array in list order and publishes it in one piece. A bot with 3 kills, 1
// death and an other score of -1 becomes (3, 1, -1).
void GameManager::UpdateBotStats() {
  bScores_.clear();
  for (auto& b : bots)
    bScores_.push_back(
        net::Vec3{static_cast<float>(b->kills), static_cast<float>(b->deaths), static_cast<float>(b->otherScore)});
  if (net::Client* c = client()) c->SetRoomProperties({{RoomKeys::botScores, bScores_}});
}

std::function<void(const PlayerInstance&)> GameManager::StatsPublisher() {
  return [self = platform::Ref<GameManager>(this)](const PlayerInstance& record) {
    GameManager* gm = self.Get();
    if (!gm || !gm->IsMasterClient()) return;
    if (record.isBot) {
      gm->UpdateBotStats();
    } else {
      gm->UploadHumanStats(record);
    }
  };
}

void GameManager::KeepPublishedStats(const net::Player& player, const net::Properties& changed) {
  net::Client* c = client();
  if (!c || !IsRefereeClient(*c)) return;
  if (!net::Has(changed, PlayerKeys::kills) && !net::Has(changed, PlayerKeys::deaths) &&
      !net::Has(changed, PlayerKeys::otherScore))
    return;
  const PlayerInstance* record = nullptr;
  for (auto& p : players)
    if (p->peerPlayer == player.number) record = p.get();
  if (!record) return;
  const Stats shown{ReadInt(player.props, PlayerKeys::kills, false), ReadInt(player.props, PlayerKeys::deaths, false),
                    ReadInt(player.props, PlayerKeys::otherScore, false)};
  if (shown == Stats{record->kills, record->deaths, record->otherScore}) return;
  // Not what the referee's records say: a value it never published is the
  // participant's own forgery, and every board gets the records back.
  if (!publishedStats_[player.number].count(shown))
    context().Get<ClaimLedger>().Refused(player.number, "stats", "its kills, deaths and score are the referee's");
  UploadHumanStats(*record);
}

void GameManager::UploadHumanStats(const PlayerInstance& record) {
  // All three stats are published, zeros included, so a stat that returns to
  // 0 shows 0 on every board.
  publishedStats_[record.peerPlayer].insert(Stats{record.kills, record.deaths, record.otherScore});
  if (net::Client* c = client())
    c->SetPlayerProperties(record.peerPlayer, {{PlayerKeys::kills, std::int32_t{record.kills}},
                                               {PlayerKeys::deaths, std::int32_t{record.deaths}},
                                               {PlayerKeys::otherScore, std::int32_t{record.otherScore}}});
}

void GameManager::SetPlayerInstance(const net::Player& forPlayer) {
  // The master client's records are the source of the published stats (see
  // the bot stats above).
  if (IsMasterClient()) return;
  // By participant number: a nickname may be shared, also with a bot.
  PlayerInstance* record = nullptr;
  for (auto& p : players)
    if (p->peerPlayer == forPlayer.number) record = p.get();
  if (!record) return;
  record->SetStats(ReadInt(forPlayer.props, PlayerKeys::kills), ReadInt(forPlayer.props, PlayerKeys::deaths),
                   ReadInt(forPlayer.props, PlayerKeys::otherScore), false);
}

std::map<int, std::string> GameManager::ShownNamesInRoom() const {
  // Taken from the client's player list, not from the records, whose names GeneratePlayerInstances
  // is about to replace using this result.
  std::vector<NamedParticipant> people;
  if (net::Client* c = client(); c && c->InRoom())
    for (const net::Player* p : c->Players()) people.push_back({p->number, p->nickname});
  return ShownNames(std::move(people), hasBots_ ? bNames_ : std::vector<std::string>{});
}

std::vector<PlayerInstancePtr> GameManager::GeneratePlayerInstances(bool fresh) {
  net::Client* c = client();
  if (!c || !c->InRoom()) return {};
  // A refresh keeps the very records of the participants still in the room,
  // paired by participant number (a board's sorting cannot mix them up) and
  // with their stats as they are: characters and hits hold these records,
  // and on the master client they may be ahead of the published values. A
  // leaver's record is dropped; a participant who entered during the match
  // gets a new one.
  std::vector<PlayerInstancePtr> kept;
  if (!fresh)
    for (auto& record : players)
      if (c->FindPlayer(record->peerPlayer)) kept.push_back(record);
  auto listed = [&kept](int number) {
    return std::any_of(kept.begin(), kept.end(),
                       [number](const PlayerInstancePtr& r) { return r->peerPlayer == number; });
  };
  const DataCarrier& carrier = DataCarrier::Of(context());
  // Shown names follow the room as it is now (a namesake who left frees the
  // plain name), so kept records take theirs anew.
  const std::map<int, std::string> shown = ShownNamesInRoom();
  auto nameOf = [&shown](const net::Player& p) {
    auto it = shown.find(p.number);
    return it == shown.end() ? p.nickname : it->second;
  };
  for (auto& record : kept)
    if (const net::Player* p = c->FindPlayer(record->peerPlayer)) record->playerName = nameOf(*p);
  std::vector<PlayerInstancePtr> out = kept;
  for (int number : peerPlayersAll_) {
    const net::Player* p = c->FindPlayer(number);
    if (!p || listed(number)) continue;
    const Cosmetics look = HumanLook(p->props, carrier);
    auto record = std::make_shared<PlayerInstance>(
        HumanId(p->number), nameOf(*p), p->number == c->LocalNumber(), false, ReadInt(p->props, PlayerKeys::character),
        look, ReadInt(p->props, PlayerKeys::kills), ReadInt(p->props, PlayerKeys::deaths),
        ReadInt(p->props, PlayerKeys::otherScore), p->number, ReadInt(p->props, PlayerKeys::chosenWeapon));
    record->publish = StatsPublisher();
    out.push_back(std::move(record));
  }
  return out;
}

std::vector<PlayerInstancePtr> GameManager::GenerateBotPlayerInstances() {
  if (!hasBots_) return bots;
  if (!bots.empty()) {
    for (std::size_t i = 0; i < bots.size(); ++i) {
      net::Vec3 s = i < bScores_.size() ? bScores_[i] : net::Vec3{};
      bots[i]->SetStats(RoundHalfEven(s.x), RoundHalfEven(s.y), RoundHalfEven(s.z), false);
    }
    return bots;
  }
  const int maxPlayers = RoomMaxPlayers();
  const net::RoomState* room = client() ? client()->CurrentRoom() : nullptr;
  std::vector<PlayerInstancePtr> out;
  for (std::size_t i = 0; i < bNames_.size(); ++i) {
    auto at = [i](const std::vector<int>& v, int fallback) { return i < v.size() ? v[i] : fallback; };
    // Drawn from what the room publishes about the bot: the same on every client.
    const Cosmetics look = BotLook(room ? room->name : std::string(), static_cast<int>(i), bNames_[i], at(bHats_, -1));
    net::Vec3 s = i < bScores_.size() ? bScores_[i] : net::Vec3{};
    auto record = std::make_shared<PlayerInstance>(BotParticipantId(static_cast<int>(i), maxPlayers), bNames_[i], false,
                                                   true, at(bChars_, 0), look, RoundHalfEven(s.x), RoundHalfEven(s.y),
                                                   RoundHalfEven(s.z), 0, at(bWeapons_, 0));
    record->publish = StatsPublisher();
    out.push_back(std::move(record));
  }
  return out;
}

PlayerController* GameManager::GetPlayerControllerOfPlayer(const std::string& name) const {
  for (auto& ref : playerControllers)
    if (PlayerController* pc = ref.Get(); pc && pc->playerInstance && pc->playerInstance->playerName == name) return pc;
  return nullptr;
}

PlayerController* GameManager::GetPlayerControllerOfPlayer(const PlayerInstance* player) const {
  // By participant id: a roster rebuilt after someone left holds new records,
  // while the characters keep the ones they started with.
  if (!player) return nullptr;
  for (auto& ref : playerControllers)
    if (PlayerController* pc = ref.Get(); pc && pc->playerInstance && pc->playerInstance->playerID == player->playerID)
      return pc;
  return nullptr;
}

// ---- spawning and death ----------------------------------------------------

platform::Vec3 GameManager::RandomSpawnPosition(bool& ok) {
  // Stays false on failure, which lets the caller tell a missing spawn point from a real position
  // at the origin.
  ok = false;
  GameMap* map = chosenMap >= 0 && chosenMap < static_cast<int>(maps.size()) ? maps[chosenMap].Get() : nullptr;
  if (!map || map->playerSpawnPoints.empty()) {
    Helper::LogError(*this, "the map in play has no player spawn point; nobody can spawn");
    return {};
  }
  // The upper limit is excluded: 4 points give 0 to 3. The check for an empty list above is needed
  // for a valid range.
  int index = context().random().RangeExclusive(0, static_cast<int>(map->playerSpawnPoints.size()));
  ok = true;
  return map->PlayerSpawnPosition(index);
}

// Serves both the first spawn from Ready and each respawn. Without a spawn point it returns before
// touching ourPlayer.
void GameManager::Spawn() {
  bool ok = false;
  platform::Vec3 at = RandomSpawnPosition(ok);
  if (!ok) return;
  const DataCarrier& d = DataCarrier::Of(context());
  // The owner's full look: read by nobody, kept for the wire contract.
  net::Values data{std::int32_t{0},
                   std::int32_t{d.chosenHat},
                   std::int32_t{d.chosenBody},
                   std::int32_t{d.chosenEye},
                   std::int32_t{d.chosenCosmetics},
                   std::int32_t{d.chosenGlasses},
                   std::int32_t{d.chosenMasks},
                   std::int32_t{d.chosenHairs},
                   std::int32_t{d.chosenMouths},
                   std::int32_t{d.chosenPupil}};
  GameObject* character = network().Instantiate(playerPrefab, at, 0, 0, data);
  ourPlayer = character ? character->GetComponent<PlayerController>() : nullptr;
}

// Takes the bot's participant id and passes it as the only instantiation value, where a person's
// character carries ten.
void GameManager::SpawnBot(int bot) {
  if (!IsMasterClient()) return;
  bool ok = false;
  platform::Vec3 at = RandomSpawnPosition(ok);
  if (!ok) return;
  network().InstantiateRoomObject(playerPrefab, at, 0, 0, {std::int32_t{bot}});
}

void GameManager::SomeoneDied(int dying, int killer) {
  PlayerInstance* dyingRecord = GetPlayerInstance(dying);
  PlayerInstance* killerRecord = GetPlayerInstance(killer);
  if (IsMasterClient() && !ScoringClosed()) {
    if (killer != dying && killerRecord) killerRecord->AddStats(1, 0, 0, true);
    if (dyingRecord) dyingRecord->AddStats(0, 1, killer == dying ? -1 : 0, true);
  }
  events.kill.Raise(MatchKill{dyingRecord, killerRecord});
}

void GameManager::RespawnStep() {
  if (!dead) return;
  const double now = NetworkTime();
  // Holds the moment of respawn, not of death, and 0 means not set yet: a death noticed at 200
  // with a respawnTime of 5 gives 205.
  if (deathTime_ == 0) deathTime_ = now + respawnTime;
  curRespawnTime = static_cast<float>(deathTime_ - now);
  if (curRespawnTime <= 0) {
    dead = false;
    // Back to 0 so that the next death sets a new deadline.
    deathTime_ = 0;
    Spawn();
  }
}

// Does nothing without a living character; otherwise the call goes to all clients through the
// character's own network view.
void GameManager::DoEmote(int id) {
  PlayerController* pc = ourPlayer.Get();
  if (!pc || pc->isDead) return;
  if (auto* view = pc->GetComponent<platform::NetworkView>()) calls::Emote.Send(*view, net::Target::All, id);
}

}  // namespace Morvet
