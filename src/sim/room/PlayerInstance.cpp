#include "sim/room/PlayerInstance.h"

namespace Morvet {

PlayerInstance::PlayerInstance(int id, std::string name, bool mine, bool bot, int character_, Cosmetics cosmetics,
                               int thePlayer)
    : playerID(id),
      playerName(std::move(name)),
      character(character_),
      peerPlayer(thePlayer),
      cosmeticItems(cosmetics),
      isBot(bot),
      isMine(mine) {}

PlayerInstance::PlayerInstance(int id, std::string name, bool mine, bool bot, int character_, Cosmetics cosmetics,
                               int kills_, int deaths_, int otherScore_, int thePlayer, int weapon_)
    : playerID(id),
      playerName(std::move(name)),
      character(character_),
      weapon(weapon_),
      peerPlayer(thePlayer),
      cosmeticItems(cosmetics),
      isBot(bot),
      isMine(mine),
      kills(kills_),
      deaths(deaths_),
      otherScore(otherScore_) {}

void PlayerInstance::SetStats(int kills_, int deaths_, int otherScore_, bool upload) {
  kills = kills_;
  deaths = deaths_;
  otherScore = otherScore_;
  if (upload) UploadStats();
}

void PlayerInstance::AddStats(int kills_, int deaths_, int otherScore_, bool upload) {
  kills += kills_;
  deaths += deaths_;
  otherScore += otherScore_;
  if (upload) UploadStats();
}

void PlayerInstance::UploadStats() {
  if (publish) publish(*this);
}

}  // namespace Morvet
