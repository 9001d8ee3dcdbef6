#pragma once
// What happens to characters, for whoever presents it. The simulation raises
// these on the client where it happens; the view (dressing, animation, glow,
// bubbles, damage numbers, camera, sounds, the map fixtures' effects)
// subscribes. With no listener a match runs the same.
// A per-client service: CharacterEvents::Of(ctx).
#include "platform/core/Context.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace Morvet {

class JumpPad;
class PlayerController;
class Portal;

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

// How the character moves, for its animation: walking on the ground, falling,
// dead, and the pace of the walk (the share of full input; 1 otherwise).
struct CharacterMotion {
  PlayerController* character = nullptr;
  bool moving = false;
  bool falling = false;
  bool dead = false;
  float pace = 1;

  bool operator==(const CharacterMotion&) const = default;
};

// The colour a bot's body is tinted (the same on every client).
struct CharacterTint {
  PlayerController* character = nullptr;
  platform::Color color;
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
  // The character's motion changed (raised once per change).
  platform::Event<const CharacterMotion&> motion;
  // The spawn protection began, and ended (it runs out, or the character dies).
  platform::Event<PlayerController*> invulnerabilityStarted;
  platform::Event<PlayerController*> invulnerabilityEnded;
  // A bot brain took its character over and chose its body colour.
  platform::Event<const CharacterTint&> tinted;
  // A jump pad launched a character (raised on every client).
  platform::Event<JumpPad*> jumpPadLaunched;
  // A character went into a portal, and came out at a portal (whose exit
  // point is where it appears).
  platform::Event<Portal*> portalEntered;
  platform::Event<Portal*> portalArrived;
  // A character left the ground by jumping, and came back down on it.
  platform::Event<PlayerController*> jumped;
  platform::Event<PlayerController*> landed;
  // The local player's own character has started (the camera follows it).
  platform::Event<PlayerController*> localCharacterChanged;

  static CharacterEvents& Of(platform::Context& ctx) { return ctx.Get<CharacterEvents>(); }
};

}  // namespace Morvet
