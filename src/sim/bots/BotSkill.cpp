#include "sim/bots/BotSkill.h"

#include <algorithm>

#include "persistence/PlayerRecord.h"

namespace Morvet {

float BotSkill(const PlayerRecord& record) {
  const float experience = static_cast<float>(std::min(record.matches, kBotSkillMatches)) / kBotSkillMatches;
  const float rate = record.matches > 0 ? static_cast<float>(record.kills) / static_cast<float>(record.matches) : 0.0f;
  const float earned = 0.5f * experience + 0.5f * std::min(rate / kBotSkillKillRate, 1.0f);
  return kGentleBotSkill + (1 - kGentleBotSkill) * earned;
}

}  // namespace Morvet
