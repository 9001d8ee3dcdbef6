// The connector's custom games: a room of one's own named after the nickname,
// joining a listed one by name, and the owner's start (bots fill the room at
// once when the room allows them).
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "sim/online/Connector.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {

void Connector::JoinCustomGame(const net::RoomInfo& room) {
  tryingToJoinCustom = true;
  if (net::Client* c = client()) c->JoinRoom(room.name);
}

void Connector::CreateCustomGame(int selectedMap, int maxPlayers, bool allowBots) {
  net::Client* c = client();
  if (!c || !c->IsConnectedAndReady() || c->InRoom()) return;
  // The same match keys as a public room: only the host (the master client)
  // writes the clock, the bots and the rankings.
  net::RoomOptions o = MatchRoomOptions(maxPlayers, {{RoomKeys::started, false},
                                                     {RoomKeys::map, std::int32_t{selectedMap}},
                                                     {RoomKeys::customAllowBots, allowBots},
                                                     {RoomKeys::isInMatchmaking, false}});
  o.emptyRoomTtl = 0;
  platform::log::Info("Connector: creating the custom game \"", c->Nickname(), "\" (map ", selectedMap, ", ",
                      maxPlayers, " places, bots ", allowBots ? "on" : "off", ")");
  c->CreateRoom(c->Nickname(), o);
}

void Connector::StartCustomGame() {
  net::Client* c = client();
  if (!inCustom || loadNow || !c || !c->InRoom()) return;
  // A refereed room: the host asks the master client (the service's referee),
  // which adds the bots and loads the game as a host that is master would.
  if (!c->IsMasterClient()) {
    c->SetLocalPlayerProperties({{PlayerKeys::startRequested, true}});
    startCustomGameNow = true;
    return;
  }
  if (net::GetOr<bool>(c->RoomProperties(), RoomKeys::customAllowBots, false)) {
    curBots.clear();
    bnp = context().random().RangeInclusive(0, 9998);
    const int missing = c->CurrentRoom()->maxPlayers - totalPlayerCount;
    for (int i = 0; i < missing; ++i) CreateABot();
  }
  startCustomGameNow = true;
}

void Connector::OnPlayerPropertiesChanged(const net::Player& player, const net::Properties& changed) {
  net::Client* c = client();
  if (!c || !c->IsMasterClient() || !inCustom || startCustomGameNow) return;
  if (!net::GetOr<bool>(changed, PlayerKeys::startRequested, false)) return;
  // Only the host starts: the room's longest-standing player.
  const std::vector<const net::Player*> players = c->Players();
  if (players.empty() || players.front()->number != player.number) return;
  StartCustomGame();
}

std::string Connector::MapName(int index) const {
  if (index < 0 || index >= static_cast<int>(maps.size())) return kUnknownMapName;
  return maps[static_cast<std::size_t>(index)];
}

// A room without a map value reads the same as one whose index lies outside the catalogue.
std::string Connector::MapNameOf(const net::Properties& props) const {
  const std::int32_t* index = net::Get<std::int32_t>(props, RoomKeys::map);
  return index ? MapName(*index) : kUnknownMapName;
}

void Connector::OnLoadScene(const std::string& scene) {
  // Loading a different scene leaves the flag raised. It is lowered before the weapon is used up,
  // so one start costs one weapon however often the game scene loads afterwards.
  if (!useWeaponOnLoad || scene != gameSceneName) return;
  useWeaponOnLoad = false;
  if (characterSelector) characterSelector->RemoveWeapon();
}

}  // namespace Morvet
