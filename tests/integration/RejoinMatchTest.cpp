// A player whose connection is lost in a refereed match comes back into it
// as the same participant, with its stats, character and look, on the
// in-process harness.
#include <gtest/gtest.h>

#include "localization/Locale.h"
#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "platform/settings/Settings.h"
#include "sim/character/PlayerController.h"
#include "sim/match/MatchRoom.h"
#include "sim/online/MatchReconnect.h"
#include "sim/room/PlayerInstance.h"
#include "sim/room/RoomKeys.h"

namespace {

using test::MatchRoom;
using Peer = MatchRoom::Peer;

test::HarnessOptions Refereed(double seatKeepSeconds) {
  test::HarnessOptions o = MatchRoom::Fast();
  o.referees = true;
  o.server.limits.seatKeepSeconds = seatKeepSeconds;
  return o;
}

class RejoinMatch : public testing::Test {
 protected:
  explicit RejoinMatch(double seatKeepSeconds = 60) : room(3, 120, Refereed(seatKeepSeconds)) {}

  void SetUp() override {
    room.onClientMade = [](Peer& p) { p.context->Get<platform::Settings>().Set("online.reconnectFirstAfter", "3"); };
    ann = &room.Join("ann");
    ref = &room.h.AddInProcess("referee");
    test::PrepareGameClient(*ref->context, 120);
    ref->client->Connect("0.1", "referee", "");
    ASSERT_TRUE(room.h.RunUntil([&] { return ref->client->IsConnectedAndReady(); }));
    ref->client->JoinRoom("room");
    ASSERT_TRUE(room.h.RunUntil([&] { return ref->client->InRoom(); }));
    bob = &room.Join("bob");
    bob->client->SetLocalPlayerProperties({{Morvet::PlayerKeys::character, std::int32_t{2}}});
    // A bot keeps the match going while bob is away.
    room.AddBots(1, ref);
    ASSERT_TRUE(ref->context->Get<platform::Network>().LoadLevel("Game"));
    ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 15));
    room.RunFor(0.5);
    bobNumber = bob->client->LocalNumber();
  }

  // The record of bob on `seenBy`'s board.
  Morvet::PlayerInstance* BobOn(Peer* seenBy) {
    Morvet::GameManager* gm = MatchRoom::Gm(seenBy);
    return gm ? gm->GetPlayerInstance(gm->HumanId(bobNumber)) : nullptr;
  }

  MatchRoom room;
  Peer *ann = nullptr, *bob = nullptr, *ref = nullptr;
  int bobNumber = 0;
};

TEST_F(RejoinMatch, ALostPlayerRejoinsTheRunningMatchWithItsStats) {
  // The referee's records: bob made two kills and died once.
  Morvet::PlayerInstance* record = BobOn(ref);
  ASSERT_NE(record, nullptr);
  record->AddStats(2, 1, 0, true);
  ASSERT_TRUE(room.RunUntil([&] { return BobOn(ann) && BobOn(ann)->kills == 2; }, 3));
  const double startTime = MatchRoom::Gm(ann)->startTime;

  room.h.LoseConnection(*bob);
  ASSERT_TRUE(room.RunUntil([&] { return !bob->client->IsConnected(); }, 2));
  Morvet::MatchReconnect* reconnect = Morvet::MatchReconnect::instance(*bob->context);
  ASSERT_NE(reconnect, nullptr);
  EXPECT_TRUE(reconnect->Reconnecting()) << "the match stays on screen while the game reconnects";
  EXPECT_EQ(reconnect->attempt(), 1);

  ASSERT_TRUE(room.RunUntil(
      [&] {
        Morvet::GameManager* gm = MatchRoom::Gm(bob);
        return bob->client->InRoom() && gm && gm->ourPlayer.Get();
      },
      10));
  EXPECT_EQ(bob->client->LocalNumber(), bobNumber);
  room.RunFor(1);
  for (Peer* p : {ann, bob, ref}) {
    SCOPED_TRACE(p->name);
    Morvet::PlayerInstance* seen = BobOn(p);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->kills, 2);
    EXPECT_EQ(seen->deaths, 1);
    EXPECT_EQ(seen->character, 2);
    EXPECT_EQ(MatchRoom::Gm(p)->startTime, startTime) << "the same match goes on";
  }
  EXPECT_FALSE(MatchRoom::Gm(bob)->isGameOver);
  // Bob's character is on the others' screens again.
  int bobsCharacters = 0;
  for (auto& pc : MatchRoom::Gm(ann)->playerControllers)
    if (pc.Get() && pc->playerID() == MatchRoom::Gm(ann)->HumanId(bobNumber)) ++bobsCharacters;
  EXPECT_EQ(bobsCharacters, 1);
}

// The service keeps a place for one second here: the first try comes too late.
class RejoinTooLate : public RejoinMatch {
 protected:
  RejoinTooLate() : RejoinMatch(1) {}
};

TEST_F(RejoinTooLate, APlayerWhosePlaceIsGoneReturnsToTheMenuWithAMessage) {
  room.h.LoseConnection(*bob);
  ASSERT_TRUE(room.RunUntil([&] { return !bob->client->IsConnected(); }, 2));
  ASSERT_TRUE(room.RunUntil([&] { return !MatchRoom::Gm(bob) && bob->client->IsConnectedAndReady(); }, 10));
  EXPECT_FALSE(bob->client->InRoom());
  EXPECT_TRUE(bob->client->LostRoom().empty());
  EXPECT_EQ(Morvet::DataCarrier::Of(*bob->context).message,
            Morvet::Localization::Locale::Of(*bob->context).Lookup(Morvet::kMatchGoneKey));
  // The match went on for the others.
  EXPECT_FALSE(MatchRoom::Gm(ann)->isGameOver);
}

}  // namespace
