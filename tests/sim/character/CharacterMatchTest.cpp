// Characters in a match of game clients on the multi-client harness: a
// remote copy following the owner's state stream, portals with their arrival
// immunity, jump pads launching once per visit, invulnerability after a
// spawn, the pointer aiming through the view's camera, and the starting
// weapon's code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "sim/bots/AIController.h"
#include "sim/character/JumpPad.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/character/PlayerControls.h"
#include "sim/character/Portal.h"
#include "sim/combat/CombatData.h"
#include "sim/combat/ObjectPooler.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/match/MatchRoom.h"
#include "view/camera/CameraController.h"
#include "view/character/CharacterLook.h"
#include "view/effects/EffectPlayer.h"
#include "view/effects/EmotePopup.h"

using Morvet::GameManager;
using Morvet::JumpPad;
using Morvet::PlayerController;
using Morvet::Portal;
using platform::Vec2;
using platform::Vec3;
using test::MatchRoom;

namespace {

using Peer = MatchRoom::Peer;

GameManager* Gm(Peer* p) { return MatchRoom::Gm(p); }

// The live character of participant `id` on client `p`.
PlayerController* CharacterOf(Peer* p, int id) {
  GameManager* gm = Gm(p);
  if (!gm) return nullptr;
  for (auto& ref : gm->playerControllers)
    if (PlayerController* pc = ref.Get(); pc && !pc->isDead && pc->playerID() == id) return pc;
  return nullptr;
}

Portal* PortalNamed(Peer* p, const std::string& name) {
  for (auto& slot : Gm(p)->getActiveMap()->portals)
    if (slot.data.name == name) return slot.object->GetComponent<Portal>();
  return nullptr;
}

Vec2 Feet(PlayerController* pc) { return pc->movementController->position(); }

// The sound source the view gave a jump pad, and a character's invulnerability glow.
platform::AudioSource* PadSound(JumpPad* pad) { return pad->GetComponent<platform::AudioSource>(); }
platform::GameObject* Glow(PlayerController* pc) { return Morvet::CharacterLookOf(*pc)->invulnerabilityGlow.Get(); }

// Two players in a started match on the first map (Foundry).
struct CharacterMatchTest : ::testing::Test {
  MatchRoom room{2, 120};
  Peer* a = nullptr;
  Peer* b = nullptr;
  PlayerController* ann = nullptr;      // on a, the owner
  PlayerController* annCopy = nullptr;  // on b

  void SetUp() override {
    a = &room.Join("ann");
    b = &room.Join("bob");
    room.Start();
    ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
    MatchRoom::StopPointerAim(a);  // the cases set the aim point themselves
    const int id = Gm(a)->ourPlayer->playerID();
    ann = CharacterOf(a, id);
    ASSERT_TRUE(room.RunUntil([&] { return (annCopy = CharacterOf(b, id)) != nullptr; }, 2));
    ASSERT_TRUE(ann && ann->isMine());
    ASSERT_FALSE(annCopy->isMine());
    // Aims are placed by hand: without a camera the pointer does not aim.
    for (Peer* p : room.peers)
      if (platform::Camera* cam = platform::Camera::main(p->context->world())) cam->gameObject().SetActive(false);
    room.RunFor(1.5);  // both stand on the ground by now
  }
};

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

TEST_F(CharacterMatchTest, APortalMovesTheCharacterEverywhereAndTheArrivalIsImmuneUntilItLeaves) {
  const int id = ann->playerID();
  Portal* west = PortalNamed(a, "PortalWest");
  Portal* deck = PortalNamed(a, "PortalDeck");
  ASSERT_TRUE(west && deck && west->view() && PortalNamed(b, "PortalWest")->view());
  // Arrivals at the deck land inside its trigger, so immunity matters there.
  for (Peer* p : {a, b}) PortalNamed(p, "PortalDeck")->exitPoint = {0, 0, 0};
  const Vec3 deckAt = deck->transform().position();
  // The bursts a client shows: of the effects' pool `name`, those near `at`.
  auto bursts = [](Peer* p, const char* name, Vec3 at) {
    int n = 0;
    auto* effects = p->context->world().FindObjectOfType<Morvet::EffectPlayer>();
    if (auto* pool = effects ? effects->pooler->FindPool(name) : nullptr)
      for (auto& o : pool->pooledObjects)
        n += o && o->activeSelf() && Vec2::Distance(o->transform().position().xy(), at.xy()) < 0.1f;
    return n;
  };
  const Vec3 westExit = west->transform().position() + west->exitPoint;

  ann->Teleport(west->transform().position());  // walks into the west portal
  ASSERT_TRUE(room.RunUntil([&] { return Vec2::Distance(Feet(ann), deckAt.xy()) < 0.5f; }, 1));
  ASSERT_TRUE(room.RunUntil([&] { return Vec2::Distance(Feet(annCopy), deckAt.xy()) < 0.5f; }, 1))
      << "the copy is moved at once, not dragged by the stream";
  for (Peer* p : {a, b}) {
    EXPECT_EQ(bursts(p, "PortalEnter", westExit), 1) << "a burst where it went in";
    EXPECT_EQ(bursts(p, "PortalExit", deckAt), 1) << "and one where it came out";
  }
  EXPECT_EQ(deck->arriving, std::vector<int>{id});
  // The deck has two exits of its own, but the arrival stays where it is.
  room.h.Step(3);
  EXPECT_LT(Vec2::Distance(Feet(ann), deckAt.xy()), 1.2f);
  // Leaving the area ends the immunity; walking in again enters the deck.
  ann->Teleport(deckAt + Vec3{6, 0, 0});
  room.h.Step(3);
  EXPECT_TRUE(deck->arriving.empty());
  ann->Teleport(deckAt);
  ASSERT_TRUE(room.RunUntil([&] { return Vec2::Distance(Feet(ann), deckAt.xy()) > 3; }, 1));
  auto near = [&](const char* name) {
    Portal* p = PortalNamed(a, name);
    return Vec2::Distance(Feet(ann), (p->transform().position() + p->exitPoint).xy()) < 0.5f;
  };
  EXPECT_TRUE(near("PortalWest") || near("PortalEast"));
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

TEST_F(CharacterMatchTest, AJumpPadLaunchesOncePerVisitAndEveryClientHearsIt) {
  auto& slot = Gm(a)->getActiveMap()->jumpPads.front();
  JumpPad* pad = slot.object->GetComponent<JumpPad>();
  JumpPad* padOnB = Gm(b)->getActiveMap()->jumpPads.front().object->GetComponent<JumpPad>();
  ASSERT_TRUE(pad && pad->view() && padOnB->view());
  const Vec2 at = slot.object->transform().position().xy() - Vec2{0, slot.data.halfSize.y};
  auto* mc = ann->movementController.Get();
  const auto soundsA = PadSound(pad)->playId(), soundsB = PadSound(padOnB)->playId();

  // Held on the pad: launched on the first step inside, then never again.
  float launched = 0;
  for (int i = 0; i < 20; ++i) {
    mc->SetPosition(at);
    room.h.Step(1);
    launched = std::max(launched, mc->velocity().y);
    mc->SetVelocity({0, 0});
  }
  EXPECT_NEAR(launched, slot.data.force, 1.0f);
  EXPECT_TRUE(ann->isOnJumpPad);
  ann->Jump();
  EXPECT_FLOAT_EQ(mc->velocity().y, 0) << "no own jump on a pad";
  room.RunFor(0.3);
  EXPECT_EQ(PadSound(pad)->playId(), soundsA + 1);
  EXPECT_EQ(PadSound(padOnB)->playId(), soundsB + 1);
  EXPECT_FALSE(annCopy->isOnJumpPad) << "only the owner launches";

  // Off and on again: a second launch.
  ann->Teleport({at.x + 5, at.y + 1, 0});
  room.h.Step(3);
  EXPECT_FALSE(ann->isOnJumpPad);
  ann->Teleport({at.x, at.y, 0});
  room.RunFor(0.3);
  EXPECT_EQ(PadSound(pad)->playId(), soundsA + 2);
  EXPECT_EQ(PadSound(padOnB)->playId(), soundsB + 2);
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

TEST_F(CharacterMatchTest, ThePointerAimsWhereTheViewsCameraSeesItAndStaysPutWithoutACamera) {
  auto keys = std::make_shared<platform::ScriptedInputSource>();
  a->context->Get<platform::Input>().SetSource(keys);
  auto* cam = a->context->world().FindObjectOfType<platform::Camera>(true);
  ASSERT_NE(cam, nullptr);
  const Vec3 before{ann->transform().position().x + 3, ann->transform().position().y + 1, 0};
  ann->mousePos = before;
  keys->MoveMouse({100, 200});
  room.h.Step(1);
  EXPECT_EQ(ann->mousePos, before) << "the camera is off";
  cam->gameObject().SetActive(true);
  room.h.Step(1);
  // The camera follows in the late frame, after the character aimed.
  const Vec3 seen = cam->ScreenToWorldPoint({100, 200, 0});
  room.h.Step(1);
  EXPECT_NEAR(ann->mousePos.x, seen.x, 1e-3f);
  EXPECT_NEAR(ann->mousePos.y, seen.y, 1e-3f);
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

TEST_F(CharacterMatchTest, TheJumpButtonJumpsFromTheGroundAndOnlyLongFallsLand) {
  auto& controls = a->context->Get<Morvet::PlayerControls>();
  auto* mc = ann->movementController.Get();
  auto* pool = a->context->world().FindObjectOfType<Morvet::EffectPlayer>()->pooler->FindPool("LandDust");
  ASSERT_TRUE(pool);
  auto dust = [&] {
    int n = 0;
    for (auto& o : pool->pooledObjects) n += o && o->activeSelf();
    return n;
  };
  ASSERT_TRUE(room.RunUntil([&] { return dust() == 0 && mc->isGrounded(); }, 2));

  // A hop of about 0.07 s in the air: no dust.
  mc->SetVelocity({0, 1});
  room.RunFor(0.3);
  EXPECT_EQ(dust(), 0);
  // A real jump: up at the character's jump force, and dust on landing.
  bool pressed = false;
  controls.SetFeed([&](Morvet::PlayerControls& c) {
    if (!pressed) c.jump.Raise();
    pressed = true;
  });
  room.h.Step(1);
  EXPECT_NEAR(mc->velocity().y, ann->characterData()->jumpForce, 0.6f);
  bool landed = false;
  for (int i = 0; i < 60 && !landed; ++i) {
    room.h.Step(1);
    landed = dust() > 0;
  }
  EXPECT_TRUE(landed);
  // In the air there is no second jump.
  mc->SetVelocity({0, 8});
  room.h.Step(2);
  ann->Jump();
  EXPECT_LT(mc->velocity().y, 8);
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

TEST(CharacterSpawnTest, InvulnerabilityWaitsForTheStartThenRunsOutAndANewLifeStartsItAgain) {
  MatchRoom room(2, 120);
  Peer* a = &room.Join("ann");
  room.Join("bob");
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllInMatch() && Gm(a)->ourPlayer; }, 5));
  PlayerController* pc = Gm(a)->ourPlayer.Get();
  room.h.Step(5);
  ASSERT_FALSE(Gm(a)->gameStarted);
  EXPECT_EQ(pc->curInvulnerability, 0) << "the clock stands still in the countdown";
  EXPECT_TRUE(pc->invulnerable());
  EXPECT_TRUE(Glow(pc)->activeSelf());
  ASSERT_TRUE(room.RunUntil([&] { return Gm(a)->gameStarted; }, 10));
  const float duration = Gm(a)->invulnerabilityDuration;
  room.RunFor(duration - 0.5);
  EXPECT_TRUE(pc->invulnerable());
  room.RunFor(1);
  EXPECT_FALSE(pc->invulnerable());
  EXPECT_FALSE(Glow(pc)->activeSelf());

  ASSERT_TRUE(Morvet::EmotePopupOf(*pc));
  platform::Ref<Morvet::EmotePopup> bubble = Morvet::EmotePopupOf(*pc);
  auto cameras = a->context->world().FindObjectsOfType<Morvet::CameraController>();
  ASSERT_EQ(cameras.size(), 1u);
  EXPECT_EQ(cameras[0]->target.Get(), pc);

  pc->health = 0;  // dies; the local player respawns as a new character
  ASSERT_TRUE(room.RunUntil([&] { return Gm(a)->ourPlayer && Gm(a)->ourPlayer.Get() != pc; }, Gm(a)->respawnTime + 2));
  PlayerController* again = Gm(a)->ourPlayer.Get();
  room.h.Step(2);
  EXPECT_TRUE(again->invulnerable());
  EXPECT_TRUE(Glow(again)->activeSelf());
  EXPECT_EQ(again->health, again->characterData()->maxHealth);
  EXPECT_FALSE(bubble) << "the old life's bubble went with its character";
  EXPECT_TRUE(Morvet::EmotePopupOf(*again));
  EXPECT_EQ(cameras[0]->target.Get(), again);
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
