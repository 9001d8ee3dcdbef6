#include "sim/combat/Arming.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/data/CombatData.h"
#include "sim/match/ClaimJudge.h"
#include "sim/match/GameManager.h"
#include "sim/room/RoomRoles.h"

namespace Morvet {

Weapon* ArmCharacter(PlayerController& pc, const std::string& weaponId) {
  platform::World& world = pc.world();
  platform::GameObject* handler = pc.weaponHandler.Get();
  platform::Transform* parent = handler ? &handler->transform() : &pc.transform();
  const std::string blueprint = WeaponBlueprintName(weaponId);
  if (!world.HasBlueprint(blueprint)) {
    platform::log::Warn("no weapon \"", weaponId, "\" to equip");
    return nullptr;
  }
  platform::GameObject* obj = world.Instantiate(blueprint, {}, 0, parent);
  Weapon* weapon = obj ? obj->GetComponent<Weapon>() : nullptr;
  if (!weapon) return nullptr;
  obj->transform().localPosition = {};
  obj->transform().localRotation = 0;
  weapon->owner = &pc;
  pc.curWeapon = weapon;
  // The referee keeps what each participant held, for shots still under way.
  GameManager* gm = GameManager::instance(pc.context());
  if (const net::Client* c = gm ? gm->client() : nullptr; c && IsRefereeClient(*c))
    pc.context().Get<ClaimLedger>().Armed(pc.playerID(), weaponId, RefereeClock(pc.context()));
  return weapon;
}

void DisarmCharacter(PlayerController& pc) {
  if (Weapon* w = pc.curWeapon.Get()) pc.world().Destroy(&w->gameObject());
  pc.curWeapon = nullptr;
}

int StartingWeaponCode(const PlayerController& pc, const std::string& weaponId) {
  GameManager* gm = GameManager::instance(pc.context());
  // With no game manager the lookup still runs, but without a map.
  return WeaponCodeFor(gm ? gm->getActiveMap() : nullptr, weaponId, pc.curCharacterID);
}

void AddCombatParts(PlayerController& pc) {
  platform::World& world = pc.world();
  const CombatCatalog& catalog = CombatCatalog::Of(world.context());
  const MeleeSettings& s = catalog.melee;
  platform::GameObject* handler = pc.weaponHandler.Get();
  platform::GameObject* melee = world.CreateObject("Melee", &pc.transform());
  if (handler) melee->transform().localPosition = handler->transform().localPosition;
  auto* m = melee->AddComponent<MeleeWeaponController>();
  m->damage = s.damage;
  m->attackSpeed = s.attackSpeed;
  m->attackRange = s.attackRange;
  m->attackRangeYOffset = s.attackRangeYOffset;
  m->swingTime = s.swingTime;
  pc.meleeWeapon = m;
}

}  // namespace Morvet
