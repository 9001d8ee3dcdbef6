// What the view shows of characters in a match of dressed game clients on the
// multi-client harness: portal bursts, jump pad sounds, landing dust, the
// invulnerability glow, the emote bubble and the camera following the local
// character, and the pointer aiming through the view's camera.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/render/Camera.h"
#include "scenes/DressedRooms.h"
#include "sim/character/CharacterMatch.h"
#include "sim/character/JumpPad.h"
#include "sim/character/PlayerControls.h"
#include "sim/combat/ObjectPooler.h"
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
using test::CharacterOf;
using test::Feet;
using test::MatchRoom;
using test::PortalNamed;

namespace {

using Peer = MatchRoom::Peer;

GameManager* Gm(Peer* p) { return MatchRoom::Gm(p); }

// The sound source the view gave a jump pad, and a character's invulnerability glow.
platform::AudioSource* PadSound(JumpPad* pad) { return pad->GetComponent<platform::AudioSource>(); }
platform::GameObject* Glow(PlayerController* pc) { return Morvet::CharacterLookOf(*pc)->invulnerabilityGlow.Get(); }

struct CharacterMatchTest : test::TwoPlayerMatch {
  CharacterMatchTest() : TwoPlayerMatch(test::RegisterDressedScene) {}
};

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

TEST(CharacterSpawnTest, InvulnerabilityWaitsForTheStartThenRunsOutAndANewLifeStartsItAgain) {
  test::DressedMatchRoom room(2, 120);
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

}  // namespace
