// The service's referee seat: a room's master client from its first entrant
// on is a participant the service connects inside its own process. It counts
// in no room size, list or player count; nobody on the wire can take its
// place; the host (the longest-standing player) keeps the kicks; it leaves a
// room that empties, and should it go, the first player is master again. A
// bench's synthetic rooms (a name prefix the server is given) have none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/Client.h"
#include "net/InProcessPeers.h"
#include "net/MemoryTransport.h"
#include "net/Server.h"
#include "support/EventLog.h"

namespace {

using namespace net;

struct Asked : RefereeHost {
  std::vector<std::string> rooms;
  void RoomNeedsReferee(const std::string& room, const std::string& version) override {
    rooms.push_back(room + "@" + version);
  }
};

class RefereeSeat : public testing::Test {
 protected:
  struct Member {
    std::unique_ptr<Client> client;
    test::EventLog log;
  };

  RefereeSeat()
      : wire_([this] { return now_; }), peers_(wire_.Listen()), server_(peers_, Config(), [this] { return now_; }) {
    server_.AttachReferees(&asked_);
  }
  static ServerConfig Config() {
    ServerConfig c;
    c.unrefereedPrefix = "bench-";
    return c;
  }

  Member& Connect(const std::string& name, bool inProcess = false) {
    auto& m = *members_.emplace_back(std::make_unique<Member>());
    TransportFactory factory = [this, inProcess](const std::string&) -> std::unique_ptr<ClientTransport> {
      return inProcess ? peers_.Connect() : wire_.Connect();
    };
    m.client = std::make_unique<Client>(factory, [this] { return now_; });
    m.client->AddListener(&m.log);
    m.client->Connect("0.3", name, "");
    EXPECT_TRUE(Until([&] { return m.client->IsConnectedAndReady(); }));
    return m;
  }
  // The service's referee of `room`, as the referee host would connect it.
  Member& Referee(const std::string& room) {
    Member& r = Connect("referee", true);
    r.client->JoinRoom(room);
    EXPECT_TRUE(Until([&] { return r.client->InRoom(); }));
    return r;
  }
  bool Until(const std::function<bool()>& done, int steps = 200) {
    for (int i = 0; i < steps; ++i) {
      if (done()) return true;
      now_ += 0.01;
      server_.Step();
      for (auto& m : members_) m->client->Service();
    }
    return done();
  }

  double now_ = 100;
  MemoryNetwork wire_;
  InProcessPeers peers_;
  Server server_;
  Asked asked_;
  std::vector<std::unique_ptr<Member>> members_;
};

RoomOptions OfTwo() {
  RoomOptions o;
  o.maxPlayers = 2;
  o.masterOnly = {"started"};
  return o;
}

TEST_F(RefereeSeat, TheRefereeIsTheMasterAndCountsInNoSizeOrList) {
  Member& ann = Connect("ann");
  ann.client->CreateRoom("duel", OfTwo());
  ASSERT_TRUE(Until([&] { return ann.client->InRoom(); }));
  ASSERT_EQ(asked_.rooms, std::vector<std::string>{"duel@0.3"});
  // The seat is the referee's from the start: the creator is no master.
  EXPECT_FALSE(ann.client->IsMasterClient());
  EXPECT_TRUE(ann.client->IsHost());
  Member& ref = Referee("duel");
  EXPECT_TRUE(ref.client->IsMasterClient());
  EXPECT_EQ(ref.client->LocalPlayer(), nullptr) << "the referee is no player of the room";
  EXPECT_EQ(ref.client->CurrentRoom()->PlayerCount(), 1u);
  Member& bob = Connect("bob");
  bob.client->JoinRoom("duel");
  ASSERT_TRUE(Until([&] { return bob.client->InRoom() && ref.log.Starting("entered").size() == 1; }));
  // A room of two holds its two players beside the referee.
  EXPECT_EQ(bob.client->CurrentRoom()->PlayerCount(), 2u);
  EXPECT_EQ(bob.client->MasterNumber(), ref.client->LocalNumber());
  EXPECT_EQ(bob.client->MasterClient(), nullptr);
  EXPECT_FALSE(bob.client->IsHost());
  Member& lobby = Connect("cat");
  lobby.client->JoinLobby();
  ASSERT_TRUE(Until([&] { return !lobby.client->RoomList().empty(); }));
  EXPECT_EQ(lobby.client->RoomList()[0].players, 2);
  lobby.client->JoinRoom("duel");
  ASSERT_TRUE(Until([&] { return lobby.log.Starting("join-failed").size() == 1; }));
  EXPECT_EQ(lobby.log.lastError, ErrorCode::RoomFull);
  // Master-only keys are the referee's: the host's write is refused, its own goes through.
  ann.client->SetRoomProperties({{"started", true}});
  ref.client->SetRoomProperties({{"started", false}});
  ASSERT_TRUE(Until([&] { return net::Has(bob.client->RoomProperties(), "started"); }));
  EXPECT_EQ(bob.client->RoomProperties().at("started"), Value(false));
  ASSERT_FALSE(ann.log.Starting("error").empty());
  EXPECT_EQ(ann.log.lastError, ErrorCode::NotAllowed);
}

TEST_F(RefereeSeat, ARoomOfTheUnrefereedPrefixHasItsFirstMemberAsMaster) {
  Member& ann = Connect("ann");
  ann.client->CreateRoom("bench-1", OfTwo());
  Member& bob = Connect("bob");
  bob.client->CreateRoom("bench", OfTwo());
  ASSERT_TRUE(Until([&] { return ann.client->InRoom() && bob.client->InRoom(); }));
  EXPECT_TRUE(ann.client->IsMasterClient());
  // Only the prefix itself counts: "bench" is no "bench-" room.
  EXPECT_FALSE(bob.client->IsMasterClient());
  EXPECT_EQ(asked_.rooms, std::vector<std::string>{"bench@0.3"});
}

TEST_F(RefereeSeat, NobodyOnTheWireTakesTheRefereesPlace) {
  Member& ann = Connect("ann");
  ann.client->CreateRoom("duel", OfTwo());
  ASSERT_TRUE(Until([&] { return ann.client->InRoom(); }));
  // A wire client joining by name is an ordinary player, not the awaited referee.
  Member& mal = Connect("referee");
  mal.client->JoinRoom("duel");
  ASSERT_TRUE(Until([&] { return mal.client->InRoom(); }));
  EXPECT_FALSE(mal.client->IsMasterClient());
  EXPECT_NE(mal.client->LocalPlayer(), nullptr);
  // An in-process connection takes no room that awaits no referee.
  Member& ref = Referee("duel");
  EXPECT_TRUE(ref.client->IsMasterClient());
  Member& stray = Connect("stray", true);
  stray.client->JoinRoom("duel");
  ASSERT_TRUE(Until([&] { return stray.log.Starting("join-failed").size() == 1; }));
  EXPECT_EQ(stray.log.lastError, ErrorCode::RoomNotFound);
}

TEST_F(RefereeSeat, TheHostKicksAndTheFirstPlayerIsMasterWhenTheRefereeGoes) {
  Member& ann = Connect("ann");
  RoomOptions o = OfTwo();
  o.maxPlayers = 3;
  ann.client->CreateRoom("room", o);
  ASSERT_TRUE(Until([&] { return ann.client->InRoom(); }));
  Member& ref = Referee("room");
  Member& bob = Connect("bob");
  Member& cat = Connect("cat");
  for (Member* m : {&bob, &cat}) m->client->JoinRoom("room");
  ASSERT_TRUE(Until([&] { return bob.client->InRoom() && cat.client->InRoom(); }));
  // Only the host kicks (besides the master client).
  EXPECT_FALSE(bob.client->Kick(cat.client->LocalNumber()));
  ASSERT_TRUE(ann.client->Kick(cat.client->LocalNumber()));
  ASSERT_TRUE(Until([&] { return cat.log.Saw("kicked"); }));
  // The referee going makes the first player master.
  ref.client->LeaveRoom();
  ASSERT_TRUE(Until([&] { return ann.client->IsMasterClient() && bob.log.Saw("master 1"); }));
  EXPECT_EQ(bob.client->MasterNumber(), ann.client->LocalNumber());
}

TEST_F(RefereeSeat, TheRefereeLeavesARoomThatEmptiesAndANewcomerGetsANewOne) {
  Member& ann = Connect("ann");
  RoomOptions o = OfTwo();
  o.emptyRoomTtl = 30;
  ann.client->CreateRoom("held", o);
  ASSERT_TRUE(Until([&] { return ann.client->InRoom(); }));
  Member& ref = Referee("held");
  ann.client->LeaveRoom();
  ASSERT_TRUE(Until([&] { return !ref.client->InRoom(); }));
  EXPECT_TRUE(ref.log.Saw("left"));
  ann.client->JoinRoom("held");
  ASSERT_TRUE(Until([&] { return ann.client->InRoom(); }));
  EXPECT_EQ(asked_.rooms.size(), 2u) << "the room asks again for a referee";
  EXPECT_FALSE(ann.client->IsMasterClient());
}

}  // namespace
