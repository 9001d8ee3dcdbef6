// Bots measured against the record of the person they fight: gentle for a
// newcomer, full for a practised player, on a player's client and on the
// service's referee alike, and the record a finished match leaves behind.
#include <gtest/gtest.h>

#include <climits>

#include "network/Network.h"
#include "persistence/PlayerRecord.h"
#include "persistence/PreferenceKeys.h"
#include "platform/prefs/PrefStore.h"
#include "sim/bots/AIController.h"
#include "sim/bots/BotSkill.h"
#include "sim/character/PlayerController.h"
#include "sim/match/MatchRoom.h"

namespace {

using Morvet::BotSkill;
using Morvet::PlayerRecord;
namespace keys = Morvet::PreferenceKeys;

TEST(BotSkill, StartsGentleAndGrowsWithMatchesAndKillsUpToFull) {
  struct Case {
    PlayerRecord record;
    float skill;
  } cases[] = {
      {{0, 0}, Morvet::kGentleBotSkill},                             // a newcomer
      {{3, 0}, Morvet::kGentleBotSkill + 0.65f * 0.15f},             // experience alone
      {{10, 0}, Morvet::kGentleBotSkill + 0.65f * 0.5f},             // all experience counts for
      {{10, 30}, Morvet::kGentleBotSkill + 0.65f * 0.75f},           // three kills a match
      {{40, 400}, 1},                                                // practised and deadly
      {{1, 100}, Morvet::kGentleBotSkill + 0.65f * (0.05f + 0.5f)},  // the kill rate stops at its cap
  };
  for (const Case& c : cases)
    EXPECT_NEAR(BotSkill(c.record), c.skill, 1e-4f) << c.record.matches << " matches, " << c.record.kills << " kills";
}

TEST(BotSkill, AGentlerBotAimsWiderActsSlowerAndSeeksThePersonOut) {
  struct Case {
    float skill, aimError, tempo, personDistance;
  } cases[] = {
      {Morvet::kGentleBotSkill, 0.65f * Morvet::kBotAimSpread, Morvet::kGentleBotSkill, Morvet::kBotPersonDistance},
      {0.675f, 0.325f * Morvet::kBotAimSpread, 0.675f, (1 + Morvet::kBotPersonDistance) / 2},  // halfway
      {1, 0, 1, 1},                                                                            // as against another bot
      {1.5f, 0, 1, 1},  // nonsense above full plays at full
  };
  for (const Case& c : cases) {
    const Morvet::BotHandicap h = Morvet::BotHandicapFor(c.skill);
    EXPECT_NEAR(h.aimError, c.aimError, 1e-4f) << "skill " << c.skill;
    EXPECT_NEAR(h.tempo, c.tempo, 1e-4f) << "skill " << c.skill;
    EXPECT_NEAR(h.personDistance, c.personDistance, 1e-4f) << "skill " << c.skill;
  }
  // The error grows with the distance, within half and twice its measure.
  EXPECT_FLOAT_EQ(Morvet::BotAimErrorScale(0), 0.5f);
  EXPECT_FLOAT_EQ(Morvet::BotAimErrorScale(Morvet::kBotAimRange), 1);
  EXPECT_FLOAT_EQ(Morvet::BotAimErrorScale(100), 2);
}

TEST(PlayerRecord, EachFinishedMatchCountsOnceWithItsKillsAndCorruptValuesReadAsNone) {
  platform::PrefStore store;
  EXPECT_EQ(Morvet::ReadPlayerRecord(store).matches, 0);
  Morvet::AddMatchToRecord(store, 2);
  Morvet::AddMatchToRecord(store, -5);  // a nonsense count adds no kills
  PlayerRecord r = Morvet::ReadPlayerRecord(store);
  EXPECT_EQ(r.matches, 2);
  EXPECT_EQ(r.kills, 2);
  store.SetInt(keys::KillsInMatches, INT_MAX);
  store.SetInt(keys::MatchesPlayed, -7);
  Morvet::AddMatchToRecord(store, 3);
  r = Morvet::ReadPlayerRecord(store);
  EXPECT_EQ(r.matches, 1) << "a negative count starts again from 0";
  EXPECT_EQ(r.kills, INT_MAX) << "the total stops at its largest value";
}

// The master client's own record sets its bots' skill; a finished match adds to it.
TEST(BotSkill, ANewPlayersBotsPlayGentlyAndTheMatchEndAddsToTheRecord) {
  for (int matches : {0, 40}) {
    SCOPED_TRACE(std::to_string(matches) + " matches played");
    test::MatchRoom room(2, 10);
    room.onClientMade = [&](test::MatchRoom::Peer& p) {
      p.context->Get<platform::PrefStore>().SetInt(keys::MatchesPlayed, matches);
      p.context->Get<platform::PrefStore>().SetInt(keys::KillsInMatches, matches * 10);
    };
    auto& ann = room.Join("ann");
    room.AddBots(1);
    room.Start();
    ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
    room.RunFor(1);
    int bots = 0;
    for (Morvet::AIController* brain : ann.context->world().FindObjectsOfType<Morvet::AIController>())
      if (brain->player && brain->player->isBot()) {
        ++bots;
        EXPECT_FLOAT_EQ(brain->skill, matches == 0 ? Morvet::kGentleBotSkill : 1.0f);
      }
    EXPECT_EQ(bots, 1);
    ASSERT_TRUE(room.RunUntil([&] { return room.AllOver(); }, 20));
    EXPECT_EQ(Morvet::ReadPlayerRecord(ann.context->Get<platform::PrefStore>()).matches, matches + 1);
  }
}

// A newcomer a little farther off than another bot is the one a bot goes for;
// a practised player is taken at its true distance.
TEST(BotSkill, ANewcomersBotsComeToItBeforeANearerBot) {
  for (int matches : {0, 40}) {
    SCOPED_TRACE(std::to_string(matches) + " matches played");
    test::MatchRoom room(3, 30);
    room.onClientMade = [&](test::MatchRoom::Peer& p) {
      p.context->Get<platform::Settings>().Set("match.invulnerabilityDuration", "0");
      p.context->Get<platform::PrefStore>().SetInt(keys::MatchesPlayed, matches);
      p.context->Get<platform::PrefStore>().SetInt(keys::KillsInMatches, matches * 10);
    };
    auto& ann = room.Join("ann");
    room.AddBots(2);
    room.Start();
    ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
    room.RunFor(0.5);
    Morvet::GameManager* gm = test::MatchRoom::Gm(&ann);
    std::vector<Morvet::PlayerController*> bots;
    for (auto& ref : gm->playerControllers)
      if (Morvet::PlayerController* pc = ref.Get(); pc && pc->isBot()) bots.push_back(pc);
    ASSERT_EQ(bots.size(), 2u);
    Morvet::PlayerController* person = gm->ourPlayer.Get();
    ASSERT_NE(person, nullptr);
    const platform::Vec3 at = bots[0]->transform().position();
    bots[1]->Teleport({at.x + 3, at.y, 0});
    person->Teleport({at.x - 4, at.y, 0});
    Morvet::AIController* brain = bots[0]->ai.Get();
    brain->GetNearestPlayer();
    EXPECT_EQ(brain->nearestPlayer.Get(), matches == 0 ? person : bots[1]);
  }
}

// The service's referee keeps no record: the bots it runs measure
// themselves against the record the person published.
TEST(BotSkill, TheRefereesBotsTakeTheSkillFromThePersonsPublishedRecord) {
  for (int matches : {0, 40}) {
    SCOPED_TRACE(std::to_string(matches) + " matches played");
    test::HarnessOptions options = test::MatchRoom::Fast();
    options.referees = true;
    test::MatchRoom room(2, 30, options);
    room.onClientMade = [&](test::MatchRoom::Peer& p) {
      p.context->Get<platform::Settings>().Set("match.invulnerabilityDuration", "0");
      p.context->Get<platform::PrefStore>().SetInt(keys::MatchesPlayed, matches);
      p.context->Get<platform::PrefStore>().SetInt(keys::KillsInMatches, matches * 10);
    };
    room.Join("ann");
    auto& ref = room.h.AddInProcess("referee");
    test::PrepareGameClient(*ref.context, 30);
    ref.client->Connect("0.1", "referee", "");
    ASSERT_TRUE(room.h.RunUntil([&] { return ref.client->IsConnectedAndReady(); }));
    ref.client->JoinRoom("room");
    ASSERT_TRUE(room.h.RunUntil([&] { return ref.client->InRoom(); }));
    room.AddBots(1, &ref);
    ASSERT_TRUE(ref.context->Get<platform::Network>().LoadLevel("Game"));
    ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 15));
    room.RunFor(5);  // past the bot's first choice of a target
    int bots = 0;
    for (Morvet::AIController* brain : ref.context->world().FindObjectsOfType<Morvet::AIController>())
      if (brain->player && brain->player->isBot()) {
        ++bots;
        EXPECT_FLOAT_EQ(brain->skill, matches == 0 ? Morvet::kGentleBotSkill : 1.0f);
      }
    EXPECT_EQ(bots, 1);
  }
}

}  // namespace
