#include "sim/bots/BotSkill.h"

#include <algorithm>

#include "net/Client.h"
#include "persistence/PlayerRecord.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {

float BotSkill(const PlayerRecord& record) {
  const float experience = static_cast<float>(std::min(record.matches, kBotSkillMatches)) / kBotSkillMatches;
  const float rate = record.matches > 0 ? static_cast<float>(record.kills) / static_cast<float>(record.matches) : 0.0f;
  const float earned = 0.5f * experience + 0.5f * std::min(rate / kBotSkillKillRate, 1.0f);
  return kGentleBotSkill + (1 - kGentleBotSkill) * earned;
}

BotHandicap BotHandicapFor(float skill) {
  skill = std::clamp(skill, 0.0f, 1.0f);
  // 1 for a newcomer's bots, 0 at full skill: the pull toward the person
  // eases off as the record grows.
  const float gentle = std::clamp((1 - skill) / (1 - kGentleBotSkill), 0.0f, 1.0f);
  BotHandicap h;
  h.aimError = (1 - skill) * kBotAimSpread;
  h.tempo = skill;
  h.personDistance = 1 + gentle * (kBotPersonDistance - 1);
  return h;
}

float BotAimErrorScale(float distance) { return std::clamp(distance / kBotAimRange, 0.5f, 2.0f); }

net::Value RecordToPublish(const PlayerRecord& record) {
  return std::vector<std::int32_t>{record.matches, record.kills};
}

bool PublishedRecord(const net::Client* client, int number, PlayerRecord& out) {
  const net::Player* p = client && number > 0 ? client->FindPlayer(number) : nullptr;
  if (!p || !net::Has(p->props, PlayerKeys::record)) return false;
  const std::vector<int> values = ReadInts(p->props, PlayerKeys::record, false);
  if (values.size() != 2) return false;
  out = {std::max(0, values[0]), std::max(0, values[1])};
  return true;
}

}  // namespace Morvet
