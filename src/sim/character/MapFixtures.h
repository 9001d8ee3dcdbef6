#pragma once
// Puts the portal and jump-pad components on a map's placed trigger objects
// and gives them network objects for their remote calls.
//
// The fixtures belong to the map scene, but remote calls travel on network
// objects. So the master client creates one small room object ("MapFixture")
// per fixture of the map in play, at the fixture's position, with creation
// data [kind (0 portal, 1 jump pad), map index, fixture index]; on every
// client the copy finds that fixture in the match manager's maps and lends it
// its network view. Room objects outlive a master client's departure and
// reach late joiners like any other network object.
#include "platform/core/Component.h"

namespace platform {
class World;
}

namespace Morvet {

class GameMap;

inline constexpr const char* kMapFixtureBlueprint = "MapFixture";

enum class MapFixtureKind : int { Portal = 0, JumpPad = 1 };

// Adds Portal / JumpPad components (and the portals' exits) to the trigger
// objects of `map`, which is map `mapIndex` of the scene. Their looks and
// sounds are the view's.
void AttachMapFixtures(GameMap& map, int mapIndex);

void RegisterMapFixtureBlueprint(platform::World& world);

// Creates the network objects of every fixture of `map` (master client only).
class MapFixtureSpawner : public platform::Component {
 public:
  int mapIndex = 0;
  void Start() override;
};

// The network object of one fixture: links its view to the fixture.
class MapFixtureLink : public platform::Component {
 public:
  void Awake() override;
};

}  // namespace Morvet
