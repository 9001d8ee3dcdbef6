#pragma once
// The referee's judgement of what players' clients claim: in a refereed room
// a hit is a claim sent to the referee alone, which applies it and passes it
// on to everyone only when it holds. A refused claim changes no screen; the
// refusals are counted per participant, and one past the match's
// `maxRefusedClaims` is removed from the room with the reason. The positions
// a player's client publishes for its character are judged too: one it
// cannot have moved to is refused, counted, and the character put back
// where it was on every screen.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "sim/match/HitReach.h"
#include "sim/match/MotionTrack.h"

namespace platform {
class Context;
}

namespace Morvet {

class PlayerController;
struct WeaponData;

// Why the referee refuses `victim`'s hit by participant `from` of `value`
// (a weapon code when `weaponCode`), or empty when it holds: the attacker's
// character is in the match (alive, or its body not yet removed, for shots
// still under way), and the value is what it can deal: with the weapon code,
// the weapon it holds or held until moments ago (a shot still under way when
// it took another weapon or died), backed by shots the referee saw it fire
// (at most the weapon's projectiles a shot for each shot of the last moments),
// and no more hits than it fires (its rate
// of fire times its projectiles a shot, with a few shots' worth of slack for
// hits that arrive together); else at most its weapon's damage (an
// explosion of a shot seen, which falls off with distance), the melee
// strike's after a strike seen, or at most the grenade's within a grenade's
// fuse of a throw. Where it lands is judged as well: a shot's hit needs the
// victim, somewhere on its track from a moment before the shot (the rewind
// for the attacker's latency) until now, within the weapon's range of where
// the attacker fired from and in its line of sight; an explosion's the
// victim within the shot's range and the blast's radius; a strike's the
// victim within the strike's reach; a grenade's the victim within its
// radius of a blast of the attacker's grenade, which went off where a throw
// from its thrower could reach.
std::string HitRefusal(const PlayerController& victim, int from, int value, bool weaponCode);

// On the referee: whether participant `sender` may publish `pos` for its
// character `pc` now (through `call`, the state stream or a shot). A
// position the character cannot have reached from its track (within the
// match's movement limits, or through a portal) is refused; the first
// refusal of a run is counted, and the character is put back at its last
// honest position on every screen, its owner's too.
bool JudgeMove(PlayerController& pc, int sender, platform::Vec2 pos, const std::string& call);

// On the referee: a record of `pc`'s driver that left its position out says
// it is where it was.
void StoodStill(PlayerController& pc);

// The fastest honest motion in the match of `ctx`: its characters' walking
// and jumping, the active map's jump pads and the longest fall in the map.
MoveLimits MatchMoveLimits(platform::Context& ctx);

// How long the rewind of a hit's target reaches back before the shot or
// strike behind it: the attacker saw the target up to its round trip and
// the view's interpolation earlier than the referee holds it.
inline constexpr double kMaxRewind = 1.0;

// The clock of the referee's records: its own real seconds, which run on
// evenly (the network time is corrected as the clock probes come back).
double RefereeClock(const platform::Context& ctx);

// The referee's record of the match's claims.
class ClaimLedger {
 public:
  explicit ClaimLedger(platform::Context& ctx) : ctx_(ctx) {}
  // A character of participant `id` standing at `from` threw a grenade now,
  // at most `speed` units a second fast.
  void GrenadeThrown(int id, double now, platform::Vec2 from, float speed) { grenades_[id] = {{now, from}, speed}; }
  // Whether participant `id` threw a grenade in the `seconds` up to `now`.
  bool ThrewWithin(int id, double now, double seconds) const;
  // A grenade of participant `id` went off at `at` now; false when no throw
  // of its last moments could have reached there (then it backs no hit).
  bool GrenadeBlast(int id, double now, platform::Vec2 at);
  // The points where participant `id`'s grenades went off in the `seconds` up to `now`.
  std::vector<platform::Vec2> BlastsWithin(int id, double now, double seconds) const;
  // A character of participant `id` took weapon `weaponId` now (the one it
  // held before is put down now).
  void Armed(int id, const std::string& weaponId, double now);
  // Whether participant `id` held `weaponId` at some time in the `seconds` up to `now`.
  bool HeldWithin(int id, const std::string& weaponId, double now, double seconds) const;
  // Takes one hit of `weapon` by participant `id` from what the weapon can
  // have fired by `now`; false when it has fired fewer.
  bool TakeHit(int id, const WeaponData& weapon, double now);
  // A shot of participant `id` fired from `from` (its feet) that the referee
  // saw now (its Shoot call, with ammo).
  void Fired(int id, double now, platform::Vec2 from);
  bool ShotWithin(int id, double now, double seconds) const;
  // Where participant `id` fired its shots of the `seconds` up to `now` from,
  // and when.
  std::vector<MotionTrack::Sample> ShotsWithin(int id, double now, double seconds) const;
  // A strike of participant `id` standing at `from` that the referee saw now
  // (its MeleeAttack call).
  void Struck(int id, double now, platform::Vec2 from) { strikes_[id] = {now, from}; }
  bool StruckWithin(int id, double now, double seconds) const;
  const MotionTrack::Sample* LastStrike(int id) const;
  // Takes one more hit of `perShot` projectiles a shot from participant
  // `id`'s shots seen in the `seconds` up to `now`, the oldest first among
  // those that `reach` says could have met the victim. Empty when no shot
  // has a projectile left; else Met when taken, or why none could reach.
  std::optional<Reach> TakeBackedHit(int id, int perShot, double now, double seconds,
                                     const std::function<Reach(const MotionTrack::Sample& shot)>& reach);
  // Counts a refused claim of `call` from participant number `sender`
  // (logged once per call and sender); past the match's threshold the
  // sender is removed from the room with the reason.
  void Refused(int sender, const std::string& call, const std::string& why);
  int RefusalsOf(int sender) const;
  int total() const { return total_; }

 private:
  platform::Context& ctx_;
  struct Throw {
    MotionTrack::Sample from;
    float speed = 0;
  };
  std::map<int, Throw> grenades_;                          // the last throw of each participant
  std::map<int, std::deque<MotionTrack::Sample>> blasts_;  // where its grenades went off
  std::map<int, std::string> holding_;                     // by participant id
  std::map<std::pair<int, std::string>, double> putDown_;  // when each weapon was last put down
  struct Hits {
    double left = 0, at = 0;  // hits it may still have fired, as of `at`
  };
  std::map<std::pair<int, std::string>, Hits> hits_;
  struct Shot {
    MotionTrack::Sample from;
    int hitsTaken = 0;
  };
  std::map<int, std::deque<Shot>> shots_;       // by participant id, oldest first
  std::map<int, MotionTrack::Sample> strikes_;  // the last strike of each participant
  std::map<int, int> refusals_;
  std::map<std::pair<int, std::string>, bool> logged_;
  int total_ = 0;
};

}  // namespace Morvet
