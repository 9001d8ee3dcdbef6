#include "sim/match/KillReward.h"

#include "net/Client.h"
#include "persistence/Coins.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {

int PublishedOwnKills(const net::Client* client) {
  const net::Player* me = client ? client->LocalPlayer() : nullptr;
  return me ? ReadInt(me->props, PlayerKeys::kills, false) : 0;
}

KillReward PayKillReward(platform::PrefStore& store, int kills, int coinsPerKill) {
  KillReward reward{true, kills, kills * coinsPerKill};
  AddCoins(store, reward.coins);
  return reward;
}

}  // namespace Morvet
