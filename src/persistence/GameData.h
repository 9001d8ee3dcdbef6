#pragma once
// The JSON game-data document: scalar values and four lists of records, kept
// as one string under the protected key "game_data_" of the preference store
// in the data folder. Saves start from the document as last loaded or created
// and merge the lists into its arrays by position, so elements the program
// does not know are kept.
//
// One instance serves a client for its whole session: found or made on first
// use (Ins), loaded from the store at once, and kept across scene changes, so
// every save (AddCoins saves) reaches the store. A stored document that is not
// JSON is reported, kept aside in the data folder
// ("game_data.corrupt-<time>.json") and replaced by a new one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "persistence/GameDataRecords.h"
#include "persistence/Singleton.h"
#include "platform/core/Event.h"

namespace Morvet {

class GameData : public Singleton<GameData> {
 public:
  int musicVol = 0;
  float soundVol = 0;
  int language = 0;
  int coins = 0;
  int energy = 0;  // not stored
  std::string currentPlayerId;
  std::string currentWorldId;
  int userRated = 0;
  std::int64_t bestScore = 0;
  int reachedlevel = 0;
  bool tutorialpassed = false;
  bool newlevelcheck = false;  // set when reachedlevel rises; not stored
  // Entries may be null; saves skip them.
  std::vector<std::shared_ptr<TimeAction>> timeActions;
  std::vector<std::shared_ptr<PlayerData>> playerDatas;
  std::vector<std::shared_ptr<SkillData>> skillDatas;
  std::vector<std::shared_ptr<WorldData>> worldDatas;
  platform::Event<> OnDataCloudLoaded;  // never raised
  platform::Event<> OnLocalLoaded;      // after every LoadLocal
  platform::Event<> OnInit;             // when a new document is created

  // The client's game data, loaded on first use (see above).
  static GameData* Ins(platform::Context& ctx);
  static GameData* Ins();

  // The stored document, or a new one when none is stored or the stored one
  // cannot be read (kept aside first); then OnLocalLoaded.
  void LoadLocal();
  bool loaded() const { return loaded_; }
  // Creates and stores a new document from the current values.
  void Init();
  // Reads a document; null or empty text reads nothing. False when the text
  // is not a JSON object (nothing is read then either).
  bool LoadData(const std::string& data);
  // Writes the values into the document as last loaded or created.
  void SaveData();

  TimeAction* GetAction(const std::string& key) const;  // record keyed key + "_time"
  void UpdateAction(const std::string& key, const std::string& value);
  PlayerData* GetPlayerData(const std::string& id) const;
  SkillData* GetSkillData(const std::string& id) const;
  WorldData* GetWorldData(const std::string& id) const;
  // An unlocked record stays unlocked.
  void UpdatePlayerData(const std::string& id, bool unlocked);
  void UpdateWorldData(const std::string& id, bool unlocked);
  void UpdateSkillData(const std::string& id, int amount, const std::string& stats);
  void SetBestScore(std::int64_t score);
  void Share();
  void SetReachedLevel(int level);
  void AddCoins(int _coins);
  bool IsEnoughCoins(int _coins) const { return coins >= _coins; }
  bool IsEnoughEnergy(int _energys) const { return energy >= _energys; }

  // The document text that saves start from (empty until loaded or created).
  const std::string& documentText() const { return m_data; }
  int totalActions() const { return m_totalAction; }
  int totalPlayers() const { return m_totalPlayer; }
  int totalSkills() const { return m_totalSkill; }
  int totalWorlds() const { return m_totalWorld; }

 private:
  // Writes an unreadable stored document into the data folder. True when it
  // is kept there, and for a client that keeps no files (nothing of it
  // persists); false when it cannot be written.
  bool KeepAside(const std::string& text);

  bool loaded_ = false;
  nlohmann::ordered_json m_jsonData = nlohmann::ordered_json::object();
  std::string m_data;
  int m_totalAction = 0, m_totalPlayer = 0, m_totalSkill = 0, m_totalWorld = 0;
};

}  // namespace Morvet
