#include "sim/match/ClaimJudge.h"

#include <algorithm>

#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/data/CombatData.h"
#include "sim/match/GameManager.h"

namespace Morvet {

namespace {

const PlayerController* CharacterOf(const GameManager& gm, int id) {
  const PlayerController* found = nullptr;
  for (const auto& ref : gm.playerControllers)
    if (const PlayerController* pc = ref.Get(); pc && pc->playerID() == id && (!found || found->isDead)) found = pc;
  return found;
}

// A grenade thrown up to this long before its blast still hurts (its fuse and
// the flight of the news of the throw).
constexpr double kGrenadeSlack = 1.0;
// A shot fired this long before its weapon was put down may still land: the
// longest projectile flight and the news of the hit.
constexpr double kWeaponSlack = 3.0;
// Hits of this many shots may arrive together (the round trip's jitter and
// resent packets bunch them).
constexpr double kShotsOfSlack = 4.0;
// A strike's hit arrives within this long of the strike.
constexpr double kStrikeSlack = 1.5;

}  // namespace

std::string HitRefusal(const PlayerController& victim, int from, int value, bool weaponCode) {
  platform::Context& ctx = victim.context();
  const GameManager* gm = GameManager::instance(ctx);
  if (!gm) return "no match";
  const PlayerController* attacker = CharacterOf(*gm, from);
  const CombatCatalog& combat = CombatCatalog::Of(ctx);
  const double now = gm->NetworkTime();
  const bool threw = ctx.Get<ClaimLedger>().ThrewWithin(from, now, combat.grenade.delay + kGrenadeSlack);
  if (!attacker) {
    // A grenade outlives its thrower's body.
    if (!weaponCode && threw && value <= combat.grenade.damage) return {};
    return "the attacker has no character in the match";
  }
  const Weapon* held = attacker->curWeapon.Get();
  if (weaponCode) {
    const WeaponData* named = ResolveWeaponCode(victim, value);
    if (!named) return "the weapon code names no weapon";
    ClaimLedger& ledger = ctx.Get<ClaimLedger>();
    if (!(held && held->weaponId() == named->id) && !ledger.HeldWithin(from, named->id, now, kWeaponSlack))
      return "the attacker does not hold " + named->id;
    if (!ledger.TakeBackedHit(from, std::max(1, named->numberOfProjectilesPerShot), now, kWeaponSlack))
      return "more hits than the shots it fired";
    if (!ledger.TakeHit(from, *named, now)) return "more hits than the " + named->id + " fires";
    return {};
  }
  if (value < 0) return "a negative damage";
  ClaimLedger& ledger = ctx.Get<ClaimLedger>();
  // An explosion of a shot, a strike or a grenade the referee saw.
  const bool shot = ledger.ShotWithin(from, now, kWeaponSlack), struck = ledger.StruckWithin(from, now, kStrikeSlack);
  if (held && value <= held->stats.damage && shot) return {};
  if (value == combat.melee.damage && struck) return {};
  if (threw && value <= combat.grenade.damage) return {};
  if ((held && value <= held->stats.damage) || value == combat.melee.damage)
    return platform::log::Concat("a damage of ", value, " with no shot or strike behind it");
  return platform::log::Concat("a damage of ", value, " is more than the attacker's weapon, strike or grenade deals");
}

void ClaimLedger::Armed(int id, const std::string& weaponId, double now) {
  auto it = holding_.find(id);
  if (it != holding_.end() && it->second != weaponId) putDown_[{id, it->second}] = now;
  holding_[id] = weaponId;
}

bool ClaimLedger::HeldWithin(int id, const std::string& weaponId, double now, double seconds) const {
  if (auto it = holding_.find(id); it != holding_.end() && it->second == weaponId) return true;
  auto it = putDown_.find({id, weaponId});
  return it != putDown_.end() && now - it->second <= seconds;
}

bool ClaimLedger::TakeHit(int id, const WeaponData& weapon, double now) {
  const double perShot = std::max(1, weapon.numberOfProjectilesPerShot);
  const double most = perShot * kShotsOfSlack;
  auto [it, fresh] = hits_.try_emplace({id, weapon.id}, Hits{most, now});
  Hits& h = it->second;
  if (!fresh) h.left = std::min(most, h.left + (now - h.at) * weapon.rateOfFire * perShot);
  h.at = now;
  if (h.left < 1) return false;
  h.left -= 1;
  return true;
}

void ClaimLedger::Fired(int id, double now) { shots_[id].push_back(Shot{now, 0}); }

bool ClaimLedger::ShotWithin(int id, double now, double seconds) const {
  auto it = shots_.find(id);
  return it != shots_.end() && !it->second.empty() && now - it->second.back().at <= seconds;
}

bool ClaimLedger::StruckWithin(int id, double now, double seconds) const {
  auto it = strikes_.find(id);
  return it != strikes_.end() && now - it->second <= seconds;
}

bool ClaimLedger::TakeBackedHit(int id, int perShot, double now, double seconds) {
  std::deque<Shot>& shots = shots_[id];
  while (!shots.empty() && now - shots.front().at > seconds) shots.pop_front();
  // The oldest shot with a projectile left lands first.
  for (Shot& s : shots)
    if (s.hitsTaken < perShot) {
      ++s.hitsTaken;
      return true;
    }
  return false;
}

bool ClaimLedger::ThrewWithin(int id, double now, double seconds) const {
  auto it = grenades_.find(id);
  return it != grenades_.end() && now - it->second <= seconds;
}

int ClaimLedger::RefusalsOf(int sender) const {
  auto it = refusals_.find(sender);
  return it == refusals_.end() ? 0 : it->second;
}

void ClaimLedger::Refused(int sender, const std::string& call, const std::string& why) {
  ++total_;
  const int count = ++refusals_[sender];
  if (!logged_[{sender, call}]) {
    logged_[{sender, call}] = true;
    platform::log::Warn("referee: \"", call, "\" from participant ", sender, " refused: ", why,
                        " (further refusals of it from this sender are counted, not logged)");
  }
  const GameManager* gm = GameManager::instance(ctx_);
  net::Client* c = ctx_.Get<platform::Network>().client();
  if (!gm || !c || count != gm->maxRefusedClaims + 1) return;
  const std::string reason =
      platform::log::Concat("Removed by the referee: ", count, " claims refused (the last: ", call, ", ", why, ").");
  platform::log::Warn("referee: removing participant ", sender, ": ", reason);
  c->Kick(sender, reason);
}

}  // namespace Morvet
