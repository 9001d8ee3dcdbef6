#include "persistence/GameData.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>

#include "persistence/PrefConstants.h"
#include "persistence/Prefs.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/ClientStorage.h"

namespace Morvet {
namespace log = platform::log;
using Json = nlohmann::ordered_json;
namespace K = PrefConstants;

namespace {
// Readers that give the zero value for a missing key or one of another type.
int ReadInt(const Json& obj, const char* key) {
  // Numbers outside the int range are clamped, because casting such a double would be undefined:
  // 3e9 gives 2147483647. Fractions are cut toward zero, so 2.9 gives 2. Parsed integers of 0 or
  // more are held as unsigned, which is why they have their own branch.
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return 0;
  if (it->is_number_float()) {
    double d = it->get<double>();
    if (!std::isfinite(d)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
  }
  if (it->is_number_unsigned()) {
    auto u = it->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                           : static_cast<int>(u);
  }
  auto n = it->get<std::int64_t>();
  if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(n);
}

float ReadFloat(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return (it != obj.end() && it->is_number()) ? it->get<float>() : 0.0f;
}

bool ReadBool(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_boolean() && it->get<bool>();
}

std::string ReadString(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return (it != obj.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

const Json& Member(const Json& obj, const char* key) {
  // One shared null value lets the function return a reference even when there is nothing to refer
  // to.
  static const Json kNull;
  if (!obj.is_object()) return kNull;
  auto it = obj.find(key);
  return it == obj.end() ? kNull : *it;
}

int ArraySize(const Json& obj, const char* key) {
  const Json& a = Member(obj, key);
  return a.is_array() ? static_cast<int>(a.size()) : 0;
}

// An element's field as a string for comparing ("" when absent).
std::string FieldText(const Json& element, const char* key) {
  return element.is_object() ? ReadString(element, key) : std::string();
}

// "best_score" is stored as a 32-bit float: stored documents rely on it.
Json BestScoreValue(std::int64_t score) { return static_cast<float>(score); }

Json& ArrayFor(Json& doc, const char* key) {
  // Indexing creates a missing key as null, which then becomes an empty array; a value of another
  // type is replaced in the same way.
  Json& a = doc[key];
  if (!a.is_array()) a = Json::array();
  return a;
}

template <class Record, class Overwrite, class Make>
void MergeById(Json& doc, const char* key, const std::vector<std::shared_ptr<Record>>& list, Overwrite overwrite,
               Make make) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& rec = list[i];
    if (!rec) continue;
    // Looked up again on each pass, since push_back below may have created or lengthened the
    // array. With an empty array and two records, the first is appended, the size becomes 1, and
    // position 1 is again past the end, so the second is appended too.
    const Json& existing = Member(doc, key);
    if (existing.is_array() && i < existing.size()) {
      // The stored id is trimmed before comparing, the record's is not: a stored " p1 " matches
      // the record "p1". Overwriting sets only the record's own fields, so other members of the
      // element survive.
      if (platform::Trim(FieldText(existing[i], "id")) == rec->id) overwrite(doc[key][i], *rec);
      // A different record at this position: left as it is, this one is not saved.
    } else {
      ArrayFor(doc, key).push_back(make(*rec));
    }
  }
}
}  // namespace

GameData* GameData::Ins(platform::Context& ctx) {
  GameData* data = Singleton<GameData>::Ins(ctx);
  if (data && !data->loaded_) data->LoadLocal();
  return data;
}

GameData* GameData::Ins() {
  platform::Context* ctx = platform::Context::Current();
  return ctx ? Ins(*ctx) : nullptr;
}

// A document is created only when none is stored: a stored one is never
// overwritten by a new one unless it was kept aside first.
void GameData::LoadLocal() {
  loaded_ = true;
  const std::string stored = Prefs::Of(context()).gameData();
  if (stored.empty()) {
    Init();
  } else if (!LoadData(stored)) {
    if (KeepAside(stored)) {
      Init();
    } else {
      log::Error(
          "Stored game data is not a JSON object and cannot be kept aside; it stays as it is and the game "
          "data of this session is not saved");
    }
  }
  OnLocalLoaded.Raise();
}

bool GameData::KeepAside(const std::string& text) {
  const auto* folder = context().Find<platform::DataFolder>();
  if (!folder || folder->dir.empty()) {
    log::Error("Stored game data is not a JSON object; starting a new document (this client keeps no files)");
    return true;  // nothing of this client persists: there is nothing to lose
  }
  const auto stamp =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::filesystem::path aside;
  std::error_code ec;
  for (int n = 0; n < 100; ++n) {
    aside = folder->dir / ("game_data.corrupt-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "") + ".json");
    if (!std::filesystem::exists(aside, ec)) break;
  }
  std::string error;
  if (!platform::prefs::WriteFileAtomically(aside, text, &error)) {
    log::Error("Cannot keep the unreadable game data aside as '", aside.string(), "': ", error);
    return false;
  }
  log::Error("Stored game data is not a JSON object; kept as '", aside.string(), "', starting a new document");
  return true;
}

void GameData::Init() {
  // Only these two values are reset; the others go into the document as they stand. The record
  // lists are not cleared either: the document starts with empty arrays, and the next SaveData
  // appends whatever the lists hold.
  bestScore = 0;
  reachedlevel = 0;
  log::Info("Created NEW");
  m_jsonData = Json::object();
  m_jsonData[K::MUSIC_VOL] = musicVol;
  m_jsonData[K::SOUND_VOL] = soundVol;
  m_jsonData[K::LANGUAGE] = language;
  m_jsonData[K::COINS] = coins;
  m_jsonData[K::USER_RATED] = userRated;
  m_jsonData[K::BEST_SCORE] = BestScoreValue(bestScore);
  m_jsonData[K::REACHED_LEVEL] = reachedlevel;
  m_jsonData[K::CUR_PLAYER_ID] = currentPlayerId;
  m_jsonData[K::CUR_WORLD_ID] = currentWorldId;
  m_jsonData[K::TUTORIAL_PASSED] = tutorialpassed;
  m_jsonData[K::ACTION_DATA] = Json::array();
  m_jsonData[K::PLAYER_DATA] = Json::array();
  m_jsonData[K::SKILL_DATA] = Json::array();
  m_jsonData[K::WORLD_DATA] = Json::array();
  // Raised before m_data is set, so on a first run a handler that calls SaveData finds it empty
  // and stores nothing.
  OnInit.Raise();
  // Invalid UTF-8 in a string is written as the replacement character; the default handler would
  // throw.
  m_data = m_jsonData.dump(-1, ' ', false, Json::error_handler_t::replace);
  Prefs::Of(context()).SetGameData(m_data);
}

bool GameData::LoadData(const std::string& data) {
  m_data = data;
  bool readable = true;
  if (!data.empty()) {
    Json doc = Json::parse(data, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
      // Keep the stored text untouched: saves will not overwrite it either.
      log::Error("Stored game data is not a JSON object; keeping the current values");
      readable = false;
    } else {
      m_jsonData = std::move(doc);
      musicVol = ReadInt(m_jsonData, K::MUSIC_VOL);
      soundVol = ReadFloat(m_jsonData, K::SOUND_VOL);
      language = ReadInt(m_jsonData, K::LANGUAGE);
      log::Info("Loaded musicVol = ", musicVol);
      coins = ReadInt(m_jsonData, K::COINS);
      userRated = ReadInt(m_jsonData, K::USER_RATED);
      bestScore = ReadInt(m_jsonData, K::BEST_SCORE);  // read back as a 32-bit integer
      reachedlevel = ReadInt(m_jsonData, K::REACHED_LEVEL);
      currentPlayerId = ReadString(m_jsonData, K::CUR_PLAYER_ID);
      currentWorldId = ReadString(m_jsonData, K::CUR_WORLD_ID);
      tutorialpassed = ReadBool(m_jsonData, K::TUTORIAL_PASSED);

      m_totalAction = ArraySize(m_jsonData, K::ACTION_DATA);
      m_totalPlayer = ArraySize(m_jsonData, K::PLAYER_DATA);
      m_totalSkill = ArraySize(m_jsonData, K::SKILL_DATA);
      m_totalWorld = ArraySize(m_jsonData, K::WORLD_DATA);
      timeActions.clear();
      playerDatas.clear();
      skillDatas.clear();
      worldDatas.clear();
      auto each = [&](const char* key, auto&& fn) {
        const Json& a = Member(m_jsonData, key);
        if (!a.is_array()) return;
        for (const Json& e : a) fn(e.is_object() ? e : Json::object());
      };
      each(K::ACTION_DATA, [&](const Json& e) {
        timeActions.push_back(std::make_shared<TimeAction>(ReadString(e, "key"), ReadString(e, "value")));
      });
      each(K::PLAYER_DATA, [&](const Json& e) {
        playerDatas.push_back(std::make_shared<PlayerData>(ReadString(e, "id"), ReadInt(e, "unlocked")));
      });
      each(K::SKILL_DATA, [&](const Json& e) {
        skillDatas.push_back(
            std::make_shared<SkillData>(ReadString(e, "id"), ReadInt(e, "amount"), ReadString(e, "stats")));
      });
      each(K::WORLD_DATA, [&](const Json& e) {
        worldDatas.push_back(std::make_shared<WorldData>(ReadString(e, "id"), ReadInt(e, "unlocked")));
      });
    }
  }
  log::Info("Coins loaded = ", coins);
  log::Info("Level loaded = ", reachedlevel);
  log::Info("Record loaded = ", bestScore);
  return readable;
}

void GameData::SaveData() {
  if (m_data.empty()) return;
  Json doc = Json::parse(m_data, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    log::Error("Game data cannot be saved: its stored document is not a JSON object");
    return;
  }
  // m_data itself is not replaced by a save, so each save starts from the same text. Were it
  // replaced, an action appended because its position holds another key would be appended again by
  // every further save.
  m_jsonData = std::move(doc);
  m_jsonData[K::MUSIC_VOL] = musicVol;
  log::Info("musicVol = ", musicVol);
  m_jsonData[K::SOUND_VOL] = soundVol;
  m_jsonData[K::COINS] = coins;
  m_jsonData[K::USER_RATED] = userRated;
  m_jsonData[K::CUR_PLAYER_ID] = currentPlayerId;
  m_jsonData[K::CUR_WORLD_ID] = currentWorldId;
  m_jsonData[K::TUTORIAL_PASSED] = tutorialpassed;
  // A float holds whole numbers exactly only up to 16777216, so 16777217 is stored as 16777216. A
  // score of 2147483647 becomes 2147483648 and is clamped back to 2147483647 by ReadInt.
  m_jsonData[K::BEST_SCORE] = BestScoreValue(bestScore);
  m_jsonData[K::REACHED_LEVEL] = reachedlevel;
  m_jsonData[K::LANGUAGE] = language;

  for (std::size_t i = 0; i < timeActions.size(); ++i) {
    const auto& rec = timeActions[i];
    if (!rec) continue;
    const Json& existing = Member(m_jsonData, K::ACTION_DATA);
    // Actions differ from the other lists when the position holds another key: the record is
    // appended, not skipped. Stored [X] with the list [A] gives [X, A], and X stays as it was.
    if (existing.is_array() && i < existing.size() && platform::Trim(FieldText(existing[i], "key")) == rec->key) {
      Json& e = m_jsonData[K::ACTION_DATA][i];
      e["key"] = rec->key;
      e["value"] = rec->value;
    } else {
      ArrayFor(m_jsonData, K::ACTION_DATA).push_back(Json{{"key", rec->key}, {"value", rec->value}});
    }
  }
  // A braced list of pairs that each begin with a string becomes a JSON object, here with "id" and
  // "unlocked" as its keys.
  auto unlockedRecord = [](auto& rec) { return Json{{"id", rec.id}, {"unlocked", rec.unlocked}}; };
  auto overwriteUnlocked = [](Json& e, auto& rec) {
    e["id"] = rec.id;
    e["unlocked"] = rec.unlocked;
  };
  MergeById(m_jsonData, K::PLAYER_DATA, playerDatas, overwriteUnlocked, unlockedRecord);
  MergeById(
      m_jsonData, K::SKILL_DATA, skillDatas,
      [](Json& e, const SkillData& rec) {
        e["id"] = rec.id;
        e["amount"] = rec.amount;
        e["stats"] = rec.stats;
      },
      [](const SkillData& rec) {
        return Json{{"id", rec.id}, {"amount", rec.amount}, {"stats", rec.stats}};
      });
  MergeById(m_jsonData, K::WORLD_DATA, worldDatas, overwriteUnlocked, unlockedRecord);

  Prefs::Of(context()).SetGameData(m_jsonData.dump(-1, ' ', false, Json::error_handler_t::replace));
}

TimeAction* GameData::GetAction(const std::string& key) const {
  // Records carry the suffixed key, so "chest" looks for "chest_time". Callers pass the bare key
  // here and to UpdateAction, which adds the same suffix to new records.
  const std::string wanted = key + "_time";
  for (const auto& a : timeActions)
    if (a && a->key == wanted) return a.get();
  return nullptr;
}

void GameData::UpdateAction(const std::string& key, const std::string& value) {
  if (TimeAction* a = GetAction(key)) a->value = value;
  else timeActions.push_back(std::make_shared<TimeAction>(key + "_time", value));
}

namespace {
// Returns the first match, skipping null entries. The list's shared pointers own the record, so a
// raw pointer kept by a caller can dangle once LoadData or Awake clears the lists.
template <class Record>
Record* FindById(const std::vector<std::shared_ptr<Record>>& list, const std::string& id) {
  for (const auto& r : list)
    if (r && r->id == id) return r.get();
  return nullptr;
}
}  // namespace

PlayerData* GameData::GetPlayerData(const std::string& id) const { return FindById(playerDatas, id); }
SkillData* GameData::GetSkillData(const std::string& id) const { return FindById(skillDatas, id); }

WorldData* GameData::GetWorldData(const std::string& id) const {
  log::Info("World ID = ", id);
  WorldData* found = FindById(worldDatas, id);
  if (found) log::Info("result = WorldData(", found->id, ", ", found->unlocked, ")");
  return found;
}

void GameData::UpdatePlayerData(const std::string& id, bool unlocked) {
  if (PlayerData* p = GetPlayerData(id)) {
    p->id = id;
    // Only 0 can change, so passing false never locks a record again, and a stored value such as 2
    // is kept.
    if (p->unlocked == 0) p->unlocked = unlocked ? 1 : 0;
  } else {
    playerDatas.push_back(std::make_shared<PlayerData>(id, unlocked ? 1 : 0));
  }
}

void GameData::UpdateWorldData(const std::string& id, bool unlocked) {
  // Searches directly instead of through GetWorldData, which would log each update as a lookup.
  if (WorldData* w = FindById(worldDatas, id)) {
    w->id = id;
    if (w->unlocked == 0) w->unlocked = unlocked ? 1 : 0;
  } else {
    worldDatas.push_back(std::make_shared<WorldData>(id, unlocked ? 1 : 0));
  }
}

void GameData::UpdateSkillData(const std::string& id, int amount, const std::string& stats) {
  if (SkillData* s = GetSkillData(id)) {
    s->id = id;
    // The amount replaces the old one and is not added to it: 3 followed by 5 leaves 5.
    s->amount = amount;
    s->stats = stats;
  } else {
    skillDatas.push_back(std::make_shared<SkillData>(id, amount, stats));
  }
}

void GameData::SetBestScore(std::int64_t score) {
  // An equal score is no new record, so it does not trigger Share.
  if (score <= bestScore) return;
  bestScore = score;
  Share();
}

// Outside a browser build there is no hosting page to ask.
void GameData::Share() { log::Info("Game shared"); }

void GameData::SetReachedLevel(int level) {
  // Equal or lower levels return before the flag is touched, and this class never sets the flag
  // back to false.
  if (level <= reachedlevel) return;
  reachedlevel = level;
  log::Info("Saved level = ", level);
  newlevelcheck = true;
}

void GameData::AddCoins(int _coins) {
  // A negative amount lowers the balance without a check, so a caller that spends coins has to
  // test IsEnoughCoins first.
  coins += _coins;
  SaveData();
}

}  // namespace Morvet
