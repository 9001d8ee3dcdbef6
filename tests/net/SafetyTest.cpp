// The server against clients that do not play by the rules: malformed bytes,
// operations without the right, oversized content and floods. None of it may
// crash the server or disturb other rooms.
#include <gtest/gtest.h>

#include "net/MemoryTransport.h"
#include "support/NetHarness.h"
#include "support/RawPeer.h"

namespace net {
namespace {

using test::NetHarness;
using test::RawPeer;

// Two honest clients share the room "r": ann creates it and bob joins second. The tests name ann
// as participant 1 and treat a raw peer that joins later as a non-master. They then judge the
// damage by what ann and bob still see.
class SafetyTest : public ::testing::Test {
 protected:
  NetHarness h;
  NetHarness::Peer* a = nullptr;
  NetHarness::Peer* b = nullptr;
  std::uint32_t aObject = 0;

  // The order matters: the room has to exist before bob joins, and bob has to be in it before ann
  // creates the object, because the object's id is read from bob's log. Taking it there also shows
  // that the creation was relayed.
  void SetUp() override {
    a = &h.AddConnected("ann");
    RoomOptions o;
    o.maxPlayers = 8;
    a->client->CreateRoom("r", o);
    h.RunUntil([&] { return a->client->InRoom(); });
    b = &h.AddConnected("bob");
    b->client->JoinRoom("r");
    h.RunUntil([&] { return b->client->InRoom(); });
    a->client->CreateObject("Player", {}, 0);
    h.RunUntil([&] { return !b->log.created.empty(); });
    aObject = b->log.created.back().info.id;
  }
  // The honest room still works: a property write goes round.
  void ExpectRoomStillWorks() {
    // The counter runs across all tests in the process, so each call probes with a fresh key. With
    // a fixed key, a second call in the same room would pass on the property left by the first.
    static int n = 0;
    const std::string key = "probe" + std::to_string(++n);
    a->client->SetRoomProperties({{key, std::int32_t{n}}});
    // Three steps carry the write to the server and on to bob. The check reads bob's copy, since
    // ann's own copy would not prove a relay.
    h.Step(3);
    EXPECT_TRUE(Has(b->client->RoomProperties(), key));
  }
};

TEST_F(SafetyTest, GarbageIsAnsweredWithAnErrorAndRepeatedGarbageDisconnects) {
  RawPeer raw(h);
  raw.Pump();
  raw.SendBytes({0xc1});  // never valid in MessagePack
  raw.Pump();
  EXPECT_EQ(raw.LastError(), ErrorCode::BadMessage);
  EXPECT_FALSE(raw.disconnected);
  // 0x92 opens a MessagePack array of two and 0x01 is its first element, so decoding starts well
  // and breaks on the second. One bad packet costs an error; thirty more cost the connection.
  for (int i = 0; i < 30; ++i) raw.SendBytes({0x92, 0x01, 0xc1});
  raw.Pump();
  EXPECT_TRUE(raw.disconnected);
  EXPECT_GE(h.server().Stats().disconnectsForAbuse, 1u);
  ExpectRoomStillWorks();
}

TEST_F(SafetyTest, OperationsBeforeTheHandshakeAreRefused) {
  RawPeer raw(h);
  raw.Pump();
  // The connection is open, but no Hello has gone out.
  raw.Send(JoinRoom{.name = "r"});
  raw.Pump();
  EXPECT_EQ(raw.LastError(), ErrorCode::NotReady);
  // The error alone would not prove that the join was dropped, so the absence of a JoinedRoom is
  // checked as well.
  EXPECT_EQ(raw.Last<JoinedRoom>(), nullptr);
}

TEST_F(SafetyTest, HandshakeWithOversizedNicknameIsRefused) {
  RawPeer raw(h);
  raw.Pump();
  // Unlike a first garbage packet, which leaves the peer connected, a refused handshake ends the
  // connection at once.
  raw.Hello(std::string(500, 'x'));
  EXPECT_EQ(raw.LastError(), ErrorCode::BadMessage);
  EXPECT_TRUE(raw.disconnected);
}

// Every client shows, reports and stores names: one that is not UTF-8 text
// is refused with the reason, at the handshake, on a rename and as a room name.
TEST_F(SafetyTest, NamesThatAreNotUtf8AreRefusedWithTheReason) {
  NetHarness::Peer& bad = h.AddClient("bad");
  bad.client->Connect("0.1", "\xFF", "eu");
  ASSERT_TRUE(h.RunUntil([&] { return bad.client->State() == ClientState::Disconnected; }));
  EXPECT_TRUE(bad.log.Saw("disconnected refused by the server"));
  EXPECT_EQ(bad.log.lastMessage, "nickname is not valid UTF-8 text");

  NetHarness::Peer& cat = h.AddConnected("cat");
  cat.client->SetNickname("cat\xC3");
  h.Step(3);
  EXPECT_EQ(cat.log.lastError, ErrorCode::BadMessage);
  EXPECT_EQ(cat.log.lastMessage, "nickname is not valid UTF-8 text");
  cat.client->CreateRoom("room\xE2\x82", RoomOptions{});
  h.Step(3);
  EXPECT_TRUE(cat.log.Saw("create-failed invalid options"));
  EXPECT_EQ(cat.log.lastMessage, "room name is not valid UTF-8 text");
  // The refused rename did not take: the next room shows the old name.
  cat.client->JoinRoom("r");
  ASSERT_TRUE(h.RunUntil([&] { return cat.client->InRoom(); }));
  EXPECT_EQ(a->client->FindPlayer(cat.client->LocalNumber())->nickname, "cat");
  ExpectRoomStillWorks();
}

TEST_F(SafetyTest, RightsAreCheckedByTheServerNotTheClient) {
  RawPeer raw(h);
  raw.Pump();
  raw.Hello();
  raw.JoinRoom("r");
  ASSERT_NE(raw.Last<JoinedRoom>(), nullptr);
  const int me = raw.Last<JoinedRoom>()->you;
  struct Case {
    const char* what;
    std::function<void()> send;
  } cases[] = {
      {"write another participant's properties",
       [&] {
         raw.Send(SetPlayerProps{.number = 1, .props = {{"kills", std::int32_t{99}}}});
       }},
      {"destroy another's object", [&] { raw.Send(DestroyObject{.id = aObject}); }},
      {"kick as non-master", [&] { raw.Send(Kick{.number = 1, .reason = {}}); }},
      {"close as non-master", [&] { raw.Send(SetRoomFlags{.open = 0, .visible = -1}); }},
      {"load a scene as non-master", [&] { raw.Send(LoadScene{.name = "Game"}); }},
      {"create a room object as non-master",
       [&] {
         CreateObject m;
         m.blueprint = "Bot";
         m.roomObject = true;
         raw.Send(m);
       }},
  };
  for (const auto& c : cases) {
    raw.inbox.clear();
    c.send();
    raw.Pump();
    EXPECT_EQ(raw.LastError(), ErrorCode::NotAllowed) << c.what;
  }
  // Object ids are proposed by the creator: one with another participant's
  // number, or one already in use, is refused.
  for (std::uint32_t forged : {ObjectIdFor(1, 77), aObject, ObjectIdFor(me, 0)}) {
    raw.inbox.clear();
    CreateObject m;
    m.blueprint = "Player";
    m.id = forged;
    raw.Send(m);
    raw.Pump();
    EXPECT_EQ(raw.LastError(), ErrorCode::BadMessage) << forged;
  }
  EXPECT_EQ(b->client->FindObject(ObjectIdFor(1, 77)), nullptr);
  EXPECT_EQ(GetOr(a->client->FindPlayer(1)->props, "kills", 0), 0);
  EXPECT_NE(b->client->FindObject(aObject), nullptr);
  EXPECT_TRUE(a->client->InRoom());
  EXPECT_TRUE(b->client->CurrentRoom()->open);
  // Own properties are fine, and the sender is the one the server knows.
  raw.Send(SetPlayerProps{.number = me, .props = {{"score", std::int32_t{-1}}}});
  raw.Pump();
  EXPECT_TRUE(a->log.Saw("player-props " + std::to_string(me) + " score"));
}

TEST_F(SafetyTest, StreamRecordsForObjectsOthersDriveAreNotRelayed) {
  RawPeer raw(h);
  raw.Pump();
  raw.Hello();
  raw.JoinRoom("r");
  Bytes frame{kStreamUp};
  // The record names ann's object, while the sender is the raw peer.
  PutVarint(frame, aObject);
  PutVarint(frame, 1);
  frame.push_back(7);
  // Counted after the join, so only records relayed during the loop could change it.
  const std::size_t before = b->log.streams.size();
  for (int i = 0; i < 5; ++i) {
    raw.SendBytes(frame, Channel::Unreliable);
    raw.Pump(1);
  }
  EXPECT_EQ(b->log.streams.size(), before);
  raw.SendBytes({kStreamUp, 0xff, 0xff}, Channel::Unreliable);  // malformed: dropped
  raw.Pump();
  ExpectRoomStillWorks();
}

TEST_F(SafetyTest, OversizedContentIsRefused) {
  RawPeer raw(h);
  raw.Pump();
  raw.Hello();
  raw.JoinRoom("r");
  Properties many;
  for (int i = 0; i < 100; ++i) many["k" + std::to_string(i)] = std::int32_t{i};
  // The messages are encoded here and sent as raw bytes, so no client-side check can stop them
  // first. The last one is large by count alone: 9000 floats of 4 bytes are 36,000 bytes before
  // any framing.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"string value over the bound", Encode(SetRoomProps{.props = {{"s", std::string(5000, 'x')}}})},
      {"array value over the bound", Encode(SetRoomProps{.props = {{"a", std::vector<std::int32_t>(1000, 1)}}})},
      {"too many keys in one write", Encode(SetRoomProps{.props = many})},
      {"empty key", Encode(SetRoomProps{.props = {{"", true}}})},
      {"too many call arguments",
       Encode(CallOut{.objectId = aObject, .method = "Hurt", .target = Target::All, .args = Values(40, true)})},
      {"packet over the bound", Encode(SetRoomProps{.props = {{"big", std::vector<float>(9000, 1.f)}}})},
  };
  // All cases use one connection and each expects an answer, so the peer has to survive six bad
  // messages in a row. A much longer table could reach the point where repeated errors disconnect
  // it, as in the garbage test.
  for (const auto& c : cases) {
    raw.inbox.clear();
    raw.SendBytes(c.bytes);
    raw.Pump();
    EXPECT_EQ(raw.LastError(), ErrorCode::BadMessage) << c.what;
  }
  EXPECT_FALSE(Has(a->client->RoomProperties(), "s"));
  EXPECT_TRUE(a->log.calls.empty());
  ExpectRoomStillWorks();
}

TEST_F(SafetyTest, FloodsAreRateLimitedAndTheFlooderIsDisconnected) {
  RawPeer raw(h);
  raw.Pump();
  raw.Hello();
  // Each ping is valid and the peer has said Hello, so the rate is the only ground for the
  // disconnect. No pump runs in between, which makes them arrive as one burst.
  for (int i = 0; i < 2000; ++i) raw.Send(Ping{.clientTime = 0});
  raw.Pump();
  EXPECT_TRUE(raw.disconnected);
  ExpectRoomStillWorks();
}

}  // namespace
}  // namespace net

namespace net {
namespace {

// A service that does not check names (an older one) may still send a
// nickname that is not text: the client mends it on arrival, so the game only
// ever sees UTF-8.
TEST(ClientSafety, NicknamesThatAreNotTextAreMendedOnArrival) {
  double now = 0;
  MemoryNetwork network([&] { return now; });
  auto service = network.Listen();
  Client client([&](const std::string&) { return network.Connect(); }, [&] { return now; });
  ASSERT_TRUE(client.Connect("0.1", "ann", "eu"));
  auto serve = [&] {
    for (int i = 0; i < 10; ++i) {
      now += 0.02;
      TransportEvent ev;
      while (service->Poll(ev)) {
        if (ev.kind != TransportEvent::Kind::Received) continue;
        const ClientMessage m = DecodeClientMessage(ev.data);
        if (std::holds_alternative<Hello>(m)) service->Send(ev.peer, Channel::Reliable, Encode(Welcome{}));
        if (std::holds_alternative<JoinRoom>(m)) {
          JoinedRoom j;
          j.name = "r";
          j.you = j.master = 1;
          j.maxPlayers = 4;
          j.players = {{1, "ann", {}}, {2, "b\xFF", {}}};
          service->Send(ev.peer, Channel::Reliable, Encode(j));
          service->Send(ev.peer, Channel::Reliable, Encode(PlayerEntered{.player = {3, "\xC3", {}}}));
        }
      }
      service->Flush();
      client.Service();
    }
  };
  serve();
  ASSERT_TRUE(client.IsConnectedAndReady());
  client.JoinRoom("r");
  serve();
  ASSERT_TRUE(client.InRoom());
  ASSERT_NE(client.FindPlayer(2), nullptr);
  EXPECT_EQ(client.FindPlayer(2)->nickname, "b\xEF\xBF\xBD");
  ASSERT_NE(client.FindPlayer(3), nullptr);
  EXPECT_EQ(client.FindPlayer(3)->nickname, "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace net
