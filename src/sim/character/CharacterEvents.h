#pragma once
// What happens to characters, for whoever presents it. The simulation raises
// these on the client where it happens; the view (dressing, bubbles, damage
// numbers, camera, sounds) subscribes. With no listener a match runs the same.
// A per-client service: CharacterEvents::Of(ctx).
#include "platform/core/Context.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace Morvet {

class PlayerController;

struct CharacterHurt {
  PlayerController* character = nullptr;
  int fromPlayer = 0;  // participant id of the attacker
  int damage = 0;      // before the shield took its part
  platform::Vec3 at;   // where the hit shows (the weapon handler)
};

struct CharacterEmote {
  PlayerController* character = nullptr;
  int emote = 0;  // index of the emote picture
};

struct CharacterEvents {
  // A character has started: its record is bound and its body chosen.
  platform::Event<PlayerController*> started;
  // The visible body changed to `curCharacterID` (at every restart).
  platform::Event<PlayerController*> bodyShown;
  platform::Event<const CharacterHurt&> hurt;
  platform::Event<const CharacterEmote&> emote;
  // A character threw a grenade (raised on every client that sees it).
  platform::Event<PlayerController*> grenadeThrown;
  // A character left the ground by jumping, and came back down on it.
  platform::Event<PlayerController*> jumped;
  platform::Event<PlayerController*> landed;
  // The local player's own character has started (the camera follows it).
  platform::Event<PlayerController*> localCharacterChanged;

  static CharacterEvents& Of(platform::Context& ctx) { return ctx.Get<CharacterEvents>(); }
};

}  // namespace Morvet
