#pragma once
// The keys of the room and player properties that every client of a match
// agrees on, and typed readers for them. A reader given an absent key or a
// value of another type gets the type's zero value; the problem is logged
// once per key and type, never thrown.
#include <string>
#include <vector>

#include "net/Value.h"

namespace Morvet {

namespace RoomKeys {
inline constexpr const char* started = "started";
inline constexpr const char* map = "map";
inline constexpr const char* isInMatchmaking = "isInMatchmaking";
inline constexpr const char* customAllowBots = "customAllowBots";
inline constexpr const char* botNames = "botNames";
inline constexpr const char* botScores = "botScores";
inline constexpr const char* botCharacters = "botCharacters";
inline constexpr const char* botHats = "botHats";
inline constexpr const char* botWeapons = "botWeapons";
inline constexpr const char* gameStartsIn = "gameStartsIn";
inline constexpr const char* gameStartTime = "gameStartTime";
inline constexpr const char* rankings = "rankings";
inline constexpr const char* draw = "draw";
inline constexpr const char* nextWeaponSpawn = "NextWeaponSpawn";    // + spawn point index
inline constexpr const char* nextPowerUpSpawn = "NextPowerUpSpawn";  // + spawn point index
// The keys only the master client writes (the room declares them at
// creation; the service refuses them from anyone else). A '*' ends a prefix.
inline std::vector<std::string> MasterOnlyKeys() {
  return {started,
          map,
          customAllowBots,
          botNames,
          botScores,
          botCharacters,
          botHats,
          botWeapons,
          gameStartsIn,
          gameStartTime,
          rankings,
          draw,
          std::string(nextWeaponSpawn) + "*",
          std::string(nextPowerUpSpawn) + "*"};
}
}  // namespace RoomKeys

namespace PlayerKeys {
inline constexpr const char* score = "score";  // -1: joined, scene not running; 0: ready
inline constexpr const char* kills = "kills";
inline constexpr const char* deaths = "deaths";
inline constexpr const char* otherScore = "otherScore";
inline constexpr const char* character = "character";
inline constexpr const char* chosenWeapon = "chosenWeapon";
// int[9]: hat, body, eye, mouth, glasses, pupil, hair, mask, cosmetic (older peers send the first five)
inline constexpr const char* cosmetics = "cosmetics";
// A custom game's host asks the master client (the service's referee) to start.
inline constexpr const char* startRequested = "startRequested";
inline constexpr const char* cosmeticsColor = "cosmeticsColor";  // float[9]: body, eye, hat (r, g, b)
// int[2]: matches played to their end, kills made in them (the bots facing
// the player measure themselves against it, on whichever client runs them)
inline constexpr const char* record = "record";
}  // namespace PlayerKeys

// Typed reads. `required` false: an absent key is normal (no log line).
bool ReadBool(const net::Properties& p, const std::string& key, bool required = true);
int ReadInt(const net::Properties& p, const std::string& key, bool required = true);
double ReadDouble(const net::Properties& p, const std::string& key, bool required = true);
std::string ReadString(const net::Properties& p, const std::string& key, bool required = true);
std::vector<std::string> ReadStrings(const net::Properties& p, const std::string& key, bool required = true);
std::vector<int> ReadInts(const net::Properties& p, const std::string& key, bool required = true);
std::vector<float> ReadFloats(const net::Properties& p, const std::string& key, bool required = true);
std::vector<net::Vec3> ReadVec3s(const net::Properties& p, const std::string& key, bool required = true);

// The nearest integer, halves to the even neighbour (how bot scores are read).
int RoundHalfEven(float v);

}  // namespace Morvet
