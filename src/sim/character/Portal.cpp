#include "sim/character/Portal.h"

#include <algorithm>
#include <cmath>

#include "network/NetworkView.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/PlayerController.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"

namespace Morvet {

namespace {

PlayerController* CharacterOf(platform::Collider& c) {
  if (!c.CompareTag("Player")) return nullptr;
  return c.gameObject().GetComponentInParent<PlayerController>();
}

// The live character of participant `id`. Matched by id rather than by
// record: the roster makes new records when someone leaves, and a late
// joiner may have none on older clients.
PlayerController* CharacterWithId(platform::Context& ctx, int id) {
  GameManager* gm = GameManager::instance(ctx);
  if (!gm) return nullptr;
  for (auto& ref : gm->playerControllers)
    if (PlayerController* pc = ref.Get(); pc && !pc->isDead && pc->playerID() == id) return pc;
  return nullptr;
}

// Only the client that drives a character (its owner, or the master client
// for a bot) may send it through a portal.
bool SentByDriver(platform::Context& ctx, const PlayerController& player, int sender) {
  const platform::NetworkView* v = player.view();
  GameManager* gm = GameManager::instance(ctx);
  net::Client* c = gm ? gm->client() : nullptr;
  const int driver = v && !v->isRoomObject() ? v->ownerNumber() : (c ? c->MasterNumber() : 0);
  return driver == 0 || sender == driver;
}

}  // namespace

void Portal::Awake() { arriving.clear(); }

void Portal::Link(platform::NetworkView& view) {
  view_ = &view;
  calls::TriggerPortal.Handle(view, *this, [this](const platform::RpcInfo& info, std::int32_t id) {
    // An id with no live character here passes this check and ends in TriggerPortal's debug
    // message.
    if (PlayerController* player = CharacterWithId(context(), id);
        player && !SentByDriver(context(), *player, info.sender)) {
      platform::log::Warn("Portal: \"TriggerPortal\" for participant ", id, " from participant ", info.sender,
                          ", who does not drive that character; ignored");
      return;
    }
    // The server's time of the call is the same on every client.
    const auto ms = static_cast<std::uint64_t>(std::llround(info.sentTime * 1000.0));
    // Mixing in the id gives two characters that enter in the same millisecond different draws. At
    // 12.345 s participant 2 draws 12345 * 1000003 + 2 = 12345037037, which with two exits leaves
    // remainder 1, the second exit.
    TriggerPortal(id, ms * 1000003u + static_cast<std::uint32_t>(id));
  });
}

platform::NetworkView* Portal::view() const { return view_.Get(); }

void Portal::OnTriggerEnter(platform::Collider& other) {
  if (exit.empty()) return;
  PlayerController* player = CharacterOf(other);
  if (!player || !player->isMine() || player->isDead) return;
  const int id = player->playerID();
  // Without this test a character that has just arrived would be sent off again by the trigger
  // entry of its own arrival.
  if (std::find(arriving.begin(), arriving.end(), id) != arriving.end()) return;
  platform::NetworkView* v = view_.Get();
  if (!v) {
    platform::log::Warn("Portal: ", gameObject().name, " has no network object yet; entry ignored");
    return;
  }
  calls::TriggerPortal.Send(*v, net::Target::All, id);
}

void Portal::OnTriggerExit(platform::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (PlayerController* player = CharacterOf(other)) std::erase(arriving, player->playerID());
}

void Portal::FixedUpdate() {
  if (arriving.empty()) return;
  platform::Collider* area = GetComponent<platform::Collider>();
  // True drops the id. Touching edges still count as inside: an area from x 2 to 4 and a collider
  // from 4 to 5 overlap, so if y overlaps too the id stays.
  std::erase_if(arriving, [&](int id) {
    PlayerController* player = CharacterWithId(context(), id);
    if (!player || !area) return true;
    const platform::Bounds a = area->bounds();
    for (platform::Collider* c : player->gameObject().GetComponentsInChildren<platform::Collider>()) {
      if (!c->CompareTag("Player") || !c->hasShapes()) continue;
      const platform::Bounds b = c->bounds();
      if (a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y) return false;
    }
    return true;
  });
}

void Portal::TriggerPortal(int playerID) {
  // This draw is local, so clients that call it separately can pick different exits.
  TriggerPortal(playerID, static_cast<std::uint64_t>(context().random().RangeExclusive(0, 1 << 30)));
}

void Portal::TriggerPortal(int playerID, std::uint64_t draw) {
  PlayerController* player = CharacterWithId(context(), playerID);
  if (!player) {
    platform::log::Debug("Portal: no character of participant ", playerID, " here");
    return;
  }
  DoEnterPortal(*player, draw);
}

void Portal::DoEnterPortal(PlayerController& player) {
  DoEnterPortal(player, static_cast<std::uint64_t>(context().random().RangeExclusive(0, 1 << 30)));
}

void Portal::DoEnterPortal(PlayerController& player, std::uint64_t draw) {
  CharacterEvents::Of(context()).portalEntered.Raise(this);
  std::vector<Portal*> exits;
  for (auto& e : exit)
    if (Portal* p = e.Get()) exits.push_back(p);
  if (exits.empty()) return;
  Portal* destination = exits[static_cast<std::size_t>(draw % exits.size())];
  destination->DoPortalArrive(player);
  onPlayerEnter.Raise(&player);
}

void Portal::DoPortalArrive(PlayerController& player) {
  arriving.push_back(player.playerID());
  player.Teleport(transform().position() + exitPoint);
  CharacterEvents::Of(context()).portalArrived.Raise(this);
  onPlayerArrived.Raise(&player);
}

}  // namespace Morvet
