/*
 * Plain records that GameData holds through shared pointers and copies field by field to and from
 * JSON objects. Constructors take strings by value and move them in.
 */
#pragma once
// The four record types of the game-data document.
#include <string>
#include <utility>

namespace Morvet {

struct TimeAction {
  std::string key;
  std::string value;
  TimeAction(std::string key_, std::string value_) : key(std::move(key_)), value(std::move(value_)) {}
};

struct PlayerData {
  std::string id;
  // Zero means locked; GameData treats other values as unlocked and leaves them unchanged.
  int unlocked = 0;
  PlayerData(std::string id_, int unlocked_) : id(std::move(id_)), unlocked(unlocked_) {}
};

struct SkillData {
  std::string id;
  int amount = 0;
  std::string stats;
  SkillData(std::string id_, int amount_, std::string stats_)
      : id(std::move(id_)), amount(amount_), stats(std::move(stats_)) {}
};

struct WorldData {
  std::string id;
  int unlocked = 0;
  WorldData(std::string id_, int unlocked_) : id(std::move(id_)), unlocked(unlocked_) {}
};

}  // namespace Morvet
