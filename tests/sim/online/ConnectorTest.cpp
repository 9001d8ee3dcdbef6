#include <gtest/gtest.h>

#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "sim/online/MenuFixture.h"
#include "sim/room/RoomKeys.h"

using Morvet::Connector;
using test::MenuFixture;

namespace {

net::RoomInfo Room(const std::string& name, const net::Properties& listed) {
  net::RoomInfo r;
  r.name = name;
  r.listed = listed;
  return r;
}

// Setup that stops the bot chain, so that the player count changes only through what a test does
// itself.
void NoBots(Connector& c) { c.createBots = false; }

}  // namespace

TEST(Connector, FirstConnectionTwoSecondsAfterStartThenLobby) {
  MenuFixture f;
  auto& p = f.AddMenu("ann");
  f.h.RunFor(1.9);
  EXPECT_EQ(p.client->State(), net::ClientState::Disconnected);
  ASSERT_TRUE(f.RunFor(1.0, [&] { return p.client->InLobby(); }));
  EXPECT_EQ(p.client->GameVersion(), "0.3");
  EXPECT_EQ(p.client->Nickname(), "ann");
  EXPECT_EQ(p.client->Region(), "eu");
}

TEST(Connector, RoomListKeepsOnlyCustomGamesAndCountsTheWholeUpdate) {
  MenuFixture f;
  auto& p = f.AddMenu("ann");
  Connector& c = *MenuFixture::Con(p);
  std::vector<int> raised;
  // The event carries the size of the whole update, not of the filtered list, so the two are
  // checked apart.
  c.onRoomListChange.Add([&](int n) { raised.push_back(n); });
  const net::Properties custom{{"isInMatchmaking", false}}, pub{{"isInMatchmaking", true}};
  struct Case {
    std::vector<net::RoomInfo> update;
    std::vector<std::string> kept;
  };
  // An empty update clears the list the case before it left. In the last case five rooms arrive
  // and two are kept, yet the event reports 5; a room without the key, or with an integer 0 in
  // place of a bool, is not taken for a custom game.
  const std::vector<Case> cases = {
      {{Room("c1", custom)}, {"c1"}},
      {{}, {}},
      {{Room("p1", pub), Room("p2", pub)}, {}},
      {{Room("p1", pub), Room("c2", custom), Room("nokey", {}), Room("wrongtype", {{"isInMatchmaking", 0}}),
        Room("c3", custom)},
       {"c2", "c3"}},
  };
  for (const Case& k : cases) {
    // Calls the handler directly, so no such rooms need to exist on the server.
    c.OnRoomListUpdate(k.update);
    std::vector<std::string> kept;
    for (auto& r : c.rooms) kept.push_back(r.name);
    EXPECT_EQ(kept, k.kept);
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ(raised.back(), static_cast<int>(k.update.size()));
  }
  EXPECT_EQ(raised.size(), cases.size());
}

TEST(Connector, MatchmakingFillsARoomWithBotsAndSendsEveryoneToTheGame) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann");
  auto& b = f.AddInLobby("bob");
  Connector& ca = *MenuFixture::Con(a);
  Connector& cb = *MenuFixture::Con(b);
  Morvet::DataCarrier& carried = Morvet::DataCarrier::Of(*b.context);
  carried.chosenCharacter = 2;
  carried.chosenHat = 4;
  carried.chosenMouths = 1;
  carried.eyeColor = {0.25f, 0.5f, 0.75f, 1};
  int joined = 0;
  cb.onJoinRoom.Add([&] { ++joined; });

  ca.FindMatch();
  ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
  const net::RoomState* room = a.client->CurrentRoom();
  EXPECT_TRUE(a.client->IsMasterClient());
  EXPECT_EQ(room->maxPlayers, 4);
  const int map = Morvet::ReadInt(room->props, "map");
  EXPECT_TRUE(map >= 0 && map < 3) << map;
  EXPECT_FALSE(Morvet::ReadBool(room->props, "started"));
  EXPECT_TRUE(Morvet::ReadBool(room->props, "isInMatchmaking"));

  cb.FindMatch();
  ASSERT_TRUE(f.RunFor(2, [&] { return b.client->InRoom(); }));
  EXPECT_EQ(b.client->CurrentRoom()->name, room->name);
  EXPECT_EQ(joined, 1);
  EXPECT_FALSE(cb.inCustom);
  f.h.Step(3);
  // Bob's selections as the others see them.
  const net::Player* bob = a.client->FindPlayer(b.client->LocalNumber());
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(Morvet::ReadInt(bob->props, "score"), -1);
  EXPECT_EQ(Morvet::ReadInt(bob->props, "character"), 2);
  EXPECT_EQ(Morvet::ReadInt(bob->props, "kills"), 0);
  EXPECT_EQ(Morvet::ReadInt(bob->props, "chosenWeapon"), 0);
  // hat, body, eye, mouth, glasses, then pupil, hair, mask, cosmetic
  EXPECT_EQ(Morvet::ReadInts(bob->props, "cosmetics"), (std::vector<int>{4, -1, -1, 1, -1, -1, -1, -1, -1}));
  // No body colour picked: the character's own (-1s), then eye and hat.
  EXPECT_EQ(Morvet::ReadFloats(bob->props, "cosmeticsColor"),
            (std::vector<float>{-1, -1, -1, 0.25f, 0.5f, 0.75f, 0, 0, 0}));
  EXPECT_EQ(ca.totalPlayerCount, 2);
  EXPECT_EQ(cb.totalPlayerCount, 2);

  // Bots arrive; both count them (the master from its own list, bob from the room).
  ASSERT_TRUE(f.RunFor(10, [&] { return cb.totalPlayerCount == 3; }));
  EXPECT_EQ(ca.totalPlayerCount, 3);
  EXPECT_EQ(cb.curBots, ca.curBots);
  ASSERT_TRUE(f.RunFor(10, [&] { return MenuFixture::InGame(a) && MenuFixture::InGame(b); }));
  EXPECT_FALSE(a.client->CurrentRoom()->open);
  EXPECT_EQ(Morvet::ReadStrings(a.client->RoomProperties(), "botNames").size(), 2u);
  EXPECT_EQ(Connector::instance(*a.context), nullptr);  // the menu scene is gone
}

TEST(Connector, StartCheckActsAtOrAboveTheRoomSizeOnTheMasterOnly) {
  struct Case {
    int size, humans, bots;
    bool loads;
  };
  // The total is compared with the size by "at least": 2 + 1 reaches 3, 2 + 2 passes it and still
  // loads, while 2 + 0 stays short.
  for (const Case k : {Case{2, 2, 0, true}, Case{3, 2, 0, false}, Case{3, 2, 1, true}, Case{3, 2, 2, true}}) {
    SCOPED_TRACE(testing::Message() << k.size << " places, " << k.humans << " humans, " << k.bots << " bots");
    MenuFixture f;
    auto setup = [&](Connector& c) {
      NoBots(c);
      c.requiredPlayers = k.size;
    };
    auto& a = f.AddInLobby("ann", setup);
    auto& b = f.AddInLobby("bob", setup);
    MenuFixture::Con(a)->FindMatch();
    ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
    f.h.Step(3);
    EXPECT_FALSE(MenuFixture::InGame(a));
    // Bob arrives in the same moment as the master announces its bots.
    MenuFixture::Con(b)->FindMatch();
    if (k.bots > 0) {
      Connector& ca = *MenuFixture::Con(a);
      // The master counts its own curBots and the other client counts the room's arrays, so both
      // are filled to give the two the same total.
      ca.curBots.assign(k.bots, Connector::Bot{"x"});
      a.client->SetRoomProperties(Morvet::BotArrays(ca.curBots));
    }
    // In the case that must not load, this runs the full two seconds and returns false.
    const bool loaded = f.RunFor(2, [&] { return MenuFixture::InGame(a) && MenuFixture::InGame(b); });
    EXPECT_EQ(loaded, k.loads);
    if (!k.loads) {
      Connector& cb = *MenuFixture::Con(b);
      EXPECT_EQ(cb.totalPlayerCount, k.humans + k.bots);
      EXPECT_FALSE(cb.loadNow);
      EXPECT_TRUE(a.client->CurrentRoom()->open);
    }
  }
}

TEST(Connector, NonMasterAtFullCountWaitsForTheMaster) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann", NoBots);
  auto& b = f.AddInLobby("bob", [](Connector& c) {
    NoBots(c);
    c.requiredPlayers = 2;  // bob would start a room of 2, but joins ann's room of 4
  });
  MenuFixture::Con(a)->FindMatch();
  ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
  // Two bots published, yet the master's own list is empty: only bob counts them.
  a.client->SetRoomProperties(Morvet::BotArrays({Connector::Bot{"x"}, Connector::Bot{"y"}}));
  MenuFixture::Con(b)->FindMatch();
  ASSERT_TRUE(f.RunFor(2, [&] { return b.client->InRoom(); }));
  f.h.Step(5);
  EXPECT_EQ(MenuFixture::Con(b)->totalPlayerCount, 4);
  // Bob counts 2 humans + 2 bots, the size of ann's room, and sets loadNow. Ann counts only 2, and
  // as the load is the master's to start, both stay in the menu.
  EXPECT_TRUE(MenuFixture::Con(b)->loadNow);
  EXPECT_EQ(MenuFixture::Con(a)->totalPlayerCount, 2);
  EXPECT_FALSE(MenuFixture::InGame(a));
  EXPECT_FALSE(MenuFixture::InGame(b));
}

TEST(Connector, CancellingReturnsToTheLobby) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann");
  Connector& c = *MenuFixture::Con(a);
  int left = 0;
  c.onLeaveRoom.Add([&] { ++left; });
  c.FindMatch();
  ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
  // Set by hand, so that the checks below can see leaving reset the flag and cancelling empty the
  // list.
  c.tryingToJoinCustom = true;
  c.curBots = {Connector::Bot{"x"}};
  c.CancelMatchmaking();
  // Checked before any step: the list is emptied by the call itself, not by the later arrival in
  // the lobby.
  EXPECT_TRUE(c.curBots.empty());
  ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InLobby(); }));
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(c.tryingToJoinCustom);
  EXPECT_FALSE(c.isLoadingGameScene);
  // The bot chain scheduled on joining ends without effect outside the room.
  f.h.RunFor(8);
  EXPECT_FALSE(a.client->InRoom());
  EXPECT_TRUE(c.curBots.empty());
}

TEST(Connector, RefusedNamedJoinLeavesAMessageAndFallsBackToAnyRoom) {
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom ? "joining a custom game" : "not joining a custom game");
    MenuFixture f;
    auto& a = f.AddInLobby("ann", NoBots);
    Connector& c = *MenuFixture::Con(a);
    // This flag alone decides what follows the refusal: with it set the client stays out of any
    // room, without it matchmaking takes over.
    c.tryingToJoinCustom = custom;
    a.client->JoinRoom("nowhere");
    f.h.Step(5);
    EXPECT_FALSE(Morvet::DataCarrier::Of(*a.context).message.empty());
    EXPECT_EQ(c.tryingToJoinCustom, custom);
    // Not custom: a random join without filter, which finds nothing and
    // creates a public room.
    EXPECT_EQ(f.RunFor(2, [&] { return a.client->InRoom(); }), !custom);
  }
}

TEST(Connector, RefusedCreationRaisesItsEvent) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann", NoBots);
  auto& b = f.AddInLobby("bob", NoBots);
  net::RoomOptions o;
  o.maxPlayers = 2;
  a.client->CreateRoom("taken", o);
  ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
  Connector& cb = *MenuFixture::Con(b);
  int failed = 0;
  cb.onCreateRoomFailed.Add([&] { ++failed; });
  // Set by hand to show that a refused creation clears it.
  cb.tryingToJoinCustom = true;
  // Ann still holds a room of this name, which is what makes the server refuse.
  b.client->CreateRoom("taken", o);
  f.h.Step(5);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(cb.tryingToJoinCustom);
}

TEST(Connector, CustomServerReconnectsToTheStoredRegion) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann");
  Connector& c = *MenuFixture::Con(a);
  c.CustomServer();  // no region stored: nothing happens
  f.h.Step(2);
  EXPECT_TRUE(a.client->InLobby());
  c.ServerChange("asia");
  EXPECT_EQ(a.client->Region(), "eu");  // ServerChange alone changes nothing
  c.CustomServer();
  // The disconnection shows at once, without a step; the new region is used when the client
  // connects again.
  EXPECT_EQ(a.client->State(), net::ClientState::Disconnected);
  ASSERT_TRUE(f.RunFor(2.5, [&] { return a.client->InLobby(); }));
  EXPECT_EQ(a.client->Region(), "asia");
}

TEST(Connector, LostConnectionIsRetriedEveryTwoSeconds) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann");
  Connector& c = *MenuFixture::Con(a);
  c.isLoadingGameScene = true;
  a.client->Disconnect();
  // Cleared during the Disconnect call, as no step lies between.
  EXPECT_FALSE(c.isLoadingGameScene);
  ASSERT_TRUE(f.RunFor(2.5, [&] { return a.client->InLobby(); }));
}

TEST(Connector, AMenuLoadedWhileConnectedEntersTheLobby) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann", NoBots);
  // Leaves the lobby but keeps the connection, the state of a client coming back from a match.
  a.client->LeaveLobby();
  f.h.Step(3);
  ASSERT_FALSE(a.client->InLobby());
  // Loading another scene first removes the old Connector, so the one made with the menu has to
  // enter the lobby by itself.
  a.context->scenes().LoadScene("Game");
  f.h.Step(2);
  a.context->scenes().LoadScene("MainMenu");
  // One second is less than the two-second connection delay, so passing shows that the existing
  // connection was used.
  ASSERT_TRUE(f.RunFor(1, [&] { return a.client->InLobby(); }));
}

TEST(Connector, AFullCustomGameWaitsForItsOwnerToStart) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann");
  auto& b = f.AddInLobby("bob");
  net::RoomOptions o;
  o.maxPlayers = 2;
  // A false isInMatchmaking is what makes this a custom game.
  o.initial = {{"started", false}, {"map", std::int32_t{1}}, {"isInMatchmaking", false}};
  o.listed = {"map", "isInMatchmaking"};
  a.client->CreateRoom("ann", o);
  ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
  b.client->JoinRoom("ann");
  ASSERT_TRUE(f.RunFor(2, [&] { return b.client->InRoom(); }));
  f.h.RunFor(8);  // long enough for a bot chain, which a custom game does not start
  Connector& ca = *MenuFixture::Con(a);
  EXPECT_TRUE(ca.inCustom);
  EXPECT_TRUE(ca.isInCustomGame());
  EXPECT_EQ(ca.totalPlayerCount, 2);
  EXPECT_FALSE(net::Has(a.client->RoomProperties(), "botNames"));
  // Two players fill the two places, yet a full room alone does not start a custom game.
  EXPECT_FALSE(MenuFixture::InGame(a));
  // Set on the master only; the load then takes both clients to the game.
  ca.startCustomGameNow = true;
  ASSERT_TRUE(f.RunFor(2, [&] { return MenuFixture::InGame(a) && MenuFixture::InGame(b); }));
}

// A custom game declares the match keys as a public room does: a guest's
// write of the rankings, the bots or the clock is refused and changes
// nothing; the host writes them, kicks, and starts: its bots fill the room.
TEST(Connector, ACustomGameKeepsTheMatchKeysForItsHost) {
  MenuFixture f;
  auto& a = f.AddInLobby("ann");
  auto& b = f.AddInLobby("bob");
  auto& c = f.AddInLobby("cid");
  Connector& ca = *MenuFixture::Con(a);
  Connector& cb = *MenuFixture::Con(b);
  ca.CreateCustomGame(1, 3, true);
  ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom(); }));
  for (auto* guest : {&b, &c}) {
    Connector& g = *MenuFixture::Con(*guest);
    ASSERT_TRUE(f.RunFor(3, [&] { return !g.rooms.empty(); }));
    g.JoinCustomGame(g.rooms.front());
    ASSERT_TRUE(f.RunFor(2, [&] { return guest->client->InRoom(); }));
  }
  EXPECT_TRUE(cb.inCustom);
  const net::Properties writes[] = {
      {{"rankings", std::vector<std::string>{"bob"}}, {"draw", false}},
      Morvet::BotArrays({Connector::Bot{"x"}}),
      {{"gameStartTime", 0.0}},
      {{"gameStartsIn", 1.0}},
      {{"started", true}},
      {{"NextWeaponSpawn0", 5.0}},
  };
  for (const auto& w : writes) b.client->SetRoomProperties(w);
  f.h.Step(5);
  EXPECT_EQ(b.log.Count("error not allowed"), 6);
  for (const char* key : {"rankings", "botNames", "gameStartTime", "gameStartsIn", "NextWeaponSpawn0"})
    EXPECT_FALSE(net::Has(a.client->RoomProperties(), key)) << key;
  EXPECT_FALSE(Morvet::ReadBool(a.client->RoomProperties(), "started"));
  // The host's own writes go through; it kicks and starts.
  a.client->SetRoomProperties({{"gameStartsIn", 1.0}});
  f.h.Step(3);
  EXPECT_TRUE(net::Has(b.client->RoomProperties(), "gameStartsIn"));
  a.client->Kick(c.client->LocalNumber());
  ASSERT_TRUE(f.RunFor(2, [&] { return !c.client->InRoom(); }));
  EXPECT_TRUE(c.log.Saw("kicked"));
  ca.StartCustomGame();
  ASSERT_TRUE(f.RunFor(2, [&] { return MenuFixture::InGame(a) && MenuFixture::InGame(b); }));
  EXPECT_EQ(Morvet::ReadStrings(b.client->RoomProperties(), "botNames").size(), 1u);
}

// A bot addition still waiting when the search is cancelled (the first one,
// or the next of the chain) never reaches the room joined next: one's own
// custom game or a friend's, both without bots.
TEST(Connector, ABotAdditionPendingFromACancelledSearchDiesWithIt) {
  for (bool chainStarted : {false, true}) {
    for (bool ownGame : {true, false}) {
      SCOPED_TRACE(testing::Message() << (chainStarted ? "a bot already added" : "before the first bot") << ", "
                                      << (ownGame ? "own custom game" : "a friend's custom game"));
      MenuFixture f;
      auto& a = f.AddInLobby("ann");
      auto& b = f.AddInLobby("bob");
      Connector& ca = *MenuFixture::Con(a);
      Connector& cb = *MenuFixture::Con(b);
      if (!ownGame) {
        cb.CreateCustomGame(0, 4, false);
        ASSERT_TRUE(f.RunFor(2, [&] { return b.client->InRoom(); }));
      }
      ca.FindMatch();
      ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom() && !ca.inCustom; }));
      if (chainStarted) {
        ASSERT_TRUE(f.RunFor(6, [&] { return ca.curBots.size() == 1; }));
      }
      ca.CancelMatchmaking();
      ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InLobby(); }));
      if (ownGame) {
        ca.CreateCustomGame(0, 4, false);
      } else {
        ASSERT_TRUE(f.RunFor(3, [&] { return !ca.rooms.empty(); }));
        ca.JoinCustomGame(ca.rooms.front());
      }
      ASSERT_TRUE(f.RunFor(2, [&] { return a.client->InRoom() && ca.inCustom; }));
      a.log.Clear();
      f.h.RunFor(8);
      EXPECT_FALSE(net::Has(a.client->RoomProperties(), "botNames"));
      EXPECT_TRUE(ca.curBots.empty());
      EXPECT_EQ(a.log.Count("error not allowed"), 0) << "no write was even tried";
    }
  }
}
