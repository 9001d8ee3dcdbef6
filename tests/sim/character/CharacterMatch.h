#pragma once
// Two players in a started match on the first map (Foundry) of the test
// harness, with helpers to find characters and the map's portals.
#include <gtest/gtest.h>

#include <string>

#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/character/Portal.h"
#include "sim/match/MatchRoom.h"

namespace test {

// The live character of participant `id` on client `p`.
inline Morvet::PlayerController* CharacterOf(MatchRoom::Peer* p, int id) {
  Morvet::GameManager* gm = MatchRoom::Gm(p);
  if (!gm) return nullptr;
  for (auto& ref : gm->playerControllers)
    if (Morvet::PlayerController* pc = ref.Get(); pc && !pc->isDead && pc->playerID() == id) return pc;
  return nullptr;
}

inline Morvet::Portal* PortalNamed(MatchRoom::Peer* p, const std::string& name) {
  for (auto& slot : MatchRoom::Gm(p)->getActiveMap()->portals)
    if (slot.data.name == name) return slot.object->GetComponent<Morvet::Portal>();
  return nullptr;
}

inline platform::Vec2 Feet(Morvet::PlayerController* pc) { return pc->movementController->position(); }

// ann on client a, bob on client b; `scene` makes the clients' match scene.
class TwoPlayerMatch : public ::testing::Test {
 protected:
  using Peer = MatchRoom::Peer;

  explicit TwoPlayerMatch(SceneSetup scene = RegisterSimulationScene) : room(2, 120, MatchRoom::Fast(), scene) {}

  void SetUp() override {
    a = &room.Join("ann");
    b = &room.Join("bob");
    room.Start();
    ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
    MatchRoom::StopPointerAim(a);  // the cases set the aim point themselves
    const int id = MatchRoom::Gm(a)->ourPlayer->playerID();
    ann = CharacterOf(a, id);
    ASSERT_TRUE(room.RunUntil([&] { return (annCopy = CharacterOf(b, id)) != nullptr; }, 2));
    ASSERT_TRUE(ann && ann->isMine());
    ASSERT_FALSE(annCopy->isMine());
    // Aims are placed by hand: without a camera the pointer does not aim.
    for (Peer* p : room.peers) MatchRoom::StopPointerAim(p);
    room.RunFor(1.5);  // both stand on the ground by now
  }

  MatchRoom room;
  Peer* a = nullptr;
  Peer* b = nullptr;
  Morvet::PlayerController* ann = nullptr;      // on a, the owner
  Morvet::PlayerController* annCopy = nullptr;  // on b
};

}  // namespace test
