// A member whose connection is lost comes back into its room as itself, with
// the token only it was given, while the service keeps its place.
#include <gtest/gtest.h>

#include "support/NetHarness.h"
#include "support/RawPeer.h"

namespace net {
namespace {

using test::HarnessOptions;
using test::NetHarness;
using Peer = NetHarness::Peer;

HarnessOptions KeepFor(double seconds) {
  HarnessOptions o;
  o.server.limits.seatKeepSeconds = seconds;
  return o;
}

class RejoinTest : public ::testing::Test {
 protected:
  NetHarness h{KeepFor(30)};
  // ann hosts "arena" with a score, bob joins; the room is then closed to newcomers.
  void Play() {
    ann = &h.AddConnected("ann");
    RoomOptions o;
    o.maxPlayers = 4;
    ann->client->CreateRoom("arena", o);
    ASSERT_TRUE(h.RunUntil([&] { return ann->client->InRoom(); }));
    bob = &h.AddConnected("bob");
    bob->client->JoinRoom("arena");
    ASSERT_TRUE(h.RunUntil([&] { return bob->client->InRoom(); }));
    bob->client->SetLocalPlayerProperties({{"kills", std::int32_t{3}}, {"character", std::int32_t{2}}});
    ann->client->SetRoomOpen(false);
    h.Step(5);
  }
  // Connects `p` again and asks for its place back.
  void ComeBack(Peer& p) {
    p.client->Connect("0.1", p.name, "eu");
    ASSERT_TRUE(h.RunUntil([&] { return p.client->IsConnectedAndReady(); }));
    p.log.Clear();
    ASSERT_TRUE(p.client->Rejoin());
    h.RunUntil([&] { return p.client->InRoom() || p.log.Starting("join-failed").size() > 0; });
  }
  Peer* ann = nullptr;
  Peer* bob = nullptr;
};

TEST_F(RejoinTest, ALostMemberComesBackAsItselfIntoItsClosedRoom) {
  Play();
  h.LoseConnection(*bob);
  ASSERT_TRUE(h.RunUntil([&] { return !bob->client->IsConnected(); }));
  EXPECT_EQ(bob->client->LostRoom(), "arena");
  ASSERT_TRUE(h.RunUntil([&] { return ann->log.Saw("gone 2"); }));
  ann->log.Clear();

  ComeBack(*bob);
  ASSERT_TRUE(bob->client->InRoom()) << testing::PrintToString(bob->log.lines);
  EXPECT_EQ(bob->client->LocalNumber(), 2);
  EXPECT_EQ(bob->client->LocalPlayer()->nickname, "bob");
  EXPECT_EQ(bob->client->LocalPlayer()->props.at("kills"), Value(std::int32_t{3}));
  EXPECT_EQ(bob->client->LostRoom(), "");
  // The others see the same participant enter again, with what it had.
  ASSERT_TRUE(h.RunUntil([&] { return ann->log.Saw("entered 2"); }));
  const Player* back = ann->client->FindPlayer(2);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->props.at("character"), Value(std::int32_t{2}));
  EXPECT_EQ(ann->client->CurrentRoom()->PlayerCount(), 2u);
}

TEST_F(RejoinTest, APlaceIsKeptOnlyForALostConnectionAndOnlyForItsToken) {
  Play();
  // Each member is told a token of its own.
  test::RawPeer raw(h);
  raw.Hello("raw");
  ann->client->SetRoomOpen(true);
  h.Step(3);
  raw.JoinRoom("arena");
  ASSERT_NE(raw.Last<JoinedRoom>(), nullptr);
  const JoinedRoom joined = *raw.Last<JoinedRoom>();
  EXPECT_EQ(joined.seat.size(), 32u);

  // A made-up token takes no place, not even one of a lost member.
  h.LoseConnection(*bob);
  ASSERT_TRUE(h.RunUntil([&] { return !bob->client->IsConnected(); }));
  test::RawPeer eve(h);
  eve.Hello("eve");
  std::string near = joined.seat;
  near.back() = near.back() == '0' ? '1' : '0';
  for (const std::string& forged : {std::string(32, '0'), near, std::string(), joined.seat + "0"}) {
    eve.Send(Rejoin{.seat = forged});
    eve.Pump();
    const JoinFailed* refused = eve.Last<JoinFailed>();
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->code, ErrorCode::RoomNotFound);
    EXPECT_EQ(eve.Count<JoinedRoom>(), 0) << "token " << forged;
    eve.inbox.clear();
  }

  // A token works once.
  ComeBack(*bob);
  ASSERT_TRUE(bob->client->InRoom());
  EXPECT_FALSE(bob->client->Rejoin());

  // A leave keeps no place, nor does a kick.
  bob->client->LeaveRoom();
  ASSERT_TRUE(h.RunUntil([&] { return !bob->client->InRoom() && bob->client->IsConnectedAndReady(); }));
  bob->client->Disconnect();
  EXPECT_EQ(bob->client->LostRoom(), "");
  ann->client->Kick(joined.you);
  raw.Pump();
  ASSERT_EQ(raw.Count<LeftRoom>(), 1);
  raw.Send(Rejoin{.seat = joined.seat});
  raw.Pump();
  EXPECT_EQ(raw.Count<JoinedRoom>(), 1) << "the kicked member's token takes it nowhere";
}

TEST_F(RejoinTest, ARoomEmptiedByALossWaitsForTheReturnUntilThePlaceExpires) {
  Play();
  bob->client->LeaveRoom();
  h.LoseConnection(*ann);
  ASSERT_TRUE(h.RunUntil([&] { return !ann->client->IsConnected(); }));
  h.RunFor(20);
  EXPECT_EQ(h.server().Stats().rooms, 1u) << "the room waits for its lost member";
  ComeBack(*ann);
  ASSERT_TRUE(ann->client->InRoom()) << testing::PrintToString(ann->log.lines);
  EXPECT_EQ(ann->client->LocalNumber(), 1);

  // Past the keeping time the place and the room are gone.
  h.LoseConnection(*ann);
  ASSERT_TRUE(h.RunUntil([&] { return !ann->client->IsConnected(); }));
  h.RunFor(31);
  EXPECT_EQ(h.server().Stats().rooms, 0u);
  ComeBack(*ann);
  EXPECT_FALSE(ann->client->InRoom());
  EXPECT_TRUE(ann->log.Saw("join-failed room not found")) << testing::PrintToString(ann->log.lines);
  EXPECT_EQ(ann->client->LostRoom(), "arena") << "kept until the game gives up on it";
}

TEST_F(RejoinTest, AReturnBeforeTheServiceNoticedTheLossTakesThePlaceOver) {
  Play();
  h.LoseConnection(*bob, false);
  ASSERT_TRUE(h.RunUntil([&] { return !bob->client->IsConnected(); }));
  h.Step(10);
  EXPECT_EQ(ann->client->CurrentRoom()->PlayerCount(), 2u) << "the service has not noticed";
  ComeBack(*bob);
  ASSERT_TRUE(bob->client->InRoom()) << testing::PrintToString(bob->log.lines);
  EXPECT_EQ(bob->client->LocalNumber(), 2);
  EXPECT_EQ(bob->client->LocalPlayer()->props.at("kills"), Value(std::int32_t{3}));
  h.Step(5);
  EXPECT_EQ(ann->client->CurrentRoom()->PlayerCount(), 2u);
  EXPECT_EQ(h.server().Stats().peers, 2u) << "the stale connection is closed";
}

}  // namespace
}  // namespace net
