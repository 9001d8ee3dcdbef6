/*
 * Ties a character to its participant's match record and to the manager's list of live characters.
 * Awake resolves the network view first, because the participant id that picks the record is read
 * through it. Enabling adds the character to the list and disabling takes it out again.
 */
#include "player/PlayerController.h"

#include <algorithm>

#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/network/NetworkView.h"

namespace Morvet {

bool PlayerController::isBot() const {
  const platform::NetworkView* v = view_.Get();
  return v && v->isRoomObject();
}

// Without a network view the character counts as driven by this client.
bool PlayerController::isMine() const {
  const platform::NetworkView* v = view_.Get();
  return !v || v->isMine();
}

int PlayerController::ParticipantId() const {
  const platform::NetworkView* v = view_.Get();
  if (!v) return 0;
  if (v->isRoomObject()) {
    const net::Values& data = v->instantiationData();
    // Missing creation data, or a first value that is not an int32, gives id 0.
    const auto* id = data.empty() ? nullptr : std::get_if<std::int32_t>(&data[0]);
    return id ? *id : 0;
  }
  return v->ownerNumber();
}

void PlayerController::Awake() {
  view_ = GetComponent<platform::NetworkView>();
  gm_ = GameManager::instance(context());
  if (GameManager* gm = gm_.Get()) {
    // The record object itself, shared with the roster (a rebuild of the
    // roster leaves this one with its last values).
    const int id = ParticipantId();
    // Players are searched before bots and the first match is kept; bot records count only while
    // hasBots() holds.
    for (auto* list : {&gm->players, &gm->bots})
      for (auto& record : *list)
        if (!playerInstance && record->playerID == id && (list == &gm->players || gm->hasBots()))
          playerInstance = record;
    if (!playerInstance) platform::log::Warn("PlayerController: no match record for participant ", id);
  }
}

void PlayerController::OnEnable() {
  if (GameManager* gm = gm_.Get()) gm->playerControllers.emplace_back(this);
}

void PlayerController::OnDisable() {
  if (GameManager* gm = gm_.Get())
    std::erase_if(gm->playerControllers, [this](const platform::Ref<PlayerController>& r) {
      // Also sweeps out references whose character no longer exists.
      return !r || r.Get() == this;
    });
}

}  // namespace Morvet
