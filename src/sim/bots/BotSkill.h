#pragma once
// How well bots aim and how quickly they act, measured against the record of
// the player whose client drives them: gentle for a newcomer, growing with
// matches played and kills made, full for a practised player.

namespace Morvet {

struct PlayerRecord;

// The skill of a newcomer's bots.
inline constexpr float kGentleBotSkill = 0.35f;
// Matches after which experience alone no longer raises the skill.
inline constexpr int kBotSkillMatches = 10;
// Kills a match at which the kill rate no longer raises it.
inline constexpr float kBotSkillKillRate = 6;
// Largest vertical aim error (world units) of the gentlest bots.
inline constexpr float kBotAimSpread = 1.6f;

// kGentleBotSkill for an empty record, rising to 1: half from matches played
// (up to kBotSkillMatches), half from kills a match (up to kBotSkillKillRate).
float BotSkill(const PlayerRecord& record);

}  // namespace Morvet
