#pragma once
// Who runs a room: the service's referee (a participant of the service's
// own, no player of the room) or, without one, the room's first player.
#include "net/Client.h"

namespace Morvet {

// The room's master client is the service's referee.
inline bool RefereedRoom(const net::Client& c) { return c.InRoom() && c.MasterNumber() != 0 && !c.MasterClient(); }
// This client is the service's referee: the master client, with no player of its own.
inline bool IsRefereeClient(const net::Client& c) { return c.IsMasterClient() && !c.LocalPlayer(); }

}  // namespace Morvet
