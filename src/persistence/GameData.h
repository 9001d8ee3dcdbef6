#pragma once
// The JSON game-data document: scalar values and four lists of records, kept
// as one string under the protected key "game_data_". Saves start from the
// document as last loaded or created and merge the lists into its arrays by
// position, so elements the program does not know are kept.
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

  // GameData's own creation step: it is neither registered nor kept across
  // scene changes, so a scene without one gets a fresh, unloaded instance.
  void Awake() override;

  // A new document on the first run, else the stored one; then OnLocalLoaded.
  void LoadLocal();
  // Creates and stores a new document from the current values.
  void Init();
  // Reads a document; null or empty text reads nothing.
  void LoadData(const std::string& data);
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
  nlohmann::ordered_json m_jsonData = nlohmann::ordered_json::object();
  std::string m_data;
  int m_totalAction = 0, m_totalPlayer = 0, m_totalSkill = 0, m_totalWorld = 0;
};

}  // namespace Morvet
