#pragma once
// A map jump pad on its trigger object: a character standing in it is
// launched upward once per visit. The client that owns the character
// launches it and announces "Jumped" on the pad, which every client raises
// as the jump-pad-launched character event (the view plays the launch sound).
#include "platform/core/Component.h"

namespace platform {
class NetworkView;
}  // namespace platform

namespace Morvet {

class JumpPad : public platform::Component {
 public:
  float force = 0;

  void Jumped();

  // Takes `view` (the pad's network object) for its remote calls.
  void Link(platform::NetworkView& view);
  platform::NetworkView* view() const;

  void OnTriggerStay(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 private:
  platform::Ref<platform::NetworkView> view_;
};

}  // namespace Morvet
