#include "sim/bots/BotSpawner.h"

#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "sim/character/PlayerController.h"
#include "sim/match/GameManager.h"

namespace Morvet {

void BotSpawner::Initialize(int botNo, PlayerController* botPlayer) {
  botId = botNo;
  theBot = botPlayer;
  dead_ = false;
}

BotSpawner* BotSpawner::Ensure(platform::Context& ctx, int botNo, PlayerController* botPlayer,
                               const std::string& blueprint) {
  BotSpawner* spawner = nullptr;
  // Looks for an existing spawner first, so repeated calls for one id rebind it instead of adding
  // a second that would also respawn the bot.
  for (BotSpawner* s : ctx.world().FindObjectsOfType<BotSpawner>(true))
    if (s->botId == botNo) spawner = s;
  if (!spawner) {
    platform::GameObject* o = ctx.world().Instantiate(blueprint, platform::Vec3{0, 0, 0}, 0);
    spawner = o ? o->GetComponent<BotSpawner>() : nullptr;
    if (!spawner) return nullptr;
    spawner->Initialize(botNo, botPlayer);
    return spawner;
  }
  // Binding a new character also clears the dead state; a null one leaves a running countdown
  // untouched.
  if (botPlayer) spawner->Initialize(botNo, botPlayer);
  return spawner;
}

void BotSpawner::Died() {
  lastDeathTime_ = context().Get<platform::Network>().time();
  dead_ = true;
}

void BotSpawner::Update() {
  // The dead_ test lets the time be stamped once per death; stamping every frame would keep
  // pushing the respawn back.
  if (!dead_ && !theBot) Died();
  auto& network = context().Get<platform::Network>();
  if (dead_ && network.IsMasterClient()) {
    GameManager* gm = GameManager::instance(context());
    if (gm && network.time() - lastDeathTime_ >= gm->respawnTime) {
      // Cleared before the attempt: if Respawn creates nothing, theBot is still empty, so the next
      // Update stamps a new death and the full delay runs again.
      dead_ = false;
      Respawn();
    }
  }
}

void BotSpawner::Respawn() {
  GameManager* gm = GameManager::instance(context());
  if (!gm) return;
  GameMap* map =
      gm->chosenMap >= 0 && gm->chosenMap < static_cast<int>(gm->maps.size()) ? gm->maps[gm->chosenMap].Get() : nullptr;
  if (!map || map->playerSpawnPoints.empty()) return;
  // The upper bound is excluded, so four spawn points give 0 to 3; the empty list was turned away
  // above.
  const int index = context().random().RangeExclusive(0, static_cast<int>(map->playerSpawnPoints.size()));
  platform::GameObject* character = context().Get<platform::Network>().InstantiateRoomObject(
      gm->playerPrefab, map->PlayerSpawnPosition(index), 0, 0, {std::int32_t{botId}});
  theBot = character ? character->GetComponent<PlayerController>() : nullptr;
}

void RegisterBotSpawnerBlueprint(platform::World& world, const std::string& name) {
  world.RegisterBlueprint(name, [](platform::World& w) {
    platform::GameObject* o = w.CreateObject("BotSpawner");
    o->AddComponent<BotSpawner>();
    return o;
  });
}

}  // namespace Morvet
