#pragma once
// The component on every character in a match, human or bot, on every
// client. It finds its participant's record from its network object (the
// owner's participant number, or the bot id in the creation data of a room
// object) and keeps itself in the match manager's list of live characters.
#include <memory>

#include "match/PlayerInstance.h"
#include "platform/core/Component.h"

namespace platform {
class NetworkView;
}

namespace Morvet {

class GameManager;

class PlayerController : public platform::Component {
 public:
  std::shared_ptr<PlayerInstance> playerInstance;
  bool dead = false;

  // The character belongs to the room (a bot, driven by the master client).
  bool isBot() const;
  // The local human participant's own character.
  bool isPlayerOurs() const { return playerInstance && !playerInstance->isBot && playerInstance->isMine; }
  // This client drives the character (its owner, or the master for a bot).
  bool isMine() const;
  // Participant id of the character: the bot id from the creation data, or
  // the owner's participant number.
  int ParticipantId() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  platform::Ref<platform::NetworkView> view_;
  platform::Ref<GameManager> gm_;
};

}  // namespace Morvet
