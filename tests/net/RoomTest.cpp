// Rooms, lobby, matchmaking, participants and properties, over the in-memory
// network with one server and several clients on a virtual clock.
#include <gtest/gtest.h>

#include "support/NetHarness.h"

namespace net {
namespace {

using test::NetHarness;
using Peer = NetHarness::Peer;

// Supplies the room options that the tests here start from and then vary. Of the three initial
// properties only "map" and "isInMatchmaking" are listed, so "started" is known inside the room
// but not in the lobby. The fixture below turns such options into live rooms: Host connects a
// client and creates a room, Joiner adds members to it, and Settle lets the effects of later
// requests spread before the logs and states are checked.
RoomOptions QuickMatch(int maxPlayers = 4) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.initial = {{"started", false}, {"map", std::int32_t{1}}, {"isInMatchmaking", true}};
  o.listed = {"map", "isInMatchmaking"};
  return o;
}

class RoomTest : public ::testing::Test {
 protected:
  NetHarness h;
  // An empty room name leaves the choice to the server. The new client is the room's first member
  // and so its master. Options are taken by value, so a test can reuse or change its own copy
  // afterwards.
  Peer& Host(const std::string& name, const std::string& room = "", RoomOptions o = QuickMatch()) {
    Peer& p = h.AddConnected(name);
    p.client->CreateRoom(room, o);
    EXPECT_TRUE(h.RunUntil([&] { return p.client->InRoom(); }));
    return p;
  }
  // The room has to exist, be open and have space. Otherwise the wait ends in a reported failure
  // and the test continues with a client that is in no room.
  Peer& Joiner(const std::string& name, const std::string& room) {
    Peer& p = h.AddConnected(name);
    p.client->JoinRoom(room);
    EXPECT_TRUE(h.RunUntil([&] { return p.client->InRoom(); }));
    return p;
  }
  // A request has to reach the server and its result has to reach the other clients, which takes
  // more than one step. Checks on another client's view belong after this call.
  void Settle() { h.Step(3); }
};

// AddClient leaves the client unconnected, so the test can watch each state from the start.
// Connect only begins the work and needs steps to finish, whereas Disconnect takes effect at once:
// its state and log line are checked without a step in between.
TEST_F(RoomTest, ConnectReportsStatesAndReady) {
  Peer& p = h.AddClient("ann");
  EXPECT_EQ(p.client->State(), ClientState::Disconnected);
  ASSERT_TRUE(p.client->Connect("0.1", "ann", "eu"));
  EXPECT_EQ(p.client->State(), ClientState::Connecting);
  EXPECT_FALSE(p.client->Connect("0.1", "ann", "eu")) << "a second connect while connecting is refused";
  ASSERT_TRUE(h.RunUntil([&] { return p.client->IsConnectedAndReady(); }));
  EXPECT_TRUE(p.log.Saw("ready"));
  p.client->Disconnect();
  EXPECT_EQ(p.client->State(), ClientState::Disconnected);
  EXPECT_TRUE(p.log.Saw("disconnected disconnected by the client"));
}

// Numbers follow the order of joining, and Players() lists members by number, so index 0 is ann
// and index 2 is number 3. Only the client that made the room logs "created"; bob, who joined,
// must not.
TEST_F(RoomTest, CreateAndJoinAssignAscendingNumbersAndFirstIsMaster) {
  Peer& a = Host("ann", "arena");
  EXPECT_TRUE(a.log.Saw("created"));
  EXPECT_TRUE(a.client->IsMasterClient());
  Peer& b = Joiner("bob", "arena");
  Peer& c = Joiner("cid", "arena");
  Settle();
  EXPECT_EQ(a.client->LocalNumber(), 1);
  EXPECT_EQ(b.client->LocalNumber(), 2);
  EXPECT_EQ(c.client->LocalNumber(), 3);
  auto players = b.client->Players();
  ASSERT_EQ(players.size(), 3u);
  EXPECT_EQ(players[0]->nickname, "ann");
  EXPECT_EQ(players[2]->number, 3);
  EXPECT_TRUE(b.client->LocalPlayer()->isLocal);
  EXPECT_EQ(b.client->MasterClient()->number, 1);
  EXPECT_TRUE(a.log.Saw("entered 2") && a.log.Saw("entered 3") && b.log.Saw("entered 3"));
  EXPECT_FALSE(b.log.Saw("created"));
  EXPECT_EQ(b.client->RoomProperties().at("map"), Value(std::int32_t{1}));
}

TEST_F(RoomTest, ANicknameChangedWhileConnectedIsTheNameInTheNextRoom) {
  Peer& a = h.AddConnected("ann");
  // No step separates this from CreateRoom, so the new name has to reach the server ahead of the
  // room request for bob to see it.
  a.client->SetNickname("annika");
  a.client->CreateRoom("arena", QuickMatch());
  ASSERT_TRUE(h.RunUntil([&] { return a.client->InRoom(); }));
  Peer& b = Joiner("bob", "arena");
  Settle();
  ASSERT_NE(b.client->MasterClient(), nullptr);
  EXPECT_EQ(b.client->MasterClient()->nickname, "annika");
  EXPECT_EQ(a.client->LocalPlayer()->nickname, "annika");
  // Too long a name is refused and the old one stays.
  b.client->LeaveRoom();
  // Leaving needs the server's answer. Waiting for ready keeps the rename and the later join from
  // being issued while bob is still on his way out.
  ASSERT_TRUE(h.RunUntil([&] { return b.client->IsConnectedAndReady() && !b.client->InRoom(); }));
  // The refusal comes back from the server as an error and does not end the connection, so bob can
  // join again at once and still carries his old name.
  b.client->SetNickname(std::string(65, 'x'));
  Settle();
  EXPECT_TRUE(b.log.Saw("error bad message"));
  b.client->JoinRoom("arena");
  ASSERT_TRUE(h.RunUntil([&] { return b.client->InRoom(); }));
  Settle();
  EXPECT_EQ(b.client->LocalPlayer()->nickname, "bob");
}

TEST_F(RoomTest, ServerAssignsUniqueNamesWhenNoneIsGiven) {
  Peer& a = Host("ann");
  Peer& b = Host("bob");
  EXPECT_FALSE(a.client->CurrentRoom()->name.empty());
  EXPECT_NE(a.client->CurrentRoom()->name, b.client->CurrentRoom()->name);
}

// The rooms are prepared so that each request has one reason to fail: "full" holds two of two
// players, "closed" is shut, and "nowhere" does not exist. Creating "full" again fails on its
// name, whatever its occupancy.
TEST_F(RoomTest, RefusalsCarryCodeAndMessage) {
  RoomOptions two = QuickMatch(2);
  Host("ann", "full", two);
  Joiner("bob", "full");
  Peer& closedHost = Host("cid", "closed");
  closedHost.client->SetRoomOpen(false);
  Settle();
  Peer& x = h.AddConnected("xan");
  struct Case {
    std::function<void()> request;
    const char* expected;
  } cases[] = {
      {[&] { x.client->JoinRoom("full"); }, "join-failed room full"},
      {[&] { x.client->JoinRoom("closed"); }, "join-failed room closed"},
      {[&] { x.client->JoinRoom("nowhere"); }, "join-failed room not found"},
      {[&] { x.client->CreateRoom("full", QuickMatch()); }, "create-failed name taken"},
      {[&] {
         x.client->JoinRandomRoom({{"isInMatchmaking", false}});
       },
       "random-failed no match found"},
      {[&] {
         RoomOptions bad;
         bad.maxPlayers = 1000;
         x.client->CreateRoom("big", bad);
       },
       "create-failed invalid options"},
  };
  for (auto& c : cases) {
    // Without clearing, a line or message left by an earlier case could satisfy this one. Creating
    // and joining both put the client into Joining right away, and a refusal must bring it back to
    // Ready, or the next case could not start.
    x.log.Clear();
    c.request();
    EXPECT_EQ(x.client->State(), ClientState::Joining);
    h.Step(3);
    EXPECT_TRUE(x.log.Saw(c.expected)) << c.expected;
    EXPECT_FALSE(x.log.lastMessage.empty());
    EXPECT_EQ(x.client->State(), ClientState::Ready) << "a refusal returns to ready";
  }
}

// Rooms are made in the order custom, quick-old, quick-new, quick-hidden, and the search takes the
// oldest match. A size of 0 accepts any room: matchmaking rooms then yield quick-old, while a size
// of 8 skips it and yields quick-new. With no filter at all the oldest room, custom, wins. The
// hidden room is never the expected answer.
TEST_F(RoomTest, JoinRandomHonoursPropertyAndSizeFiltersAndPicksTheOldest) {
  RoomOptions custom = QuickMatch(6);
  custom.initial["isInMatchmaking"] = false;
  Host("c1", "custom", custom);
  Host("q1", "quick-old", QuickMatch(4));
  Host("q2", "quick-new", QuickMatch(8));
  Peer& hidden = Host("q3", "quick-hidden", QuickMatch(4));
  hidden.client->SetRoomVisible(false);
  Settle();
  struct Case {
    Properties expected;
    int maxPlayers;
    const char* room;
  } cases[] = {
      {{{"isInMatchmaking", true}}, 0, "quick-old"},
      {{{"isInMatchmaking", true}}, 8, "quick-new"},
      {{{"isInMatchmaking", false}}, 0, "custom"},
      {{}, 0, "custom"},
  };
  for (auto& c : cases) {
    Peer& p = h.AddConnected("seeker");
    p.client->JoinRandomRoom(c.expected, c.maxPlayers);
    ASSERT_TRUE(h.RunUntil([&] { return p.client->InRoom(); }));
    EXPECT_EQ(p.client->CurrentRoom()->name, c.room);
    // The seeker leaves again so that every case meets the same rooms with the same occupancy.
    p.client->LeaveRoom();
    h.Step(3);
  }
}

// Cid, number 3, leaves first, and then ann, number 1. That leaves 2 and 4, so bob becomes master
// and both remaining clients must agree on it. A leaver stays in Leaving until the server has
// answered; its second "ready" line follows the one from connecting.
TEST_F(RoomTest, LeavingReturnsToReadyAndMasterPassesToLowestNumber) {
  Peer& a = Host("ann", "r");
  Peer& b = Joiner("bob", "r");
  Peer& c = Joiner("cid", "r");
  Peer& d = Joiner("dan", "r");
  c.client->LeaveRoom();
  EXPECT_EQ(c.client->State(), ClientState::Leaving);
  Settle();
  EXPECT_EQ(c.client->State(), ClientState::Ready);
  EXPECT_TRUE(c.log.Saw("left"));
  EXPECT_EQ(c.log.Count("ready"), 2) << "ready again after leaving a room";
  a.client->LeaveRoom();
  Settle();
  EXPECT_TRUE(b.client->IsMasterClient());
  for (Peer* p : {&b, &d}) {
    EXPECT_TRUE(p->log.Saw("gone 1"));
    EXPECT_TRUE(p->log.Saw("master 2")) << p->name;
    EXPECT_EQ(p->client->MasterClient()->number, 2);
  }
}

// The writer gets no early view of its own change: bob reads the old properties until the server's
// notification arrives, just as ann does. This gives all members the same sequence of values, also
// when two of them write the same key.
TEST_F(RoomTest, RoomPropertiesReachEveryoneIncludingWriterOnlyByNotification) {
  Peer& a = Host("ann", "r");
  Peer& b = Joiner("bob", "r");
  b.client->SetRoomProperties({{"gameStartsIn", 12.5}, {"rankings", std::vector<std::string>{"bob", "ann"}}});
  EXPECT_FALSE(Has(b.client->RoomProperties(), "gameStartsIn")) << "not applied at the moment of the write";
  Settle();
  for (Peer* p : {&a, &b}) {
    ASSERT_FALSE(p->log.roomChanges.empty()) << p->name;
    EXPECT_TRUE(p->log.Saw("room-props gameStartsIn,rankings"));
    EXPECT_EQ(GetOr(p->client->RoomProperties(), "gameStartsIn", 0.0), 12.5);
  }
  // Last writer wins; a null removes the key.
  a.client->SetRoomProperties({{"gameStartTime", 1.0}});
  // Both writes are sent before the next step. Bob's is issued second, so his 2.0 is the value
  // expected to remain.
  b.client->SetRoomProperties({{"gameStartTime", 2.0}, {"rankings", std::monostate{}}});
  Settle();
  EXPECT_EQ(GetOr(a.client->RoomProperties(), "gameStartTime", 0.0), 2.0);
  EXPECT_FALSE(Has(a.client->RoomProperties(), "rankings"));
}

// Player properties are addressed by number, here 2 for bob. He may write his own and ann may
// write them as master, but cid may do neither. The notification names the keys in sorted order,
// "cosmetics,score", although score was written first.
TEST_F(RoomTest, PlayerPropertiesAreWrittenByTheParticipantOrTheMaster) {
  Peer& a = Host("ann", "r");
  Peer& b = Joiner("bob", "r");
  Peer& c = Joiner("cid", "r");
  b.client->SetLocalPlayerProperties(
      {{"score", std::int32_t{-1}}, {"cosmetics", std::vector<std::int32_t>{1, 2, 3, -1, -1}}});
  a.client->SetPlayerProperties(2, {{"kills", std::int32_t{3}}});
  Settle();
  EXPECT_TRUE(c.log.Saw("player-props 2 cosmetics,score"));
  EXPECT_EQ(GetOr(c.client->FindPlayer(2)->props, "kills", 0), 3);
  // A non-master writing someone else's set: refused locally and by the server.
  EXPECT_FALSE(c.client->SetPlayerProperties(2, {{"kills", std::int32_t{99}}}));
  Settle();
  EXPECT_EQ(GetOr(a.client->FindPlayer(2)->props, "kills", 0), 3);
  // Late joiners see current values.
  Peer& d = Joiner("dan", "r");
  // The fallback of 0 differs from the stored -1, so a missing property cannot pass for the real
  // value.
  EXPECT_EQ(GetOr(d.client->FindPlayer(2)->props, "score", 0), -1);
}

TEST_F(RoomTest, KickCloseAndHideAreForTheMasterOnly) {
  Peer& a = Host("ann", "r");
  Peer& b = Joiner("bob", "r");
  Peer& c = Joiner("cid", "r");
  EXPECT_FALSE(b.client->Kick(3));
  EXPECT_FALSE(b.client->SetRoomOpen(false));
  ASSERT_TRUE(a.client->Kick(3));
  Settle();
  EXPECT_TRUE(c.log.Saw("kicked"));
  EXPECT_FALSE(c.client->InRoom());
  EXPECT_TRUE(b.log.Saw("gone 3"));
  // The removed player cannot come straight back, by name or by matchmaking.
  c.client->JoinRoom("r");
  Settle();
  EXPECT_FALSE(c.client->InRoom());
  EXPECT_TRUE(c.log.Saw("join-failed not allowed")) << c.log.lastMessage;
  EXPECT_NE(c.log.lastMessage.find("removed"), std::string::npos);
  c.client->JoinRandomRoom();
  Settle();
  EXPECT_FALSE(c.client->CurrentRoom() && c.client->CurrentRoom()->name == "r");
  a.client->SetRoomOpen(false);
  a.client->SetRoomVisible(false);
  Settle();
  EXPECT_TRUE(b.log.Saw("flags closed hidden"));
  EXPECT_FALSE(b.client->CurrentRoom()->open);
}

// Joining the lobby brings a first list even when there are no rooms. The room then changes three
// times, by its creation and two joins, yet at most three lists may arrive in total, counting the
// empty one, so at least two changes must share an update. Closing keeps the entry in the list;
// hiding removes it.
TEST_F(RoomTest, LobbyListsVisibleRoomsWithListedPropertiesAndCoalescesUpdates) {
  Peer& watcher = h.AddConnected("watch");
  watcher.client->JoinLobby();
  h.Step(2);
  EXPECT_TRUE(watcher.log.Saw("lobby"));
  EXPECT_TRUE(watcher.log.Saw("room-list 0"));
  RoomOptions custom = QuickMatch(4);
  custom.initial["isInMatchmaking"] = false;
  custom.initial["secret"] = std::string("not listed");
  Peer& a = Host("ann", "a", custom);
  Joiner("bob", "a");
  Joiner("cid", "a");
  // List updates are sent at intervals, so a few steps are not enough here; half a second lets the
  // pending one go out.
  h.RunFor(0.5);
  ASSERT_EQ(watcher.log.lastRoomList.size(), 1u);
  const RoomInfo& info = watcher.log.lastRoomList[0];
  EXPECT_EQ(info.name, "a");
  EXPECT_EQ(info.players, 3);
  EXPECT_EQ(info.maxPlayers, 4);
  EXPECT_TRUE(info.open);
  EXPECT_EQ(info.listed.size(), 2u);
  EXPECT_FALSE(Has(info.listed, "secret"));
  EXPECT_LE(watcher.log.Starting("room-list").size(), 3u) << "three joins within one interval coalesce";
  a.client->SetRoomOpen(false);
  h.RunFor(0.5);
  EXPECT_FALSE(watcher.log.lastRoomList[0].open) << "a closed room stays listed as closed";
  a.client->SetRoomVisible(false);
  h.RunFor(0.5);
  EXPECT_TRUE(watcher.log.lastRoomList.empty());
}

// The room may stand empty for two seconds. Bob arrives after one and gets number 2 even though
// ann, number 1, is gone, and as the only member he is master. When he leaves, the time starts
// afresh, and 2.5 seconds later the room no longer exists.
TEST_F(RoomTest, EmptyRoomLivesForItsLifetime) {
  RoomOptions keep = QuickMatch();
  keep.emptyRoomTtl = 2;
  Peer& a = Host("ann", "kept", keep);
  a.client->LeaveRoom();
  h.RunFor(1);
  Peer& b = h.AddConnected("bob");
  b.client->JoinRoom("kept");
  ASSERT_TRUE(h.RunUntil([&] { return b.client->InRoom(); }));
  EXPECT_EQ(b.client->LocalNumber(), 2) << "numbers are not reused in a room";
  EXPECT_TRUE(b.client->IsMasterClient());
  b.client->LeaveRoom();
  h.RunFor(2.5);
  b.client->JoinRoom("kept");
  h.Step(3);
  EXPECT_TRUE(b.log.Saw("join-failed room not found"));
}

// A separate harness is needed because the region is set when the server is built. The client asks
// for "us" and is turned away by an "eu" server, and the message has to name the region that the
// server does serve.
TEST_F(RoomTest, WrongRegionIsRefusedWithAReason) {
  test::HarnessOptions o;
  o.server.region = "eu";
  NetHarness eu(o);
  auto& p = eu.AddClient("ann");
  p.client->Connect("0.1", "ann", "us");
  eu.Step(10);
  EXPECT_EQ(p.client->State(), ClientState::Disconnected);
  EXPECT_TRUE(p.log.Saw("disconnected refused by the server"));
  EXPECT_NE(p.log.lastMessage.find("eu"), std::string::npos);
}

// Rooms are kept apart by game version: to a client on another version an existing room looks just
// like one that was never created.
TEST_F(RoomTest, GameVersionsDoNotMeet) {
  Host("ann", "r");
  Peer& old = h.AddConnected("old", "0.0");
  old.client->JoinRoom("r");
  h.Step(3);
  EXPECT_TRUE(old.log.Saw("join-failed room not found"));
}

// The transport factory returns null, so there is nothing to wait for: Connect reports failure
// both by its return value and to the listener before it returns, with no call to Service.
TEST_F(RoomTest, NoServerMeansConnectFails) {
  net::Client lonely([](const std::string&) { return nullptr; }, [] { return 0.0; });
  test::EventLog log;
  lonely.AddListener(&log);
  EXPECT_FALSE(lonely.Connect("0.1", "ann", "eu"));
  EXPECT_TRUE(log.Saw("disconnected could not connect"));
  EXPECT_EQ(lonely.State(), ClientState::Disconnected);
}

}  // namespace
}  // namespace net
