// Network objects as scene objects on every client: creation with data,
// remote calls by name, state streams, destruction, room objects after a
// master change, and scene loads that every member (and a late joiner) follows.
#include <gtest/gtest.h>

#include "network/Network.h"
#include "support/NetHarness.h"

using namespace platform;
using test::NetHarness;

namespace {

// A tiny networked component: answers "Bump", streams its x position.
class Mover : public Component, public StreamObserver {
 public:
  void Awake() override {
    view = GetComponent<NetworkView>();
    ++woken;
    sawIdInAwake = view && view->viewId() != 0;
    dataInAwake = view ? view->instantiationData().size() : 0;
    view->RegisterRpc(*this, "Bump", [this](const net::Values& args, const RpcInfo& info) {
      bumps += std::get<std::int32_t>(args.at(0));
      lastSender = info.sender;
    });
    view->Observe(this);
  }
  void OnStreamWrite(net::StreamWriter& out) override { out.Write(transform().position().x); }
  void OnStreamRead(net::StreamReader& in, double) override {
    float x = 0;
    if (in.Read(x)) received = x;
  }
  NetworkView* view = nullptr;
  bool sawIdInAwake = false;
  std::size_t dataInAwake = 0;
  int bumps = 0;
  int lastSender = 0;
  float received = -1;
  static inline int woken = 0;  // copies woken in this process, every client's
};

void RegisterGame(Context& ctx) {
  ctx.world().RegisterBlueprint("Mover", [](World& w) {
    GameObject* o = w.CreateObject("mover");
    o->AddComponent<NetworkView>();
    o->AddComponent<Mover>();
    return o;
  });
  ctx.scenes().Register("Menu", [](World& w) { w.CreateObject("menu"); });
  ctx.scenes().Register("Game", [](World& w) { w.CreateObject("arena"); });
}

struct NetworkTest : ::testing::Test {
  NetHarness h;
  NetHarness::Peer* a = nullptr;
  NetHarness::Peer* b = nullptr;
  Network& net(NetHarness::Peer* p) { return p->context->Get<Network>(); }
  Mover* MoverOn(NetHarness::Peer* p, std::uint32_t id) {
    NetworkView* v = net(p).Find(id);
    return v ? v->GetComponent<Mover>() : nullptr;
  }
  NetHarness::Peer& Join(const std::string& name, bool create) {
    NetHarness::Peer& p = h.AddConnected(name);
    RegisterGame(*p.context);
    if (create) {
      net::RoomOptions o;
      o.maxPlayers = 4;
      p.client->CreateRoom("r", o);
    } else {
      p.client->JoinRoom("r");
    }
    EXPECT_TRUE(h.RunUntil([&] { return p.client->InRoom(); }));
    return p;
  }
  void SetUp() override {
    a = &Join("ann", true);
    b = &Join("bob", false);
  }
};

TEST_F(NetworkTest, InstantiatedObjectIsThereAtOnceAndCopiedToOthers) {
  GameObject* mine = net(a).Instantiate("Mover", {3, 1, 0}, 0, 0, {std::int32_t{7}});
  ASSERT_NE(mine, nullptr);
  auto* view = mine->GetComponent<NetworkView>();
  EXPECT_NE(view->viewId(), 0u);
  EXPECT_TRUE(view->isMine());
  EXPECT_TRUE(mine->GetComponent<Mover>()->sawIdInAwake);
  const std::uint32_t id = view->viewId();
  ASSERT_TRUE(h.RunUntil([&] { return MoverOn(b, id) != nullptr; }));
  Mover* copy = MoverOn(b, id);
  EXPECT_TRUE(copy->sawIdInAwake);
  EXPECT_EQ(copy->dataInAwake, 1u);
  EXPECT_FALSE(copy->view->isMine());
  EXPECT_EQ(copy->view->ownerNumber(), a->client->LocalNumber());
  EXPECT_FLOAT_EQ(copy->transform().position().x, 3);
  // Unknown blueprints are refused here and nothing is sent.
  EXPECT_EQ(net(a).Instantiate("Nope", {}), nullptr);
}

TEST_F(NetworkTest, RemoteCallsReachTheirAudienceByName) {
  GameObject* mine = net(a).Instantiate("Mover", {0, 0, 0});
  NetworkView* view = mine->GetComponent<NetworkView>();
  const std::uint32_t id = view->viewId();
  view->Rpc("Bump", net::Target::All, {std::int32_t{2}});
  view->Rpc("Bump", net::Target::Others, {std::int32_t{10}});
  ASSERT_TRUE(h.RunUntil([&] { return MoverOn(b, id) && MoverOn(b, id)->bumps == 12; }));
  h.Step(5);
  EXPECT_EQ(mine->GetComponent<Mover>()->bumps, 2);
  EXPECT_EQ(MoverOn(b, id)->lastSender, a->client->LocalNumber());
  // The remote copy calls back to everyone through the server.
  MoverOn(b, id)->view->Rpc("Bump", net::Target::AllViaServer, {std::int32_t{100}});
  ASSERT_TRUE(h.RunUntil([&] { return mine->GetComponent<Mover>()->bumps == 102; }));
}

TEST_F(NetworkTest, StreamCarriesStateFromTheOwnerOnly) {
  GameObject* mine = net(a).Instantiate("Mover", {1, 0, 0});
  const std::uint32_t id = mine->GetComponent<NetworkView>()->viewId();
  mine->transform().SetPosition({4.5f, 0, 0});
  ASSERT_TRUE(h.RunUntil([&] { return MoverOn(b, id) && MoverOn(b, id)->received == 4.5f; }));
  // The owner never reads its own stream.
  EXPECT_EQ(mine->GetComponent<Mover>()->received, -1);
}

TEST_F(NetworkTest, DestroyRemovesTheObjectEverywhere) {
  GameObject* mine = net(a).Instantiate("Mover", {0, 0, 0});
  const std::uint32_t id = mine->GetComponent<NetworkView>()->viewId();
  ASSERT_TRUE(h.RunUntil([&] { return MoverOn(b, id) != nullptr; }));
  Ref<Mover> copy = MoverOn(b, id);
  Ref<GameObject> local = mine;
  net(a).Destroy(mine);
  h.Step(1);
  EXPECT_FALSE(local);
  ASSERT_TRUE(h.RunUntil([&] { return !copy; }));
  EXPECT_EQ(net(b).Find(id), nullptr);
  // Made and destroyed here before the service's word of its creation came
  // back: that word makes no second copy here.
  Mover::woken = 0;
  GameObject* brief = net(a).InstantiateRoomObject("Mover", {0, 0, 0});
  const std::uint32_t briefId = brief->GetComponent<NetworkView>()->viewId();
  net(a).Destroy(brief);
  h.Step(10);
  EXPECT_EQ(net(a).Find(briefId), nullptr);
  EXPECT_EQ(net(b).Find(briefId), nullptr);
  EXPECT_TRUE(a->context->world().FindObjectsOfType<Mover>().empty());
  EXPECT_EQ(Mover::woken, 2);  // the one made here and bob's copy
}

TEST_F(NetworkTest, RoomObjectsFollowTheMasterClient) {
  GameObject* bot = net(a).InstantiateRoomObject("Mover", {0, 0, 0});
  ASSERT_NE(bot, nullptr);
  const std::uint32_t id = bot->GetComponent<NetworkView>()->viewId();
  EXPECT_TRUE(bot->GetComponent<NetworkView>()->isRoomObject());
  ASSERT_TRUE(h.RunUntil([&] { return MoverOn(b, id) != nullptr; }));
  EXPECT_FALSE(MoverOn(b, id)->view->isMine());
  // Only the master client may create room objects.
  EXPECT_EQ(net(b).InstantiateRoomObject("Mover", {}), nullptr);
  a->client->LeaveRoom();
  ASSERT_TRUE(h.RunUntil([&] { return b->client->IsMasterClient(); }));
  ASSERT_NE(MoverOn(b, id), nullptr);
  EXPECT_TRUE(MoverOn(b, id)->view->isMine());
}

TEST_F(NetworkTest, MembersAndLateJoinersFollowTheMastersSceneLoad) {
  EXPECT_FALSE(net(b).LoadLevel("Game"));  // not the master client
  ASSERT_TRUE(net(a).LoadLevel("Game"));
  ASSERT_TRUE(h.RunUntil(
      [&] { return a->context->scenes().activeScene() == "Game" && b->context->scenes().activeScene() == "Game"; }));
  // Objects made in the new scene are kept, also for someone who joins now.
  GameObject* mine = net(a).Instantiate("Mover", {2, 0, 0});
  const std::uint32_t id = mine->GetComponent<NetworkView>()->viewId();
  NetHarness::Peer& late = Join("cat", false);
  ASSERT_TRUE(h.RunUntil([&] { return late.context->scenes().activeScene() == "Game" && MoverOn(&late, id); }));
  h.Step(10);
  EXPECT_NE(MoverOn(&late, id), nullptr);
  EXPECT_NE(late.context->world().Find("arena"), nullptr);
}

}  // namespace
