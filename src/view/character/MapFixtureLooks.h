#pragma once
// The looks of a map's portals and jump pads: a portal is drawn as an
// entrance, or dimmed as an exit only; a jump pad has its pad picture and the
// sound source its launch plays on (the looks listener plays it).
namespace Morvet {

class GameMap;

// Call after AttachMapFixtures(map, ...).
void DressMapFixtures(GameMap& map);

}  // namespace Morvet
