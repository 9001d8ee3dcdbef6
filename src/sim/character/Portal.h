#pragma once
// A map portal on its trigger object. A character that walks in is moved to
// one of the exit portals; an arriving character is immune to the portal it
// arrives at until it leaves that portal's trigger area. The client that owns
// the entering character decides and announces "TriggerPortal" to all. The
// view learns of every entry and arrival from the character events, and
// draws the portal as an entrance or as an exit only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace platform {
class NetworkView;
}

namespace Morvet {

class PlayerController;

using PortalEvent = platform::Event<PlayerController*>;

class Portal : public platform::Component {
 public:
  std::vector<platform::Ref<Portal>> exit;  // empty: exit only
  platform::Vec3 exitPoint;
  std::vector<int> arriving;
  PortalEvent onPlayerEnter;
  PortalEvent onPlayerArrived;

  void TriggerPortal(int playerID);
  // `draw` picks the exit among several; every client of one announced
  // entry draws the same (from the call's server time), so all copies of
  // the character come out of the same exit. Without one it is random.
  void TriggerPortal(int playerID, std::uint64_t draw);
  void DoEnterPortal(PlayerController& player);
  void DoEnterPortal(PlayerController& player, std::uint64_t draw);
  void DoPortalArrive(PlayerController& player);

  // Takes `view` (the portal's network object) for its remote calls.
  void Link(platform::NetworkView& view);
  platform::NetworkView* view() const;

  void Awake() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;
  // Drops arrivals whose character is gone or no longer inside the trigger
  // area (an arrival placed beside the portal never "leaves" it).
  void FixedUpdate() override;

 private:
  platform::Ref<platform::NetworkView> view_;
};

}  // namespace Morvet
