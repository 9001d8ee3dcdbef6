#pragma once
// The rules a remote call is held to where it arrives (RemoteCalls.h names
// them in each declaration): who may send it and the range of each argument,
// judged from the receiving client's room, match, map and combat data.
#include <cstdint>
#include <tuple>

#include "net/Value.h"

namespace platform {
class Component;
class NetworkView;
struct RpcInfo;
}  // namespace platform

namespace Morvet {

class CombatCatalog;

// Who may send a call.
enum class CallSender {
  Anyone,
  Driver,    // the client that drives the object: its owner, or the master client for a room object
  Master,    // the room's master client
  Attacker,  // the client of the participant named in the first argument (the master client for a bot)
  // A claim judged by the service's referee: on the referee, the Attacker's
  // client (and the referee itself, confirming); on everyone else in a
  // refereed room, the referee alone; without a referee, as Attacker.
  Judged,
};

// What a rule may consult on the receiving client.
struct CallScope {
  const platform::NetworkView& view;    // the object the call arrived on
  const platform::Component& receiver;  // the component that answers it
  const platform::RpcInfo& info;        // its sender
};

// The range of one argument (or, over a whole argument list, of arguments
// whose range depends on each other): what the value must be, for the log,
// and the test.
template <class T>
struct Check {
  const char* what = nullptr;
  bool (*ok)(const CallScope&, const T&) = nullptr;
};

// How the log names the client a kind allows ("the master client").
const char* SenderName(CallSender sender);

// Participant number of the one client that may send a call of kind `sender`
// (`named`: the call's first argument, for Attacker); 0 when no client may.
std::int32_t AllowedSender(CallSender sender, const CallScope& scope, std::int32_t named);

// The largest damage one hit can deal: the largest damage of a firearm (its
// projectile's explosion too), of the melee strike or of the grenade.
int LargestDamage(const CombatCatalog& combat);

namespace check {

bool IsFinite2(const CallScope&, const net::Vec2& v);
bool IsFinite3(const CallScope&, const net::Vec3& v);
bool IsParticipant(const CallScope& scope, const std::int32_t& id);
bool IsEmote(const CallScope&, const std::int32_t& emote);
bool IsMapWeapon(const CallScope& scope, const std::int32_t& item);
bool IsWeaponPoint(const CallScope& scope, const std::int32_t& point);
bool IsMapPowerUp(const CallScope& scope, const std::int32_t& item);
bool IsPowerUpPoint(const CallScope& scope, const std::int32_t& point);
bool IsHealth(const CallScope& scope, const std::int32_t& health);
bool IsShield(const CallScope& scope, const std::int32_t& shield);
bool IsHitValue(const CallScope& scope, const std::tuple<std::int32_t, std::int32_t, bool>& hit);

inline constexpr Check<net::Vec2> Finite2{"a finite vector", &IsFinite2};
inline constexpr Check<net::Vec3> Finite3{"a finite vector", &IsFinite3};
// A bot of the match, or a person in the room by the id the match knows them by.
inline constexpr Check<std::int32_t> Participant{"a participant of the match", &IsParticipant};
inline constexpr Check<std::int32_t> Emote{"an emote index", &IsEmote};
// An index into the active map's weapons (power-ups) whose data the combat
// data has; a spawn point of the map that holds an item of its own, or -1.
inline constexpr Check<std::int32_t> MapWeapon{"one of the map's weapons", &IsMapWeapon};
inline constexpr Check<std::int32_t> WeaponPoint{"-1 or a weapon spawn point with a weapon of its own", &IsWeaponPoint};
inline constexpr Check<std::int32_t> MapPowerUp{"one of the map's power-ups", &IsMapPowerUp};
inline constexpr Check<std::int32_t> PowerUpPoint{"-1 or a power-up spawn point with a power-up of its own",
                                                  &IsPowerUpPoint};
// At most the largest health of the character's bodies (a dead one's is 0 or below).
inline constexpr Check<std::int32_t> Health{"at most the character's full health", &IsHealth};
inline constexpr Check<std::int32_t> Shield{"0 up to the character's full shield", &IsShield};
// A hit's value: with the weapon-code flag a weapon code that names a weapon
// here, else a damage from 0 to LargestDamage.
inline constexpr Check<std::tuple<std::int32_t, std::int32_t, bool>> HitValue{
    "a damage the combat data can deal, or with the flag a weapon code of this match", &IsHitValue};

}  // namespace check

}  // namespace Morvet
