// Every dressed client draws every participant with the look it published:
// people with their whole published look (not the viewer's own pieces), bots
// alike on every client.
#include <gtest/gtest.h>

#include <map>

#include "persistence/DataCarrier.h"
#include "platform/render/SpriteRenderer.h"
#include "scenes/DressedRooms.h"
#include "sim/character/PlayerController.h"
#include "sim/room/ParticipantLooks.h"
#include "view/dressing/CosmeticsManager.h"

using test::DressedMatchRoom;
using test::MatchRoom;

namespace {

struct Drawn {
  int hat, body, eye, mouth, hair, glasses, mask, cosmetic;
  platform::Color bodyTint, handTint;
  bool operator==(const Drawn&) const = default;
};

// What a client draws for each participant id.
std::map<int, Drawn> DrawnBy(MatchRoom::Peer* p) {
  std::map<int, Drawn> out;
  for (auto& ref : MatchRoom::Gm(p)->playerControllers) {
    Morvet::PlayerController* pc = ref.Get();
    if (!pc || !pc->playerInstance) continue;
    auto* dress = pc->GetComponent<Morvet::CosmeticsManager>();
    if (!dress || !dress->body || !dress->extrabody[1]) continue;
    out[pc->playerInstance->playerID] = {
        dress->chosenHat,     dress->chosenBody, dress->chosenEye,      dress->chosenMouth, dress->chosenHair,
        dress->chosenGlasses, dress->chosenMask, dress->chosenCosmetic, dress->body->color, dress->extrabody[1]->color};
  }
  return out;
}

}  // namespace

TEST(LooksTest, EveryClientDrawsEveryParticipantAsPublished) {
  DressedMatchRoom room(4, 30);
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  // Bob's own pieces differ from the look Ann publishes: he must still draw hers.
  Morvet::DataCarrier& bobs = Morvet::DataCarrier::Of(*b.context);
  bobs.chosenHairs = 1;
  bobs.chosenMasks = 0;
  bobs.chosenCosmetics = 2;
  a.client->SetLocalPlayerProperties(
      {{"cosmetics", std::vector<std::int32_t>{2, 1, 0, 3, 1, -1, 3, -1, 1}},
       {"cosmeticsColor", std::vector<float>{0.9f, 0.1f, 0.2f, 1, 1, 1, 0.2f, 0.3f, 0.4f}}});
  b.client->SetLocalPlayerProperties({{"cosmetics", std::vector<std::int32_t>{-1, 0, 2, 1, -1, -1, -1, -1, -1}},
                                      {"cosmeticsColor", std::vector<float>{0.1f, 0.2f, 0.9f, 1, 1, 1, 0, 0, 0}}});
  room.AddBots(2);
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 15));
  room.RunFor(1);
  const auto byAnn = DrawnBy(&a), byBob = DrawnBy(&b);
  ASSERT_EQ(byAnn.size(), 4u);
  EXPECT_EQ(byAnn, byBob);
  const int annId = a.client->LocalNumber();
  ASSERT_TRUE(byBob.count(annId));
  const Drawn& ann = byBob.at(annId);
  EXPECT_EQ(ann.hat, 2);
  EXPECT_EQ(ann.hair, 3);
  EXPECT_EQ(ann.mask, -1);
  EXPECT_EQ(ann.cosmetic, 1);
  EXPECT_EQ(ann.bodyTint, (platform::Color{0.9f, 0.1f, 0.2f, 1}));
  // The two people look different, and so do the two bots (hands tinted like the body).
  const int bobId = b.client->LocalNumber();
  EXPECT_NE(byAnn.at(annId).bodyTint, byAnn.at(bobId).bodyTint);
  for (const auto& [id, drawn] : byAnn) EXPECT_EQ(drawn.handTint, drawn.bodyTint) << "participant " << id;
}

TEST(LooksTest, WithoutAPickedBodyColourEveryClientDrawsEachCharacterInItsOwnColour) {
  DressedMatchRoom room(2, 30);
  auto& a = room.Join("ann");
  auto& b = room.Join("bob");
  // Both keep the first opening's selections (a stored green, never picked);
  // Ann plays the first character, Bob the second.
  for (auto* p : {&a, &b}) {
    const Morvet::DataCarrier& carried = Morvet::DataCarrier::Of(*p->context);
    ASSERT_FALSE(carried.bodyColorPicked);
    p->client->SetLocalPlayerProperties(
        {{"character", std::int32_t{p == &a ? 0 : 1}}, {"cosmeticsColor", Morvet::PublishedColours(carried)}});
  }
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 15));
  room.RunFor(1);
  const auto byAnn = DrawnBy(&a), byBob = DrawnBy(&b);
  ASSERT_EQ(byAnn.size(), 2u);
  EXPECT_EQ(byAnn, byBob);
  auto hex = [](int r, int g, int bl) { return platform::Color{r / 255.0f, g / 255.0f, bl / 255.0f, 1}; };
  // The content's own body colours of the first two characters (#ffb347, #6fd08c).
  EXPECT_EQ(byAnn.at(a.client->LocalNumber()).bodyTint, hex(0xff, 0xb3, 0x47));
  EXPECT_EQ(byAnn.at(b.client->LocalNumber()).bodyTint, hex(0x6f, 0xd0, 0x8c));
  for (const auto& [id, drawn] : byAnn) EXPECT_EQ(drawn.handTint, drawn.bodyTint) << "participant " << id;
}
