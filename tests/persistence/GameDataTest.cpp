#include "persistence/GameData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "persistence/Prefs.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/ClientStorage.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/TempDir.h"

namespace {
using Morvet::GameData;
using Morvet::Prefs;
using Json = nlohmann::ordered_json;

// The scope refers to ctx and is declared after it, so it starts later and ends first.
class GameDataTest : public ::testing::Test {
 protected:
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  platform::ContextScope scope{ctx};

  GameData& Make() { return *ctx.world().CreateObject("gd")->AddComponent<GameData>(); }
  Json Stored() { return Json::parse(Prefs::Of(ctx).gameData()); }
  // Puts doc in place as if an earlier run had saved it. The first-time flag has to be cleared
  // before LoadLocal, or the load would take the path that creates a new document.
  GameData& Loaded(const std::string& doc) {
    Prefs::Of(ctx).SetIsFirstTime(false);
    Prefs::Of(ctx).SetGameData(doc);
    GameData& gd = Make();
    gd.LoadLocal();
    return gd;
  }
};

TEST_F(GameDataTest, FirstRunCreatesTheDocumentInLayoutOrder) {
  GameData& gd = Make();
  int inits = 0, loads = 0;
  // Listeners are added before LoadLocal, which raises both events once.
  gd.OnInit.Add([&] { ++inits; });
  gd.OnLocalLoaded.Add([&] { ++loads; });
  gd.LoadLocal();  // nothing stored: first time
  // AddCoins also saves, which is why the stored document can be read without a call to SaveData.
  gd.AddCoins(100);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(loads, 1);
  Json doc = Stored();
  std::vector<std::string> keys;
  // The ordered JSON type keeps keys as they stand in the text; the default one would sort them
  // and hide the layout.
  for (auto& [k, v] : doc.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"music_volume", "sound_volume", "language", "coins", "use_rated",
                                            "best_score", "reached_level", "player_id", "world_id", "tutorial_passed",
                                            "action", "player_data", "skill_data", "world_data"}));
  EXPECT_EQ(doc["coins"], 100);
  for (const char* a : {"action", "player_data", "skill_data", "world_data"}) EXPECT_EQ(doc[a], Json::array()) << a;
  EXPECT_EQ(doc["player_id"], "");
  EXPECT_TRUE(doc["best_score"].is_number_float());
}

TEST_F(GameDataTest, SecondRunLoadsWhatTheFirstSaved) {
  {
    GameData& gd = Make();
    gd.LoadLocal();
    gd.musicVol = 3;
    gd.soundVol = 0.8f;
    gd.currentPlayerId = "hero";
    gd.tutorialpassed = true;
    gd.UpdateAction("daily", "2027-01-01");
    gd.UpdateSkillData("dash", 2, "fast");
    gd.UpdateWorldData("w1", true);
    gd.SetReachedLevel(4);
    EXPECT_TRUE(gd.newlevelcheck);
    // Comes last because it saves, taking along the fields assigned directly above.
    gd.AddCoins(7);
  }
  GameData& gd = Loaded(Prefs::Of(ctx).gameData());
  EXPECT_EQ(gd.coins, 7);
  EXPECT_EQ(gd.musicVol, 3);
  EXPECT_EQ(gd.soundVol, 0.8f);
  EXPECT_EQ(gd.reachedlevel, 4);
  EXPECT_EQ(gd.currentPlayerId, "hero");
  EXPECT_TRUE(gd.tutorialpassed);
  ASSERT_NE(gd.GetAction("daily"), nullptr);
  EXPECT_EQ(gd.GetAction("daily")->value, "2027-01-01");
  ASSERT_NE(gd.GetSkillData("dash"), nullptr);
  EXPECT_EQ(gd.GetSkillData("dash")->stats, "fast");
  ASSERT_NE(gd.GetWorldData("w1"), nullptr);
  EXPECT_EQ(gd.GetWorldData("w1")->unlocked, 1);
  EXPECT_EQ(gd.totalActions(), 1);
  EXPECT_EQ(gd.totalWorlds(), 1);
  EXPECT_EQ(gd.totalPlayers(), 0);
}

TEST_F(GameDataTest, MissingArrayIsCreatedOnFirstAppend) {
  GameData& gd = Loaded(R"({"coins":5,"unknown":"kept"})");
  EXPECT_TRUE(gd.playerDatas.empty());
  EXPECT_EQ(gd.coins, 5);
  // The loaded document has no player_data key, so the save has to add the array at the end.
  gd.UpdatePlayerData("p1", true);
  gd.SaveData();
  Json doc = Stored();
  EXPECT_EQ(doc["player_data"], Json::parse(R"([{"id":"p1","unlocked":1}])"));
  EXPECT_EQ(doc["unknown"], "kept");
  EXPECT_EQ(doc.begin().key(), "coins") << "existing keys keep their place";
}

TEST_F(GameDataTest, UnlockedRecordStaysUnlocked) {
  GameData& gd = Loaded(R"({"player_data":[]})");
  // Unlocking goes one way: false after true is ignored, while true after false takes effect, as
  // p2 shows.
  gd.UpdatePlayerData("p1", true);
  gd.UpdatePlayerData("p1", false);
  gd.UpdateWorldData("w", true);
  gd.UpdateWorldData("w", false);
  EXPECT_EQ(gd.GetPlayerData("p1")->unlocked, 1);
  EXPECT_EQ(gd.GetWorldData("w")->unlocked, 1);
  gd.UpdatePlayerData("p2", false);
  gd.UpdatePlayerData("p2", true);
  EXPECT_EQ(gd.GetPlayerData("p2")->unlocked, 1);
}

// Merging by position: a different record at the same position is appended
// for actions but left out for id-keyed arrays; ids and keys are trimmed
// before comparing.
TEST_F(GameDataTest, MergeByPosition) {
  GameData& gd = Loaded(R"({
    "action":[{"key":"other_time","value":"x"}],
    "player_data":[{"id":"someone","unlocked":0}],
    "skill_data":[{"id":" dash ","amount":1,"stats":"old"}],
    "world_data":[{"id":"w1","unlocked":0},{"id":"w2","unlocked":0}]})");
  // The lists are emptied so that the records added next no longer match those at the same
  // positions in the document.
  gd.timeActions.clear();
  gd.UpdateAction("mine", "v");
  gd.playerDatas.clear();
  gd.UpdatePlayerData("p1", true);
  gd.skillDatas.clear();
  gd.UpdateSkillData("dash", 9, "new");
  gd.worldDatas.clear();
  // The null takes position 0, so w2 lands at 1 and meets the stored w2 there. If nulls were not
  // counted, it would be compared with w1 and left out.
  gd.worldDatas.push_back(nullptr);  // null entries are skipped, positions still count
  gd.UpdateWorldData("w2", true);
  gd.SaveData();
  Json doc = Stored();
  // At position 0 "mine_time" meets "other_time"; the keys differ, so the action is appended.
  // UpdateAction adds the "_time" suffix to the key it is given.
  EXPECT_EQ(doc["action"], Json::parse(R"([{"key":"other_time","value":"x"},{"key":"mine_time","value":"v"}])"));
  EXPECT_EQ(doc["player_data"], Json::parse(R"([{"id":"someone","unlocked":0}])"));
  // " dash " equals "dash" once trimmed, so the record is overwritten in place, including its id.
  EXPECT_EQ(doc["skill_data"], Json::parse(R"([{"id":"dash","amount":9,"stats":"new"}])"));
  EXPECT_EQ(doc["world_data"], Json::parse(R"([{"id":"w1","unlocked":0},{"id":"w2","unlocked":1}])"));
}

TEST_F(GameDataTest, EverySaveStartsFromTheLoadedDocument) {
  GameData& gd = Loaded(R"({"action":[]})");
  gd.UpdateAction("a", "1");
  gd.SaveData();
  gd.SaveData();
  EXPECT_EQ(Stored()["action"].size(), 1u) << "the second save merges into the loaded text again";
}

TEST_F(GameDataTest, SaveBeforeAnyLoadChangesNothing) {
  Prefs::Of(ctx).SetGameData("before");
  GameData& gd = Make();
  gd.coins = 50;
  // This would normally save, but no document has been loaded, so the stored text stays as it was.
  gd.AddCoins(1);
  EXPECT_EQ(Prefs::Of(ctx).gameData(), "before");
}

TEST_F(GameDataTest, BestScoreIsStoredAsA32BitFloat) {
  GameData& gd = Loaded(R"({})");
  // 16777217 is the first whole number a 32-bit float cannot hold. The field keeps it exactly
  // until a save and reload turn it into 16777216.
  gd.SetBestScore((1 << 24) + 1);
  EXPECT_EQ(gd.bestScore, (1 << 24) + 1);
  gd.SetBestScore(5);  // lower: ignored
  gd.SaveData();
  GameData& again = Loaded(Prefs::Of(ctx).gameData());
  EXPECT_EQ(again.bestScore, 1 << 24);
  // Beyond the 32-bit range the read saturates instead of wrapping.
  GameData& huge = Loaded(R"({"best_score":1e20,"coins":"12","language":2.0})");
  EXPECT_EQ(huge.bestScore, 2147483647);
  EXPECT_EQ(huge.coins, 0) << "a value of the wrong type reads as zero";
  // A number written with a fraction part still counts as a number, unlike the quoted "12".
  EXPECT_EQ(huge.language, 2);
}

// A stored document that is not JSON is reported and kept aside in the data
// folder, byte for byte; a new document takes its place and saves again, and
// the rest of the store is untouched. Without a data folder (nothing of the
// client persists) the new document simply takes over.
TEST(GameDataCorrupt, KeptAsideInTheDataFolderAndANewDocumentTakesItsPlace) {
  const std::string corrupt = R"({"coins": 12,)";
  for (bool withFolder : {true, false}) {
    SCOPED_TRACE(withFolder ? "data folder" : "in memory");
    testing_support::TempDir dir;
    platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
    platform::ContextScope scope{ctx};
    if (withFolder) platform::OpenClientStorage(ctx, dir.path().string());
    ctx.Get<platform::PrefStore>().SetString("name", "ann");
    Prefs::Of(ctx).SetIsFirstTime(false);
    Prefs::Of(ctx).SetGameData(corrupt);
    GameData& gd = *GameData::Ins(ctx);
    EXPECT_EQ(gd.coins, 0);
    gd.AddCoins(5);
    EXPECT_EQ(Json::parse(Prefs::Of(ctx).gameData())["coins"], 5);
    EXPECT_EQ(ctx.Get<platform::PrefStore>().GetString("name"), "ann");
    std::vector<std::filesystem::path> aside;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("game_data.corrupt-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), withFolder ? 1u : 0u);
    if (withFolder) {
      std::string kept;
      ASSERT_TRUE(platform::prefs::ReadWholeFile(aside[0], kept));
      EXPECT_EQ(kept, corrupt);
    }
  }
}

// The instance is loaded on first use and serves the whole session: what a
// match adds reaches the store, and a scene change keeps it. A stored
// document is loaded even while the first-time flag is still set.
TEST_F(GameDataTest, InsLoadsTheStoredDocumentOnFirstUseAndKeepsItAcrossScenes) {
  ctx.scenes().Register("A", [](platform::World&) {});
  Prefs::Of(ctx).SetIsFirstTime(true);
  Prefs::Of(ctx).SetGameData(R"({"coins":7,"extra":"kept"})");
  GameData* first = GameData::Ins();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name, "GameData");
  EXPECT_TRUE(first->loaded());
  EXPECT_EQ(first->coins, 7);
  EXPECT_EQ(GameData::Ins(), first);
  ctx.scenes().LoadScene("A");
  ctx.Tick(0.016f);
  ASSERT_EQ(GameData::Ins(), first);
  first->AddCoins(100);
  EXPECT_EQ(Stored()["coins"], 107);
  EXPECT_EQ(Stored()["extra"], "kept");
}

}  // namespace
