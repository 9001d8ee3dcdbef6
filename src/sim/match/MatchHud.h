#pragma once
// What the match manager tells the in-match HUD. The HUD component
// implements it and registers itself with the manager; a match without a HUD
// (headless bots, tests) runs the same.
#include <string>

namespace Morvet {

class PlayerController;
class PlayerInstance;

enum class MessageType { Info, PlayerJoined, PlayerLeft, Warning };

class MatchHud {
 public:
  virtual ~MatchHud() = default;
  // The boards show the roster's current stats.
  virtual void UpdateBoards() {}
  // A kill-feed line; killer == dying for a suicide. Either may be null when
  // the participant has no record here.
  virtual void SomeoneKilledSomeone(PlayerInstance* /*dying*/, PlayerInstance* /*killer*/) {}
  virtual void ShowMessage(const std::string& /*text*/, MessageType /*type*/) {}
  // The local player's character was hurt (screen flash).
  virtual void Hurt() {}
  // A floating health bar over a character that has just started.
  virtual void SpawnFloatingBar(PlayerController& /*character*/) {}
  // The in-match menu panel is open (the local character then stands still).
  virtual bool isMenuShown() const { return false; }
};

}  // namespace Morvet
