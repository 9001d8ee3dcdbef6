#pragma once
// Lookup of a participant's shared match record by id (people, then bots),
// and whether a character is that participant's own.
#include "sim/character/PlayerController.h"
#include "sim/match/GameManager.h"

namespace Morvet {

inline PlayerInstancePtr RecordOf(const GameManager& gm, int playerID) {
  for (const auto* list : {&gm.players, &gm.bots})
    for (const auto& r : *list)
      if (r && r->playerID == playerID) return r;
  return nullptr;
}

inline bool SameParticipant(const PlayerController* pc, const PlayerInstance* who) {
  return pc && who && pc->playerInstance && pc->playerInstance->playerID == who->playerID;
}

}  // namespace Morvet
