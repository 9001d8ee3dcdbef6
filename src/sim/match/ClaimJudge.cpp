#include "sim/match/ClaimJudge.h"

#include <algorithm>
#include <cmath>

#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "sim/character/CharacterBlueprint.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/character/Portal.h"
#include "sim/combat/Weapon.h"
#include "sim/combat/WeaponCode.h"
#include "sim/data/CharacterData.h"
#include "sim/data/CombatData.h"
#include "sim/map/GameMap.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"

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
// Units a strike's victim may stand beyond the strike's box (both bodies'
// published positions are a moment old).
constexpr float kStrikeSlackUnits = 3.0f;
// Seconds an owner takes to hear it was put back (a round trip, resent):
// impossible positions it publishes meanwhile are refused but not counted.
constexpr double kCorrectionWait = 1.0;

const platform::Transform* Solids(const GameManager& gm) {
  const GameMap* map = gm.getActiveMap();
  const platform::GameObject* ground = map ? map->ground.Get() : nullptr;
  return ground ? &ground->transform() : nullptr;
}

float MapSpan(const GameManager& gm) {
  const GameMap* map = gm.getActiveMap();
  return map ? 2 * map->bounds.Length() : 1000.0f;
}

// Why no shot of the attacker reached the victim.
std::string ReachRefusal(Reach r, const std::string& weapon) {
  return r == Reach::Blocked ? "the victim was out of the line of sight of every " + weapon + " shot"
                             : "the victim was out of range of every " + weapon + " shot";
}

// The victim's positions from `kMaxRewind` before `since` up to `now`: where
// its driver put it, and where the referee's copy of it was (other clients'
// copies follow the same calls and stream, and the attacker aimed at its own).
std::vector<platform::Vec2> RewoundTrack(const PlayerController& victim, double since, double now) {
  std::vector<platform::Vec2> at = victim.motion.Between(since - kMaxRewind, now);
  const std::vector<platform::Vec2> shown = victim.shown.Between(since - kMaxRewind, now);
  at.insert(at.end(), shown.begin(), shown.end());
  // A victim that went through a portal meanwhile may have stood at any of
  // the map's portal exits on the attacker's screen: the copies take the
  // exit the call draws, and the stream then moves them on.
  const double from = since - kMaxRewind;
  if (victim.motion.RestartedWithin(from, now) || victim.motion.JumpedWithin(from, now) ||
      victim.shown.JumpedWithin(from, now))
    if (const GameManager* gm = GameManager::instance(victim.context()); gm && gm->getActiveMap())
      for (const GameMap::PortalSlot& slot : gm->getActiveMap()->portals)
        if (const platform::GameObject* o = slot.object.Get())
          if (const Portal* p = o->GetComponent<Portal>())
            at.push_back((o->transform().position() + p->exitPoint).xy());
  // A victim the referee has no track of yet (its copy has just been made)
  // is judged where its copy is.
  if (at.empty()) at.push_back(victim.transform().position().xy());
  return at;
}

// Whether a grenade of participant `from` that went off in the last moments
// had the victim within its radius.
bool GrenadeReached(const ClaimLedger& ledger, const PlayerController& victim, int from, double now) {
  const float radius = CombatCatalog::Of(victim.context()).grenade.radius;
  for (const platform::Vec2& at : ledger.BlastsWithin(from, now, kGrenadeSlack))
    if (WithinBlast(at, radius, RewoundTrack(victim, now, now))) return true;
  return false;
}

// Whether `from` was near enough a portal entrance and `to` near one of its
// exits for a move between them to be a pass through it.
bool ThroughPortal(const GameManager& gm, const MotionTrack::Sample& from, const MotionTrack::Sample& to,
                   const MoveLimits& limits) {
  const GameMap* map = gm.getActiveMap();
  if (!map) return false;
  // Before it entered and after it left, it moved no more than the time
  // between allows: sideways at a walk, up or down at the fastest rise or fall.
  const double dt = std::max(0.0, to.at - from.at) + limits.jitter;
  const float side = static_cast<float>(limits.run * dt) + limits.slack + kCharacterBodySize.x;
  const float upDown =
      static_cast<float>(std::max(limits.rise, limits.fall) * dt) + limits.slack + kCharacterBodySize.y;
  auto near = [&](platform::Vec2 at, platform::Vec2 centre, platform::Vec2 half) {
    return std::abs(at.x - centre.x) <= half.x + side && std::abs(at.y - centre.y) <= half.y + upDown;
  };
  for (const GameMap::PortalSlot& slot : map->portals) {
    const platform::GameObject* o = slot.object.Get();
    const Portal* entrance = o ? o->GetComponent<Portal>() : nullptr;
    if (!entrance || !near(from.pos, o->transform().position().xy(), slot.data.halfSize)) continue;
    for (const platform::Ref<Portal>& e : entrance->exit)
      if (const Portal* exit = e.Get(); exit && near(to.pos, (exit->transform().position() + exit->exitPoint).xy(), {}))
        return true;
  }
  return false;
}

}  // namespace

double RefereeClock(const platform::Context& ctx) { return ctx.time().unscaledTime; }

MoveLimits MatchMoveLimits(platform::Context& ctx) {
  MoveLimits l;
  l.run = 0;
  l.rise = 0;
  for (const CharacterDataPtr& c : PlayableCharacters(ctx))
    if (c) {
      l.run = std::max(l.run, c->moveSpeed / 10);
      l.rise = std::max(l.rise, c->jumpForce);
    }
  const GameManager* gm = GameManager::instance(ctx);
  const GameMap* map = gm ? gm->getActiveMap() : nullptr;
  if (map)
    for (const GameMap::JumpPadSlot& pad : map->jumpPads) l.rise = std::max(l.rise, pad.data.force);
  const float g = std::abs(ctx.Get<platform::PhysicsWorld>().gravity().y);
  l.gravity = g;
  // The longest fall: from the top of the highest take-off at the top of the
  // map to its bottom.
  const float height = map ? 2 * map->bounds.y : 100.0f;
  const float drop = height + (g > 0 ? l.rise * l.rise / (2 * g) : 0);
  l.fall = std::max(l.rise, std::sqrt(2 * g * drop));
  return l;
}

std::string HitRefusal(const PlayerController& victim, int from, int value, bool weaponCode) {
  platform::Context& ctx = victim.context();
  const GameManager* gm = GameManager::instance(ctx);
  if (!gm) return "no match";
  const PlayerController* attacker = CharacterOf(*gm, from);
  const CombatCatalog& combat = CombatCatalog::Of(ctx);
  const double now = RefereeClock(ctx);
  const bool threw = ctx.Get<ClaimLedger>().ThrewWithin(from, now, combat.grenade.delay + kGrenadeSlack);
  if (!attacker) {
    // A grenade outlives its thrower's body.
    if (!weaponCode && threw && value <= combat.grenade.damage) {
      if (!gm->judgePlaces || GrenadeReached(ctx.Get<ClaimLedger>(), victim, from, now)) return {};
      return "the victim was out of the blast of every grenade of the attacker";
    }
    return "the attacker has no character in the match";
  }
  const Weapon* held = attacker->curWeapon.Get();
  if (weaponCode) {
    const WeaponData* named = ResolveWeaponCode(victim, value);
    if (!named) return "the weapon code names no weapon";
    ClaimLedger& ledger = ctx.Get<ClaimLedger>();
    if (!(held && held->weaponId() == named->id) && !ledger.HeldWithin(from, named->id, now, kWeaponSlack))
      return "the attacker does not hold " + named->id;
    const platform::PhysicsWorld& physics = ctx.Get<platform::PhysicsWorld>();
    const platform::Transform* solids = Solids(*gm);
    const float range = ProjectileRange(*named, MapSpan(*gm));
    const std::optional<Reach> reach = ledger.TakeBackedHit(
        from, std::max(1, named->numberOfProjectilesPerShot), now, kWeaponSlack, [&](const MotionTrack::Sample& shot) {
          if (!gm->judgePlaces) return Reach::Met;
          return ShotReach(physics, solids, shot.pos, range, RewoundTrack(victim, shot.at, now));
        });
    if (!reach) return "more hits than the shots it fired";
    if (*reach != Reach::Met) return ReachRefusal(*reach, named->id);
    if (!ledger.TakeHit(from, *named, now)) return "more hits than the " + named->id + " fires";
    return {};
  }
  if (value < 0) return "a negative damage";
  ClaimLedger& ledger = ctx.Get<ClaimLedger>();
  // An explosion of a shot, a strike or a grenade the referee saw.
  const bool shot = ledger.ShotWithin(from, now, kWeaponSlack), struck = ledger.StruckWithin(from, now, kStrikeSlack);
  // A damage that several of them could deal holds if one of them reached.
  std::string outOfReach;
  if (shot) {
    // An explosion: the victim within the blast of a shot's flight, of a
    // weapon held now or lately (a shot's explosion can land after its
    // shooter died or swapped weapons).
    for (const WeaponData& w : combat.weapons) {
      const bool holds = (held && held->weaponId() == w.id) || ledger.HeldWithin(from, w.id, now, kWeaponSlack);
      if (!holds || value > w.damage) continue;
      const ProjectileData* p = combat.FindProjectile(w.projectile);
      const float reach = ProjectileRange(w, MapSpan(*gm)) + (p ? p->explosionRadius : 0);
      for (const MotionTrack::Sample& s : ledger.ShotsWithin(from, now, kWeaponSlack))
        if (!gm->judgePlaces || WithinBlast(s.pos, reach, RewoundTrack(victim, s.at, now))) return {};
      outOfReach = "the victim was out of reach of every explosion of a " + w.id + " shot";
    }
  }
  if (value == combat.melee.damage && struck) {
    const MotionTrack::Sample* strike = ledger.LastStrike(from);
    const float reach = std::hypot(combat.melee.attackRange.x,
                                   combat.melee.attackRange.y / 2 + std::abs(combat.melee.attackRangeYOffset)) +
                        kStrikeSlackUnits;
    if (!gm->judgePlaces || (strike && WithinBlast(strike->pos, reach, RewoundTrack(victim, strike->at, now))))
      return {};
    outOfReach = "the victim was out of the strike's reach";
  }
  if (threw && value <= combat.grenade.damage) {
    if (!gm->judgePlaces || GrenadeReached(ledger, victim, from, now)) return {};
    outOfReach = "the victim was out of the blast of every grenade of the attacker";
  }
  if (!outOfReach.empty()) return outOfReach;
  if ((held && value <= held->stats.damage) || value == combat.melee.damage)
    return platform::log::Concat("a damage of ", value, " with no shot or strike behind it");
  return platform::log::Concat("a damage of ", value, " is more than the attacker's weapon, strike or grenade deals");
}

void StoodStill(PlayerController& pc) {
  const GameManager* gm = GameManager::instance(pc.context());
  if (gm && !pc.isDead && !pc.motion.empty()) pc.motion.Add(RefereeClock(pc.context()), pc.motion.last().pos);
}

bool JudgeMove(PlayerController& pc, int sender, platform::Vec2 pos, const std::string& call) {
  platform::Context& ctx = pc.context();
  const GameManager* gm = GameManager::instance(ctx);
  if (!gm || pc.isDead || !gm->judgePlaces) return true;
  const double now = RefereeClock(ctx);
  MotionTrack& track = pc.motion;
  if (track.empty()) {
    track.Add(now, pos);
    return true;
  }
  const MoveLimits limits = MatchMoveLimits(ctx);
  if (track.Reachable(now, pos, limits)) {
    track.Add(now, pos);
    return true;
  }
  if (ThroughPortal(*gm, track.last(), {now, pos}, limits)) {
    track.Restart(now, pos);
    return true;
  }
  if (now - pc.motionCorrectedAt < kCorrectionWait) return false;
  // Back where it last was on every screen, its owner's too.
  const MotionTrack::Sample back = track.last();
  pc.motionCorrectedAt = now;
  ctx.Get<ClaimLedger>().Refused(sender, call,
                                 platform::log::Concat("a move from (", back.pos.x, ", ", back.pos.y, ") to (", pos.x,
                                                       ", ", pos.y, ") in ", now - back.at, " s"));
  track.Restart(now, back.pos);
  if (platform::NetworkView* v = pc.view()) calls::PutBack.Send(*v, net::Target::All, ToNet(back.pos));
  return false;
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

void ClaimLedger::Fired(int id, double now, platform::Vec2 from) {
  std::deque<Shot>& shots = shots_[id];
  shots.push_back(Shot{{now, from}, 0});
  while (now - shots.front().from.at > kWeaponSlack) shots.pop_front();
}

bool ClaimLedger::ShotWithin(int id, double now, double seconds) const {
  auto it = shots_.find(id);
  return it != shots_.end() && !it->second.empty() && now - it->second.back().from.at <= seconds;
}

std::vector<MotionTrack::Sample> ClaimLedger::ShotsWithin(int id, double now, double seconds) const {
  std::vector<MotionTrack::Sample> out;
  if (auto it = shots_.find(id); it != shots_.end())
    for (const Shot& s : it->second)
      if (now - s.from.at <= seconds) out.push_back(s.from);
  return out;
}

bool ClaimLedger::StruckWithin(int id, double now, double seconds) const {
  auto it = strikes_.find(id);
  return it != strikes_.end() && now - it->second.at <= seconds;
}

const MotionTrack::Sample* ClaimLedger::LastStrike(int id) const {
  auto it = strikes_.find(id);
  return it == strikes_.end() ? nullptr : &it->second;
}

std::optional<Reach> ClaimLedger::TakeBackedHit(int id, int perShot, double now, double seconds,
                                                const std::function<Reach(const MotionTrack::Sample&)>& reach) {
  std::deque<Shot>& shots = shots_[id];
  while (!shots.empty() && now - shots.front().from.at > seconds) shots.pop_front();
  // The oldest shot with a projectile left that could have met the victim
  // lands first.
  std::optional<Reach> why;
  for (Shot& s : shots) {
    if (s.hitsTaken >= perShot) continue;
    const Reach r = reach(s.from);
    if (r == Reach::Met) {
      ++s.hitsTaken;
      return r;
    }
    if (!why || r == Reach::Blocked) why = r;
  }
  return why;
}

bool ClaimLedger::ThrewWithin(int id, double now, double seconds) const {
  auto it = grenades_.find(id);
  return it != grenades_.end() && now - it->second.from.at <= seconds;
}

bool ClaimLedger::GrenadeBlast(int id, double now, platform::Vec2 at) {
  const CombatCatalog& combat = CombatCatalog::Of(ctx_);
  const double fuse = combat.grenade.delay + kGrenadeSlack;
  auto it = grenades_.find(id);
  if (it == grenades_.end() || now - it->second.from.at > fuse) return false;
  const float throwSpeed = it->second.speed;
  // A throw from where the thrower stood flies at most its speed sideways
  // for the fuse, and rises at most as high as that speed carries it; it
  // may fall any depth.
  const platform::Vec2 d = at - it->second.from.pos;
  const float g = std::abs(ctx_.Get<platform::PhysicsWorld>().gravity().y);
  const float slack = 2.0f;
  const bool reachable = std::abs(d.x) <= throwSpeed * static_cast<float>(fuse) + slack &&
                         d.y <= (g > 0 ? throwSpeed * throwSpeed / (2 * g) : 1e9f) + slack;
  if (!reachable) return false;
  std::deque<MotionTrack::Sample>& blasts = blasts_[id];
  blasts.push_back({now, at});
  while (now - blasts.front().at > kWeaponSlack) blasts.pop_front();
  return true;
}

std::vector<platform::Vec2> ClaimLedger::BlastsWithin(int id, double now, double seconds) const {
  std::vector<platform::Vec2> out;
  if (auto it = blasts_.find(id); it != blasts_.end())
    for (const MotionTrack::Sample& s : it->second)
      if (now - s.at <= seconds) out.push_back(s.pos);
  return out;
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
