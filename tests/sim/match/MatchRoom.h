#pragma once
// A room of game clients on the test harness, ready to play the game scene:
// each client knows the match scene and the character blueprint (the
// simulation's alone unless a test passes another set-up), the loading screen
// and a bare main menu, and publishes its selections on joining as the menu
// does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/Network.h"
#include "persistence/PlayerRecord.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "sim/bots/BotSkill.h"
#include "sim/match/GameClient.h"
#include "sim/match/GameManager.h"
#include "support/NetHarness.h"

namespace test {

// PrepareGameScene, failing the test when the match length is refused.
inline void PrepareGameClient(platform::Context& ctx, int gameLength, SceneSetup scene = RegisterSimulationScene) {
  const std::string error = PrepareGameScene(ctx, gameLength, scene);
  if (!error.empty()) ADD_FAILURE() << error;
}

class MatchRoom {
 public:
  using Peer = NetHarness::Peer;

  explicit MatchRoom(int maxPlayers, int gameLength = 20, HarnessOptions options = Fast(),
                     SceneSetup scene = RegisterSimulationScene)
      : h(options), maxPlayers_(maxPlayers), gameLength_(gameLength), scene_(scene) {}

  static HarnessOptions Fast() {
    HarnessOptions o;
    o.frameSeconds = 1.0 / 30;
    return o;
  }

  NetHarness h;
  // Runs on each new client before it joins (settings of a test).
  std::function<void(Peer&)> onClientMade;

  // A connected client that creates (first one) or joins the room.
  Peer& Join(const std::string& name) {
    Peer& p = h.AddConnected(name);
    PrepareGameClient(*p.context, gameLength_, scene_);
    if (onClientMade) onClientMade(p);
    if (peers.empty()) {
      p.client->CreateRoom("room", QuickMatchRoom(maxPlayers_));
    } else {
      p.client->JoinRoom("room");
    }
    h.RunUntil([&] { return p.client->InRoom(); });
    net::Properties selections = JoiningSelections();
    // The record of the client's store, as the game publishes it.
    selections[Morvet::PlayerKeys::record] =
        Morvet::RecordToPublish(Morvet::ReadPlayerRecord(p.context->Get<platform::PrefStore>()));
    p.client->SetLocalPlayerProperties(selections);
    peers.push_back(&p);
    h.Step(3);
    return p;
  }

  // A participant leaves the room (and this room's list).
  void Leave(Peer& p) {
    p.client->LeaveRoom();
    std::erase(peers, &p);
    h.Step(3);
  }

  // Adds `count` bots to the room's properties (the master's part while
  // waiting; `master` null: the first client's).
  void AddBots(int count, Peer* master = nullptr) {
    std::vector<std::string> names;
    std::vector<net::Vec3> scores;
    std::vector<std::int32_t> chars, hats, weapons;
    for (int i = 0; i < count; ++i) {
      names.push_back("Bot" + std::to_string(i + 1));
      scores.push_back({0, 0, 0});
      chars.push_back(i % 3);
      hats.push_back(-1);
      weapons.push_back(i % 7);
    }
    (master ? master : peers.front())
        ->client->SetRoomProperties({{"botNames", names},
                                     {"botScores", scores},
                                     {"botCharacters", chars},
                                     {"botHats", hats},
                                     {"botWeapons", weapons}});
    h.Step(3);
  }

  // The master client loads the game scene for everyone.
  void Start() { peers.front()->context->Get<platform::Network>().LoadLevel("Game"); }

  static Morvet::GameManager* Gm(Peer* p) { return Morvet::GameManager::instance(*p->context); }
  // Switches off the game scene's camera of a client: with keyboard controls
  // the pointer then no longer re-aims a character whose aim a test sets.
  static void StopPointerAim(Peer* p) {
    if (platform::Camera* cam = platform::Camera::main(p->context->world())) cam->gameObject().SetActive(false);
  }

  bool AllInMatch() {
    for (Peer* p : peers)
      if (!Gm(p)) return false;
    return true;
  }
  bool AllOver() {
    for (Peer* p : peers)
      if (!Gm(p) || !Gm(p)->isGameOver) return false;
    return true;
  }
  bool AllStarted() {
    for (Peer* p : peers)
      if (!Gm(p) || !Gm(p)->gameStarted || Gm(p)->startTime == 0) return false;
    return true;
  }
  // Runs for `seconds` of the virtual clock.
  void RunFor(double seconds) { h.RunFor(seconds); }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    return h.RunUntil(done, static_cast<int>(seconds / h.frameSeconds()));
  }

  std::vector<Peer*> peers;

 private:
  int maxPlayers_;
  int gameLength_;
  SceneSetup scene_;
};

}  // namespace test
