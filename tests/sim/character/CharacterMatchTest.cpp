// Characters in a match of game clients on the multi-client harness: a
// remote copy following the owner's state stream, portals, jump pads and the
// dead zone, facing and aim, the buttons, fixtures for late joiners and bots,
// and the starting weapon's code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/physics/Rigidbody2D.h"
#include "sim/bots/AIController.h"
#include "sim/character/CharacterMatch.h"
#include "sim/character/JumpPad.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/character/PlayerControls.h"
#include "sim/character/Portal.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/data/CombatData.h"

using Morvet::GameManager;
using Morvet::JumpPad;
using Morvet::PlayerController;
using Morvet::Portal;
using platform::Vec2;
using platform::Vec3;
using test::MatchRoom;

namespace {

using Peer = MatchRoom::Peer;
using test::CharacterOf;
using test::Feet;
using test::PortalNamed;

GameManager* Gm(Peer* p) { return MatchRoom::Gm(p); }

struct CharacterMatchTest : test::TwoPlayerMatch {};

TEST_F(CharacterMatchTest, ARemoteCopyFollowsTheStreamWithoutDrift) {
  EXPECT_LT(Vec2::Distance(Feet(ann), Feet(annCopy)), 0.01f);
  const Vec2 resting = Feet(annCopy);
  room.RunFor(3);
  EXPECT_LT(Vec2::Distance(Feet(annCopy), resting), 0.01f) << "a copy of a character standing still stays put";

  // Walk right for a second, then stop: the copy trails, then arrives.
  auto& controls = a->context->Get<Morvet::PlayerControls>();
  controls.SetFeed([](Morvet::PlayerControls& c) { c.horizontalRaw = c.horizontal = 1; });
  const Vec2 start = Feet(ann);
  room.RunFor(1);
  EXPECT_GT(Vec2::Distance(Feet(ann), start), 2.0f);
  EXPECT_TRUE(annCopy->moving || annCopy->xInput == 1) << "the stream carries walking and input";
  controls.SetFeed([](Morvet::PlayerControls& c) { c.horizontalRaw = c.horizontal = 0; });
  room.RunFor(2);
  EXPECT_LT(Vec2::Distance(Feet(ann), Feet(annCopy)), 0.02f);
  EXPECT_LT(Vec3::Distance(ann->mousePos, annCopy->mousePos), 0.01f);
  // A copy's body is placed by the stream, never driven by its own physics.
  auto* body = annCopy->movementController->body();
  EXPECT_FLOAT_EQ(body->gravityScale(), 0);
  EXPECT_FLOAT_EQ(body->mass(), 1000);
}

TEST_F(CharacterMatchTest, AWalkingCharacterStopsOnEveryScreenWhenTheMatchIsOver) {
  auto& controls = a->context->Get<Morvet::PlayerControls>();
  controls.SetFeed([](Morvet::PlayerControls& c) { c.horizontalRaw = c.horizontal = 1; });
  room.RunFor(0.5);
  ASSERT_TRUE(annCopy->moving || annCopy->xInput == 1);
  a->client->SetRoomProperties({{"rankings", std::vector<std::string>{"ann", "bob"}}});
  ASSERT_TRUE(room.RunUntil([&] { return room.AllOver(); }, 2));
  room.RunFor(0.5);
  const Vec2 annAt = Feet(ann), copyAt = Feet(annCopy);
  room.RunFor(1);
  for (PlayerController* pc : {ann, annCopy}) {
    SCOPED_TRACE(pc == ann ? "the owner" : "the copy");
    EXPECT_FALSE(pc->moving) << "the walk ends with the match";
    EXPECT_EQ(pc->xInput, 0);
  }
  EXPECT_LT(Vec2::Distance(Feet(ann), annAt), 0.01f);
  EXPECT_LT(Vec2::Distance(Feet(annCopy), copyAt), 0.01f);
}

TEST_F(CharacterMatchTest, OnlyACharactersOwnClientSendsItThroughAPortal) {
  const Vec2 annAt = Feet(ann);
  platform::NetworkView* fromBob = PortalNamed(b, "PortalWest")->view();
  ASSERT_TRUE(fromBob);
  fromBob->Rpc("TriggerPortal", net::Target::All, {std::int32_t{ann->playerID()}});  // forged
  fromBob->Rpc("TriggerPortal", net::Target::All, {std::string("ann")});             // malformed
  fromBob->Rpc("TriggerPortal", net::Target::All, {});
  room.RunFor(0.5);
  EXPECT_LT(Vec2::Distance(Feet(ann), annAt), 0.1f);
  EXPECT_LT(Vec2::Distance(Feet(annCopy), annAt), 0.1f);
}

TEST_F(CharacterMatchTest, FallingIntoTheDeadZoneIsReportedOnceAndKills) {
  GameManager* gm = Gm(a);
  const auto& zone = gm->getActiveMap()->deadZone;
  EXPECT_FLOAT_EQ(gm->deadZoneOffset, zone.max.y) << "the dead zone's top comes from the map";
  ASSERT_TRUE(gm->deadZone);
  ann->Teleport({zone.Center().x, zone.max.y - 0.05f, 0});
  room.h.Step(1);
  EXPECT_TRUE(ann->doneDeadZone);
  ASSERT_TRUE(room.RunUntil([&] { return ann->isDead && annCopy->isDead; }, 1));
  EXPECT_EQ(gm->GetPlayerInstance(ann->playerID())->deaths, 1);
}

TEST_F(CharacterMatchTest, AnArrivalPlacedBesideThePortalCanUseItLater) {
  // The shipped maps place arrivals 1.5 units beside the exit, outside its
  // trigger: such an arrival never leaves the area and must not stay immune.
  Portal* west = PortalNamed(a, "PortalWest");
  Portal* deck = PortalNamed(a, "PortalDeck");
  ann->Teleport(west->transform().position());
  ASSERT_TRUE(room.RunUntil([&] { return Vec2::Distance(Feet(ann), deck->transform().position().xy()) < 2; }, 1));
  room.h.Step(2);
  EXPECT_TRUE(deck->arriving.empty());
  ann->Teleport(deck->transform().position());
  EXPECT_TRUE(room.RunUntil([&] { return Vec2::Distance(Feet(ann), deck->transform().position().xy()) > 3; }, 1));
}

TEST_F(CharacterMatchTest, FacingFollowsTheAimPointAndTheGunPointsAtIt) {
  const Vec3 at = ann->transform().position();
  auto* handler = ann->weaponHandler.Get();
  struct Case {
    Vec3 aim;
    float scale;
  };
  // Straight above keeps the facing of the case before it.
  const Case cases[] = {{{at.x + 5, at.y + 5, 0}, 1},
                        {{at.x - 5, at.y, 0}, -1},
                        {{at.x, at.y + 5, 0}, -1},
                        {{at.x + 3, at.y - 3, 0}, 1},
                        {{at.x, at.y - 5, 0}, 1}};
  for (const Case& c : cases) {
    ann->mousePos = c.aim;
    room.h.Step(1);
    EXPECT_EQ(ann->transform().localScale, Vec3(c.scale, 1, 1)) << c.aim.x - at.x << "," << c.aim.y - at.y;
    const Vec3 d = c.aim - handler->transform().position();
    float expected = std::atan2(d.y, d.x) * 57.29578f + (c.scale < 0 ? 180 : 0);
    EXPECT_NEAR(handler->transform().rotation(), expected, 0.5f);
  }
  room.RunFor(1);
  EXPECT_EQ(annCopy->transform().localScale, ann->transform().localScale) << "the copy faces the same way";
}

TEST_F(CharacterMatchTest, TheStrikeAndGrenadeButtonsActOncePerPress) {
  auto keys = std::make_shared<platform::ScriptedInputSource>();
  a->context->Get<platform::Input>().SetSource(keys);
  room.RunFor(0.5);
  ASSERT_GE(ann->curMeleeAttackRate, 1);
  const int grenades = ann->curGrenadeCount;
  ASSERT_GT(grenades, 0);
  keys->Press(platform::MouseButton::Right);  // "Fire2": a strike
  room.h.Step(1);
  EXPECT_LT(ann->curMeleeAttackRate, 0.5f);
  keys->Release(platform::MouseButton::Right);
  keys->Press(platform::Key::G);  // "Fire3": a grenade, once however long it is held
  room.h.Step(5);
  keys->Release(platform::Key::G);
  room.h.Step(1);
  EXPECT_EQ(ann->curGrenadeCount, grenades - 1);
}

TEST(CharacterFixtureTest, FixturesWorkForALateJoinerAndAfterTheMasterLeaves) {
  MatchRoom room(3, 120);
  Peer* a = &room.Join("ann");
  Peer* b = &room.Join("bob");
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Peer* c = &room.Join("cat");
  ASSERT_TRUE(room.RunUntil([&] { return Gm(c) && Gm(c)->ourPlayer && PortalNamed(c, "PortalWest")->view(); }, 5));
  auto* map = Gm(c)->getActiveMap();
  for (auto& slot : map->jumpPads) EXPECT_TRUE(slot.object->GetComponent<JumpPad>()->view());

  // The master leaves; the fixtures' network objects stay with the room.
  a->client->LeaveRoom();
  room.RunFor(1);
  ASSERT_TRUE(b->client->IsMasterClient() || c->client->IsMasterClient());
  PlayerController* cat = Gm(c)->ourPlayer.Get();
  Portal* deck = PortalNamed(c, "PortalDeck");
  cat->Teleport(PortalNamed(c, "PortalWest")->transform().position());
  EXPECT_TRUE(room.RunUntil([&] { return Vec2::Distance(Feet(cat), deck->transform().position().xy()) < 2; }, 1));
  PlayerController* catOnB = CharacterOf(b, cat->playerID());
  ASSERT_TRUE(catOnB);
  EXPECT_TRUE(room.RunUntil([&] { return Vec2::Distance(Feet(catOnB), Feet(cat)) < 0.1f; }, 1));
}

TEST(CharacterFixtureTest, ABotOnTheMasterClientUsesPortalsAndPads) {
  MatchRoom room(3, 120);  // two people and a bot: the bot's id is 3
  Peer* a = &room.Join("ann");
  Peer* b = &room.Join("bob");
  room.AddBots(1);
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  const int botId = Gm(a)->bots.at(0)->playerID;
  PlayerController* bot = nullptr;
  PlayerController* botOnB = nullptr;
  ASSERT_TRUE(room.RunUntil([&] { return (bot = CharacterOf(a, botId)) && (botOnB = CharacterOf(b, botId)); }, 3));
  ASSERT_TRUE(bot->isBot() && bot->isMine());
  if (auto* brain = bot->ai.Get()) brain->SetEnabled(false);  // placed by hand
  bot->xInput = 0;
  room.RunFor(1);
  Portal* deck = PortalNamed(a, "PortalDeck");
  bot->Teleport(PortalNamed(a, "PortalWest")->transform().position());
  EXPECT_TRUE(room.RunUntil([&] { return Vec2::Distance(Feet(bot), deck->transform().position().xy()) < 2; }, 1));
  EXPECT_TRUE(room.RunUntil([&] { return Vec2::Distance(Feet(botOnB), Feet(bot)) < 0.1f; }, 1))
      << "the copy of the bot arrives there too";

  auto& slot = Gm(a)->getActiveMap()->jumpPads.front();
  bot->Teleport(slot.object->transform().position());
  room.h.Step(2);
  EXPECT_TRUE(bot->isOnJumpPad || bot->movementController->velocity().y > 10);
}

TEST(CharacterSpawnTest, TheStartingWeaponIsTheChosenShopWeaponWithItsOwnCode) {
  MatchRoom room(2, 120);
  Peer* a = &room.Join("ann");
  Peer* b = &room.Join("bob");
  a->client->SetLocalPlayerProperties({{"chosenWeapon", std::int32_t{3}}, {"character", std::int32_t{2}}});
  room.h.Step(3);
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllInMatch() && Gm(a)->ourPlayer; }, 5));
  const int id = Gm(a)->ourPlayer->playerID();
  PlayerController* copy = nullptr;
  ASSERT_TRUE(room.RunUntil([&] { return (copy = CharacterOf(b, id)) != nullptr; }, 2));
  room.h.Step(2);
  for (PlayerController* pc : {Gm(a)->ourPlayer.Get(), copy}) {
    EXPECT_EQ(pc->originalWeapon, "rocket_launcher");
    ASSERT_TRUE(pc->curWeapon);
    EXPECT_EQ(pc->curWeapon->weaponId(), "rocket_launcher");
    EXPECT_EQ(pc->characterData()->name, "brick");
    EXPECT_EQ(pc->curCharacterID, 2);
    // The code names the held weapon itself on every client, so its hits
    // deal its own damage.
    EXPECT_EQ(pc->lastWeaponId, 3);
    const Morvet::WeaponData* resolved = Morvet::ResolveWeaponCode(*copy, pc->lastWeaponId);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->id, "rocket_launcher");
  }
  // An unknown shop index falls back to the first weapon instead of failing.
  EXPECT_EQ(CharacterOf(b, Gm(b)->ourPlayer->playerID())->originalWeapon, "pistol");
}

}  // namespace
