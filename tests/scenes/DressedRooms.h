#pragma once
// The rooms of tests/sim with every client playing the full match scene.
#include "scenes/DressedClient.h"
#include "sim/combat/CombatRoom.h"
#include "sim/match/MatchRoom.h"

namespace test {

class DressedMatchRoom : public MatchRoom {
 public:
  explicit DressedMatchRoom(int maxPlayers, int gameLength = 20, HarnessOptions options = Fast())
      : MatchRoom(maxPlayers, gameLength, options, RegisterDressedScene) {}
};

class DressedCombatRoom : public CombatRoom {
 public:
  explicit DressedCombatRoom(int humans, int bots = 0, float invulnerability = 0, int maxPlayers = 0,
                             int leaversFirst = 0)
      : CombatRoom(humans, bots, invulnerability, maxPlayers, leaversFirst, RegisterDressedScene) {}
};

}  // namespace test
