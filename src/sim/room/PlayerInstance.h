#pragma once
// One participant's match record: identity, appearance, starting weapon and
// stats. Records belong to the match manager's roster; characters,
// projectiles and the HUD hold them while they need them.
#include <functional>
#include <memory>
#include <string>

#include "persistence/Cosmetics.h"

namespace Morvet {

class PlayerInstance {
 public:
  int playerID = 0;  // participant number; bot index + room size for a bot
  std::string playerName;
  int character = 0;
  int weapon = 0;
  int peerPlayer = 0;  // participant number of the human behind it; 0 for a bot
  Cosmetics cosmeticItems;
  bool isBot = false;
  bool isMine = false;  // the local human player
  int kills = 0;
  int deaths = 0;
  int otherScore = 0;

  PlayerInstance(int id, std::string name, bool mine, bool bot, int character_, Cosmetics cosmetics, int thePlayer);
  PlayerInstance(int id, std::string name, bool mine, bool bot, int character_, Cosmetics cosmetics, int kills_,
                 int deaths_, int otherScore_, int thePlayer, int weapon_);

  // Publishes the record's stats; set by the roster the record belongs to
  // (the match manager publishes on the master client only). Unset: a record
  // of nobody's roster, whose stats stay local.
  std::function<void(const PlayerInstance&)> publish;

  int Score() const { return kills + otherScore; }
  void SetStats(int kills_, int deaths_, int otherScore_, bool upload);
  void AddStats(int kills_, int deaths_, int otherScore_, bool upload);
  // Publishes the stats through `publish`.
  void UploadStats();
};

using PlayerInstancePtr = std::shared_ptr<PlayerInstance>;

}  // namespace Morvet
