#pragma once
// The coins a match pays the local player: a fixed amount for each of its
// kills as published in the room, added to the stored balance once, when
// the match ends.
namespace platform {
class PrefStore;
}

namespace net {
class Client;
}

namespace Morvet {

struct KillReward {
  bool paid = false;
  int kills = 0;  // the published kills it pays for
  int coins = 0;  // what was added to the balance
};

// The local player's kills as published in the room (0 outside one).
int PublishedOwnKills(const net::Client* client);
// Adds `coinsPerKill` for each of `kills` to the balance in `store`.
KillReward PayKillReward(platform::PrefStore& store, int kills, int coinsPerKill);

}  // namespace Morvet
