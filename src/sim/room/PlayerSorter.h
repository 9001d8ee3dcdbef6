#pragma once
// Compares match records for the rankings and the boards.
#include "sim/room/PlayerInstance.h"

namespace Morvet {

// Ranking order: higher kills + otherScore first; equal scores compare equal.
struct PlayerSorter {
  // -1 when a ranks before b, +1 when after, 0 when equal.
  static int Compare(const PlayerInstance& a, const PlayerInstance& b) {
    int sa = a.Score(), sb = b.Score();
    return sa == sb ? 0 : (sa > sb ? -1 : 1);
  }
  bool operator()(const PlayerInstancePtr& a, const PlayerInstancePtr& b) const { return Compare(*a, *b) < 0; }
};

}  // namespace Morvet
