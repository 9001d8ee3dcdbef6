#pragma once
// The referee's judgement of what players' clients claim: in a refereed room
// a hit is a claim sent to the referee alone, which applies it and passes it
// on to everyone only when it holds. A refused claim changes no screen; the
// refusals are counted per participant, and one past the match's
// `maxRefusedClaims` is removed from the room with the reason.
#include <deque>
#include <map>
#include <string>
#include <utility>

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
// fuse of a throw.
std::string HitRefusal(const PlayerController& victim, int from, int value, bool weaponCode);

// The referee's record of the match's claims.
class ClaimLedger {
 public:
  explicit ClaimLedger(platform::Context& ctx) : ctx_(ctx) {}
  // A character of participant `id` threw a grenade now.
  void GrenadeThrown(int id, double now) { grenades_[id] = now; }
  // Whether participant `id` threw a grenade in the `seconds` up to `now`.
  bool ThrewWithin(int id, double now, double seconds) const;
  // A character of participant `id` took weapon `weaponId` now (the one it
  // held before is put down now).
  void Armed(int id, const std::string& weaponId, double now);
  // Whether participant `id` held `weaponId` at some time in the `seconds` up to `now`.
  bool HeldWithin(int id, const std::string& weaponId, double now, double seconds) const;
  // Takes one hit of `weapon` by participant `id` from what the weapon can
  // have fired by `now`; false when it has fired fewer.
  bool TakeHit(int id, const WeaponData& weapon, double now);
  // A shot of participant `id` the referee saw now (its Shoot call, with ammo).
  void Fired(int id, double now);
  bool ShotWithin(int id, double now, double seconds) const;
  // A strike of participant `id` the referee saw now (its MeleeAttack call).
  void Struck(int id, double now) { strikes_[id] = now; }
  bool StruckWithin(int id, double now, double seconds) const;
  // Whether participant `id`'s shots seen in the `seconds` up to `now` back
  // one more hit of `perShot` projectiles a shot; takes it when they do.
  bool TakeBackedHit(int id, int perShot, double now, double seconds);
  // Counts a refused claim of `call` from participant number `sender`
  // (logged once per call and sender); past the match's threshold the
  // sender is removed from the room with the reason.
  void Refused(int sender, const std::string& call, const std::string& why);
  int RefusalsOf(int sender) const;
  int total() const { return total_; }

 private:
  platform::Context& ctx_;
  std::map<int, double> grenades_;
  std::map<int, std::string> holding_;                     // by participant id
  std::map<std::pair<int, std::string>, double> putDown_;  // when each weapon was last put down
  struct Hits {
    double left = 0, at = 0;  // hits it may still have fired, as of `at`
  };
  std::map<std::pair<int, std::string>, Hits> hits_;
  struct Shot {
    double at = 0;
    int hitsTaken = 0;
  };
  std::map<int, std::deque<Shot>> shots_;  // by participant id, oldest first
  std::map<int, double> strikes_;          // the last strike of each participant
  std::map<int, int> refusals_;
  std::map<std::pair<int, std::string>, bool> logged_;
  int total_ = 0;
};

}  // namespace Morvet
