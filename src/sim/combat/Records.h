#pragma once
// Lookup of a participant's shared match record by id (people, then bots).
#include "sim/match/GameManager.h"

namespace Morvet {

inline PlayerInstancePtr RecordOf(const GameManager& gm, int playerID) {
  for (const auto* list : {&gm.players, &gm.bots})
    for (const auto& r : *list)
      if (r && r->playerID == playerID) return r;
  return nullptr;
}

}  // namespace Morvet
