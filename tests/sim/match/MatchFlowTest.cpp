// Whole matches on the harness: readiness and its deadline, countdown, the shared clock, the
// rankings, participants leaving, a master change, stats from deaths and the
// respawn schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "MatchRoom.h"
#include "persistence/DataCarrier.h"
#include "persistence/GameData.h"
#include "persistence/Prefs.h"
#include "platform/settings/Settings.h"
#include "sim/character/PlayerController.h"
#include "sim/room/PlayerSorter.h"
#include "sim/room/ShownNames.h"

using Morvet::GameManager;
using test::MatchRoom;

namespace {

GameManager* Gm(MatchRoom::Peer* p) { return MatchRoom::Gm(p); }

int Prop(MatchRoom::Peer* seenBy, int number, const char* key) {
  const net::Player* p = seenBy->client->FindPlayer(number);
  // -99 marks a player this client does not know, so it cannot be confused with a property that
  // reads as 0.
  return p ? Morvet::ReadInt(p->props, key, false) : -99;
}

TEST(MatchFlowTest, ThreeClientsPlayFromReadinessToTheSameRankings) {
  // Three places and a match length of 15 seconds, from which the end at 14 below follows.
  MatchRoom room(3, 15);
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  auto& c = room.Join("cat");
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllInMatch(); }, 5));
  // Everyone is ready: the countdown starts, then play.
  ASSERT_TRUE(room.RunUntil([&] { return Gm(&a)->countdownStarted(); }, 5));
  // The countdown and play are separate states: the first has begun here, the second has not.
  EXPECT_FALSE(Gm(&a)->gameStarted);
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  // One clock: every client has the same start time and reads the same time.
  for (auto* p : room.peers) {
    // The start time must be the same on all clients, while the elapsed time is allowed a
    // difference of 0.05 seconds.
    EXPECT_DOUBLE_EQ(Gm(p)->startTime, Gm(&a)->startTime);
    EXPECT_NEAR(Gm(p)->elapsedTime, Gm(&a)->elapsedTime, 0.05);
    EXPECT_EQ(Gm(p)->players.size(), 3u);
    EXPECT_TRUE(Gm(p)->ourPlayer);
  }
  room.RunFor(1);
  for (auto* p : room.peers) EXPECT_EQ(Gm(p)->playerControllers.size(), 3u) << p->name;
  EXPECT_EQ(Gm(&b)->remainingGameTime(), Gm(&c)->remainingGameTime());
  // Play ends one second before the nominal length, with one ranking for all.
  ASSERT_TRUE(room.RunUntil([&] { return room.AllOver(); }, 20));
  EXPECT_NEAR(Gm(&a)->elapsedTime, 14.0, 0.2);
  for (auto* p : room.peers) {
    EXPECT_EQ(Gm(p)->playerRankings, Gm(&a)->playerRankings);
    EXPECT_EQ(Gm(p)->playerRankings.size(), 3u);
    EXPECT_TRUE(Gm(p)->isDraw);  // nobody scored: the best score is shared
  }
  EXPECT_FALSE(a.client->CurrentRoom()->visible);
}

TEST(MatchFlowTest, AParticipantStillLoadingHoldsTheCountdown) {
  MatchRoom room(3);
  auto& a = room.Join("ann");
  room.Join("bob");
  auto& c = room.Join("cat");
  c.client->SetAutoSyncScene(false);  // cat's match scene never loads on its own
  room.Start();
  // Four seconds pass with one of three still loading. The room property must be missing too, so
  // that no client has a start to count down to.
  room.RunFor(4);
  EXPECT_FALSE(Gm(&a)->countdownStarted());
  EXPECT_FALSE(net::Has(a.client->RoomProperties(), Morvet::RoomKeys::gameStartsIn));
  // Loading the scene by hand removes the last obstacle, which shows that the wait was for cat
  // alone.
  c.context->scenes().LoadScene("Game");
  ASSERT_TRUE(room.RunUntil([&] { return Gm(&a)->countdownStarted(); }, 3));
}

TEST(MatchFlowTest, AfterTheReadinessDeadlineTheMatchStartsWithoutTheLoaderWhoThenJoinsLate) {
  MatchRoom room(3, 60);
  room.onClientMade = [](MatchRoom::Peer& p) { p.context->Get<platform::Settings>().Set("match.readyTimeout", "6"); };
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  auto& c = room.Join("cat");
  // cat loads very slowly: its scene waits, and so do the room's events for it.
  c.client->SetAutoSyncScene(false);
  c.client->SetMessageQueueRunning(false);
  room.Start();
  room.RunFor(4);
  EXPECT_FALSE(Gm(&a)->countdownStarted());  // held until the deadline
  ASSERT_TRUE(room.RunUntil([&] { return Gm(&a)->countdownStarted() && Gm(&b)->countdownStarted(); }, 4));
  ASSERT_TRUE(room.RunUntil([&] { return Gm(&a)->gameStarted && Gm(&b)->gameStarted; }, 5));
  EXPECT_EQ(Prop(&a, c.client->LocalNumber(), "score"), -1);  // still not ready
  // cat loads now and joins the running match on the same clock.
  c.context->scenes().LoadScene("Game");
  ASSERT_TRUE(room.RunUntil([&] { return Gm(&c) && Gm(&c)->gameStarted && Gm(&c)->startTime != 0; }, 3));
  EXPECT_DOUBLE_EQ(Gm(&c)->startTime, Gm(&a)->startTime);
  room.RunFor(1);
  EXPECT_TRUE(Gm(&c)->ourPlayer);
  for (auto* p : room.peers) EXPECT_EQ(Gm(p)->playerControllers.size(), 3u) << p->name;
}

TEST(MatchFlowTest, WhenOneOfTwoLeavesTheMatchEndsWithOneName) {
  MatchRoom room(2, 60);
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  room.RunFor(2);
  b.client->LeaveRoom();
  ASSERT_TRUE(room.RunUntil([&] { return Gm(&a)->isGameOver; }, 3));
  // The leaver drops out of the ranking. A single name is no draw, even though nobody has scored.
  EXPECT_EQ(Gm(&a)->playerRankings, (std::vector<std::string>{"ann"}));
  EXPECT_FALSE(Gm(&a)->isDraw);
  // The leaver is back in the menu through the loading screen, with no message.
  ASSERT_TRUE(room.RunUntil([&] { return b.context->scenes().activeScene() == "MainMenu"; }, 3));
  EXPECT_EQ(Morvet::DataCarrier::Of(*b.context).message, "");
}

TEST(MatchFlowTest, WithBotsTheMatchGoesOnWhenTheOtherPersonLeaves) {
  MatchRoom room(4, 60);
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  room.AddBots(2);
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  room.RunFor(1);
  // The master client made one character per bot; both clients see them all.
  EXPECT_EQ(Gm(&a)->bots.size(), 2u);
  EXPECT_EQ(Gm(&b)->playerControllers.size(), 4u);
  EXPECT_NE(Gm(&b)->GetPlayerInstance(4), nullptr);  // bot 0: index + room size
  b.client->LeaveRoom();
  // The same three seconds within which the match without bots has to end. Here ann and two bots
  // remain, three participants, so play goes on.
  room.RunFor(3);
  EXPECT_FALSE(Gm(&a)->isGameOver);
  EXPECT_EQ(Gm(&a)->GetPlayerList().size(), 3u);
}

TEST(MatchFlowTest, TheNewMasterClientFinishesTheMatch) {
  MatchRoom room(3, 12);
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  auto& c = room.Join("cat");
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  // Taken before the master leaves, to be compared with the value cat's client holds at the end.
  const double start = Gm(&b)->startTime;
  room.RunFor(2);
  a.client->LeaveRoom();
  ASSERT_TRUE(room.RunUntil([&] { return b.client->IsMasterClient(); }, 3));
  // The match lasts 12 seconds and about 2 have passed, so 15 more are ample. Only the two who
  // stayed are ranked.
  ASSERT_TRUE(room.RunUntil([&] { return Gm(&b)->isGameOver && Gm(&c)->isGameOver; }, 15));
  EXPECT_DOUBLE_EQ(Gm(&c)->startTime, start);  // the clock went on, not restarted
  EXPECT_EQ(Gm(&c)->playerRankings.size(), 2u);
  EXPECT_EQ(Gm(&b)->playerRankings, Gm(&c)->playerRankings);
}

TEST(MatchFlowTest, DeathsChangeThePublishedStats) {
  MatchRoom room(4, 60);
  auto& a = room.Join("ann");  // master
  auto& b = room.Join("bob");
  room.AddBots(1);
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  // People are known by their client number. The bot's id is its index 0 plus the room size of 4.
  const int ann = a.client->LocalNumber(), bob = b.client->LocalNumber(), bot = 4;
  // A death is reported on every client, as the dying character does.
  auto died = [&](int dying, int killer) {
    for (auto* p : room.peers) Gm(p)->SomeoneDied(dying, killer);
    // Half a second lets the changed properties reach the other client before they are read there.
    room.RunFor(0.5);
  };
  died(bob, ann);  // a kill
  EXPECT_EQ(Prop(&b, ann, "kills"), 1);
  EXPECT_EQ(Prop(&b, bob, "deaths"), 1);
  EXPECT_EQ(Gm(&b)->GetPlayerInstance(ann)->kills, 1);
  // Bob's second death, so deaths go to 2 while the bonus drops from 0 to -1.
  died(bob, bob);  // a suicide: a death and one point off, no kill
  EXPECT_EQ(Gm(&b)->GetPlayerInstance(bob)->deaths, 2);
  EXPECT_EQ(Gm(&b)->GetPlayerInstance(bob)->otherScore, -1);
  EXPECT_EQ(Gm(&b)->GetPlayerInstance(bob)->kills, 0);
  // A bot's kill reported only on a non-master client changes nothing there.
  Gm(&b)->SomeoneDied(ann, bot);
  EXPECT_EQ(Gm(&b)->GetPlayerInstance(bot)->kills, 0);
  died(ann, bot);
  EXPECT_EQ(Gm(&b)->GetPlayerInstance(bot)->kills, 1);  // through "botScores"
  // Still 1 after two reports: the one made on Bob's client alone did not count as a death of ann
  // either.
  EXPECT_EQ(Gm(&b)->GetPlayerInstance(ann)->deaths, 1);
  // A bonus that returns to 0 is published as 0.
  Gm(&a)->AddScore(*Gm(&a)->GetPlayerInstance(bob), false, false, 1);
  room.RunFor(0.5);
  EXPECT_EQ(Prop(&a, bob, "otherScore"), 0);
  EXPECT_EQ(Gm(&b)->GetPlayerInstance(bob)->otherScore, 0);
}

TEST(MatchFlowTest, ADeathAfterTheRankingsWentOutChangesNoStatSoEveryBoardShowsTheRankedRecords) {
  MatchRoom room(2, 10);
  auto& a = room.Join("ann");  // master
  auto& b = room.Join("bob");
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  const int ann = a.client->LocalNumber(), bob = b.client->LocalNumber();
  ASSERT_TRUE(room.RunUntil([&] { return Gm(&a)->rankingsPublished; }, 15));
  ASSERT_FALSE(Gm(&a)->isGameOver);  // the rankings are still on their way
  for (auto* p : room.peers) Gm(p)->SomeoneDied(bob, ann);
  ASSERT_TRUE(room.RunUntil([&] { return room.AllOver(); }, 5));
  room.RunFor(0.5);
  for (auto* p : room.peers) {
    EXPECT_EQ(Gm(p)->GetPlayerInstance(ann)->kills, 0) << p->name;
    EXPECT_EQ(Gm(p)->GetPlayerInstance(bob)->deaths, 0) << p->name;
  }
  EXPECT_EQ(Prop(&b, ann, "kills"), 0);
}

TEST(MatchFlowTest, TheLocalPlayerRespawnsAfterTheRespawnTime) {
  MatchRoom room(2, 60);
  auto& a = room.Join("ann");
  room.Join("bob");
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  GameManager* gm = Gm(&a);
  // Kept to tell later whether the player got a new character or the old one back.
  platform::Ref<Morvet::PlayerController> before = gm->ourPlayer;
  ASSERT_TRUE(before);
  // The death is staged by setting both flags, without any damage. The next step is what makes the
  // manager start its timer.
  before->isDead = true;
  gm->dead = true;
  room.h.Step(1);
  EXPECT_NEAR(gm->curRespawnTime, 5.0f, 0.1f);
  room.RunFor(2.5);
  // 5 seconds minus the 2.5 just played.
  EXPECT_NEAR(gm->curRespawnTime, 2.5f, 0.1f);
  EXPECT_TRUE(gm->dead);
  ASSERT_TRUE(room.RunUntil([&] { return !gm->dead; }, 3));
  EXPECT_TRUE(gm->ourPlayer);
  // The respawn must give another controller object; clearing the flag on the old one would not
  // do.
  EXPECT_NE(gm->ourPlayer.Get(), before.Get());
}

TEST(MatchFlowTest, LosingTheConnectionReturnsToTheMenuWithTheWarning) {
  MatchRoom room(2, 60);
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllInMatch(); }, 5));
  // Unlike leaving the room on purpose, which leads to the same scene with an empty message, a
  // lost connection must leave a text to show.
  b.client->Disconnect();
  ASSERT_TRUE(room.RunUntil([&] { return b.context->scenes().activeScene() == "MainMenu"; }, 3));
  EXPECT_FALSE(Morvet::DataCarrier::Of(*b.context).message.empty());
  (void)a;
}

TEST(PlayerSorterTest, RanksByKillsPlusBonusAndTreatsTiesAsEqual) {
  using Morvet::PlayerInstance;
  Morvet::Cosmetics look;
  PlayerInstance a(1, "a", false, false, 0, look, 5, 9, -1, 1, 0);  // score 4
  PlayerInstance b(2, "b", false, false, 0, look, 3, 0, 0, 2, 0);   // score 3
  PlayerInstance c(3, "c", false, false, 0, look, 2, 0, 2, 3, 0);   // score 4
  // -1 puts the first argument ahead. The scores are 5 - 1 = 4 for a, 3 + 0 = 3 for b and 2 + 2 =
  // 4 for c, so a and c tie although their kills differ.
  EXPECT_EQ(Morvet::PlayerSorter::Compare(a, b), -1);
  EXPECT_EQ(Morvet::PlayerSorter::Compare(b, a), 1);
  EXPECT_EQ(Morvet::PlayerSorter::Compare(a, c), 0);
}

TEST(MultikillTest, ChainsUseTheirEntryAndLongChainsTheLast) {
  std::vector<Morvet::KillData> table{{true, "one", 0}, {true, "two", 1}, {true, "three", 2}};
  struct Case {
    int chain;
    const char* message;
  } cases[] = {{1, nullptr}, {2, "two"}, {3, "three"}, {5, "three"}};
  // A chain of n uses entry n - 1: 2 gives "two", and 5 is held at the last entry, "three". A
  // single kill gives no entry, and neither does an empty table.
  for (auto& c : cases) {
    const Morvet::KillData* e = Morvet::MultikillEntry(table, c.chain);
    if (!c.message) {
      EXPECT_EQ(e, nullptr) << c.chain;
    } else {
      ASSERT_NE(e, nullptr) << c.chain;
      EXPECT_EQ(e->message, c.message) << c.chain;
    }
  }
  EXPECT_EQ(Morvet::MultikillEntry({}, 3), nullptr);
}

TEST(RoomKeysTest, ReadersGiveZeroForMissingOrMistypedValues) {
  net::Properties p{
      {"i", std::int32_t{3}}, {"d", 2.5}, {"s", std::string("x")}, {"scores", std::vector<net::Vec3>{{3, 1, 2}}}};
  EXPECT_EQ(Morvet::ReadInt(p, "i"), 3);
  // A double is not converted to an integer: 2.5 reads as 0, not 2. In the same way a lone string
  // is not taken for a list of strings, nor the integer 3 for true.
  EXPECT_EQ(Morvet::ReadInt(p, "d"), 0);     // another type
  EXPECT_EQ(Morvet::ReadInt(p, "none"), 0);  // absent
  EXPECT_DOUBLE_EQ(Morvet::ReadDouble(p, "d"), 2.5);
  EXPECT_TRUE(Morvet::ReadStrings(p, "s").empty());
  EXPECT_FALSE(Morvet::ReadBool(p, "i"));
  auto scores = Morvet::ReadVec3s(p, "scores");
  ASSERT_EQ(scores.size(), 1u);
  // Bot scores round to the nearest integer, halves to even.
  EXPECT_EQ(Morvet::RoundHalfEven(scores[0].x), 3);
  // Rounding halves away from zero would give 3, 4 and -1 for these three values.
  EXPECT_EQ(Morvet::RoundHalfEven(2.5f), 2);
  EXPECT_EQ(Morvet::RoundHalfEven(3.5f), 4);
  EXPECT_EQ(Morvet::RoundHalfEven(-0.5f), 0);
}

}  // namespace

TEST(ShownNames, PeopleShowNamesNoBotOrLowerNumberedPersonShows) {
  using Morvet::NamedParticipant;
  struct Case {
    const char* name;
    std::vector<NamedParticipant> people;
    std::vector<std::string> bots;
    std::map<int, std::string> shown;
  };
  // The number decides, not the place in the list: person 2 keeps "Tester" though 5 is listed
  // first. In the last case person 3 finds "Tester" and "Tester 2" both in use and becomes "Tester
  // 3".
  for (const Case& c : {
           Case{"all apart", {{1, "ann"}, {2, "bob"}}, {"Ace"}, {{1, "ann"}, {2, "bob"}}},
           Case{"namesakes by number", {{5, "Tester"}, {2, "Tester"}}, {}, {{2, "Tester"}, {5, "Tester 2"}}},
           Case{"a bot's name", {{1, "Ace"}}, {"Ace"}, {{1, "Ace 2"}}},
           Case{"the numbered name taken too",
                {{1, "Tester"}, {2, "Tester 2"}, {3, "Tester"}},
                {},
                {{1, "Tester"}, {2, "Tester 2"}, {3, "Tester 3"}}},
       })
    EXPECT_EQ(Morvet::ShownNames(c.people, c.bots), c.shown) << c.name;
}

TEST(MatchFlowTest, NamesakesShowDistinctNamesAlikeOnEveryClientAndTheLeaversNameIsFreed) {
  MatchRoom room(4, 60);
  // Set before anyone joins, so that it applies to each client as it is made. Ann and bob share a
  // nickname, and cat takes the name of the bot.
  room.onClientMade = [](MatchRoom::Peer& p) { p.client->SetNickname(p.name == "cat" ? "Bot1" : "Tester"); };
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  auto& c = room.Join("cat");
  room.AddBots(1);
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  // A set ignores the order of the list, and two equal names would leave it one short of the
  // expected four.
  auto names = [](MatchRoom::Peer& p) {
    std::set<std::string> out;
    for (const auto& r : Gm(&p)->GetPlayerList()) out.insert(r->playerName);
    return out;
  };
  const std::set<std::string> expected{"Tester", "Tester 2", "Bot1 2", "Bot1"};
  for (auto* p : {&a, &b, &c}) EXPECT_EQ(names(*p), expected) << p->name;
  // Ann has the lower number and keeps the plain name, so the suffix falls to bob.
  EXPECT_EQ(Gm(&b)->ourPlayer->playerInstance->playerName, "Tester 2");
  a.client->LeaveRoom();
  room.RunFor(3);
  // Bob moves up to the plain name once ann is gone. Cat keeps the suffix because the bot is still
  // there.
  const std::set<std::string> after{"Tester", "Bot1 2", "Bot1"};
  for (auto* p : {&b, &c}) EXPECT_EQ(names(*p), after) << p->name;
}

// The game data's coins: the master client of a match with bots gets 100 as
// the match begins, and every client 100 once, in the frame whose reading of
// the clock passes two seconds left (a reading never hits 2.0 exactly). The
// document is stored each time. Frames of an uneven length, as in a real
// game, so that no reading falls on 2.0 exactly.
TEST(MatchFlowTest, TheCoinsAtTwoSecondsLeftArePaidOnceAndStored) {
  test::HarnessOptions uneven = MatchRoom::Fast();
  uneven.frameSeconds = 0.0337;
  MatchRoom room(3, 12, uneven);
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  room.AddBots(1);
  auto coins = [](MatchRoom::Peer& p) { return Morvet::GameData::Ins(*p.context)->coins; };
  auto stored = [](MatchRoom::Peer& p) {
    return nlohmann::json::parse(Morvet::Prefs::Of(*p.context).gameData()).at("coins").get<int>();
  };
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  EXPECT_EQ(coins(a), 100);
  EXPECT_EQ(coins(b), 0);
  std::map<std::string, double> paidAt;
  ASSERT_TRUE(room.RunUntil(
      [&] {
        for (auto* p : {&a, &b}) {
          const int expected = p == &a ? 200 : 100;
          if (coins(*p) == expected && !paidAt.count(p->name)) paidAt[p->name] = Gm(p)->remainingTime;
          EXPECT_LE(coins(*p), expected) << p->name;
        }
        return room.AllOver();
      },
      20));
  ASSERT_EQ(paidAt.size(), 2u);
  for (const auto& [name, remaining] : paidAt) {
    EXPECT_LE(remaining, 2.0) << name;
    EXPECT_GT(remaining, 2.0 - 2 * room.h.frameSeconds()) << name;
  }
  room.RunFor(2);
  EXPECT_EQ(coins(a), 200);
  EXPECT_EQ(coins(b), 100);
  EXPECT_EQ(stored(a), 200);
  EXPECT_EQ(stored(b), 100);
}

TEST(ClockMarkTest, PassedOnceByTheReadingThatCrossesTheMarkOnOneRunningClock) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> readings;  // (clock start, remaining)
    int passedAt;                                     // index of the reading that passes; -1: none
  } cases[] = {
      {"crossing between two frames", {{5, 2.02}, {5, 1.99}, {5, 1.9}}, 1},
      {"landing on the mark", {{5, 2.5}, {5, 2.0}}, 1},
      {"a jump far past it still counts", {{5, 4}, {5, 0.5}}, 1},
      {"a clock not started never passes", {{0, 2.1}, {0, 1.9}}, -1},
      {"the first reading of a clock is already past", {{5, 1.5}, {5, 1.4}}, -1},
      {"a clock started anew", {{5, 2.5}, {9, 1.5}, {9, 1.4}}, -1},
      {"only once, even when the clock wraps", {{5, 2.1}, {5, 1.9}, {5, 12}, {5, 2.1}, {5, 1.9}}, 1},
  };
  for (const Case& c : cases) {
    Morvet::ClockMark mark(2.0);
    int passedAt = -1;
    for (std::size_t i = 0; i < c.readings.size(); ++i)
      if (mark.Passed(c.readings[i].first, c.readings[i].second)) passedAt = static_cast<int>(i);
    EXPECT_EQ(passedAt, c.passedAt) << c.what;
  }
}
