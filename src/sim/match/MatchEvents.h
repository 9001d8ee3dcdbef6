#pragma once
// What the match manager tells whoever presents the match (the HUD): the
// boards' stats changed, a kill-feed line, a message, the local player's
// character was hurt or chained a multikill, a character wants its floating
// bar, the match is over, the coins paid at the end. A match with no listener (headless bots, a server, tests) runs
// the same.
#include <string>

#include "platform/core/Event.h"

namespace Morvet {

class PlayerController;
class PlayerInstance;
struct KillReward;

enum class MessageType { Info, PlayerJoined, PlayerLeft, Warning };

// A kill-feed line; killer == dying for a suicide. Either may be null when
// the participant has no record here.
struct MatchKill {
  PlayerInstance* dying = nullptr;
  PlayerInstance* killer = nullptr;
};

struct MatchMessage {
  std::string text;
  MessageType type = MessageType::Info;
};

struct MatchEvents {
  // The roster's stats changed: the boards show them anew.
  platform::Event<> boardsChanged;
  platform::Event<const MatchKill&> kill;
  platform::Event<const MatchMessage&> message;
  // The local player's own character was hurt.
  platform::Event<> localPlayerHurt;
  // The local player's own character chained its kills to this count.
  platform::Event<int> localMultikill;
  // A character has just started and wants its floating health bar.
  platform::Event<PlayerController*> floatingBarWanted;
  // The rankings are in: the match is over.
  platform::Event<> gameOver;
  // The match has paid the local player's kill reward.
  platform::Event<const KillReward&> coinsEarned;
};

}  // namespace Morvet
