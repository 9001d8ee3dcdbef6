#pragma once
// Clients of the test harness that each run a menu scene holding a connector
// (configured per test) and know a bare game scene to be sent to.
#include <functional>
#include <string>

#include "platform/core/Context.h"
#include "sim/online/Connector.h"
#include "support/NetHarness.h"

namespace test {

class MenuFixture {
 public:
  using Peer = NetHarness::Peer;
  using Setup = std::function<void(Morvet::Connector&)>;

  explicit MenuFixture(HarnessOptions options = Fast()) : h(options) {}
  static HarnessOptions Fast() {
    HarnessOptions o;
    o.frameSeconds = 1.0 / 30;
    return o;
  }

  // Quick defaults: rooms of 4, bots every 1-2 s after 2 s.
  static void Defaults(Morvet::Connector& c) {
    c.gameSceneName = "Game";
    c.requiredPlayers = 4;
    c.maps = {"A", "B", "C"};
    c.startCreatingBotsAfter = 2;
    c.minBotCreationTime = 1;
    c.maxBotCreationTime = 2;
    c.botPrefixes = {"Ace", "Nova"};
    c.fallbackHatCount = 5;
  }

  // A client (not connected) whose menu scene is running; the connector
  // connects by itself after 2 seconds.
  Peer& AddMenu(const std::string& name, const Setup& setup = {}) {
    Peer& p = h.AddClient(name);
    platform::Context& ctx = *p.context;
    ctx.Get<Morvet::ConnectionSettings>().nickname = name;
    ctx.scenes().Register("MainMenu", [setup](platform::World& w) {
      auto* c = w.CreateObject("Connector")->AddComponent<Morvet::Connector>();
      Defaults(*c);
      if (setup) setup(*c);
    });
    ctx.scenes().Register("Game", [](platform::World& w) { w.CreateObject("GameMarker"); });
    ctx.scenes().LoadScene("MainMenu");
    h.Step();
    return p;
  }
  // AddMenu, then steps until the client is in the lobby.
  Peer& AddInLobby(const std::string& name, const Setup& setup = {}) {
    Peer& p = AddMenu(name, setup);
    h.RunUntil([&] { return p.client->InLobby(); }, 200);
    return p;
  }

  static Morvet::Connector* Con(Peer& p) { return Morvet::Connector::instance(*p.context); }
  static bool InGame(Peer& p) { return p.context->world().Find("GameMarker") != nullptr; }
  bool RunFor(double seconds, const std::function<bool()>& done) {
    return h.RunUntil(done, static_cast<int>(seconds / h.frameSeconds()));
  }

  NetHarness h;
};

}  // namespace test
