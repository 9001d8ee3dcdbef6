#pragma once
// How well bots aim and how quickly they act, measured against the record of
// the person they fight: gentle for a newcomer, growing with matches played
// and kills made, full for a practised player.

#include "net/Value.h"

namespace net {
class Client;
}

namespace Morvet {

struct PlayerRecord;

// The skill of a newcomer's bots.
inline constexpr float kGentleBotSkill = 0.35f;
// Matches after which experience alone no longer raises the skill.
inline constexpr int kBotSkillMatches = 10;
// Kills a match at which the kill rate no longer raises it.
inline constexpr float kBotSkillKillRate = 6;
// Largest vertical aim error (world units) at kBotAimRange of a bot of skill 0;
// a bot's is (1 - skill) of it.
inline constexpr float kBotAimSpread = 4.0f;
// Distance at which the aim error is kBotAimSpread's share; it grows with the
// distance from half of it (close by) to twice it (far off).
inline constexpr float kBotAimRange = 6;
// How far away a person seems to the gentlest bots, as a share of the true
// distance, when they choose whom to fight: they come to a newcomer rather
// than finish each other, standing to shoot where it can hit them while their
// own shots stray.
inline constexpr float kBotPersonDistance = 0.6f;

// kGentleBotSkill for an empty record, rising to 1: half from matches played
// (up to kBotSkillMatches), half from kills a match (up to kBotSkillKillRate).
float BotSkill(const PlayerRecord& record);

// What a skill below 1 changes in a bot fighting a person; at 1 it plays as
// against another bot.
struct BotHandicap {
  float aimError = 0;        // largest vertical aim error at kBotAimRange (world units)
  float tempo = 1;           // share of full speed at which it turns its aim and readies a shot
  float personDistance = 1;  // a person's distance is multiplied by it when choosing a target
};
BotHandicap BotHandicapFor(float skill);

// The aim error's scale at `distance` from the target (see kBotAimRange).
float BotAimErrorScale(float distance);

// The value of PlayerKeys::record a player publishes on joining a room.
net::Value RecordToPublish(const PlayerRecord& record);
// The record participant `number` published in the room (PlayerKeys::record);
// nothing when it published none.
bool PublishedRecord(const net::Client* client, int number, PlayerRecord& out);

}  // namespace Morvet
