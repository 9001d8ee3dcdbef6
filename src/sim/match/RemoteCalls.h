#pragma once
// The remote calls of the game, declared once each: the method name, the
// argument types, who may send it and the range of each argument
// (CallChecks.h). Senders and receivers both go through the declaration, so a
// name or an argument list cannot differ between them. Where a call arrives,
// one that comes from a client its declaration does not allow, with other
// arguments or with a value out of range never reaches the handler: it is
// counted as bad input on the receiving client and logged once per call name
// and sender (platform::Network::RefuseCall).
//
//   calls::Hurt.Send(*view, net::Target::AllBufferedViaServer, from, damage, gun);
//   calls::Hurt.Handle(*view, *this, [this](const platform::RpcInfo& info, int from, int damage, bool gun) {...});
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "net/Value.h"
#include "network/NetworkView.h"
#include "platform/core/Log.h"
#include "sim/combat/RpcArgs.h"
#include "sim/match/CallChecks.h"

namespace Morvet {

template <class... Args>
class RemoteCall {
 public:
  // A range over the whole argument list, for arguments whose range depends
  // on another argument.
  using Relation = Check<std::tuple<Args...>>;

  // One check per argument; an argument given `{}` has no range of its own
  // (a flag, or one the relation covers).
  constexpr RemoteCall(const char* name, CallSender sender, Check<Args>... checks)
      : RemoteCall(name, sender, checks..., Relation{}) {}
  constexpr RemoteCall(const char* name, CallSender sender, Check<Args>... checks, Relation relation)
      : name_(name), sender_(sender), checks_{checks...}, relation_(relation) {
    // Evaluated while the declaration is compiled: an Attacker call names the attacker first.
    if (sender == CallSender::Attacker && !kNamesParticipantFirst)
      throw "an Attacker call starts with a participant id";
  }

  const char* name() const { return name_; }
  CallSender sender() const { return sender_; }

  bool Send(platform::NetworkView& view, net::Target target, Args... args) const {
    return view.Rpc(name_, target, net::Values{net::Value(std::move(args))...});
  }

  // Registers `handler(info, args...)` for this call on `view`, owned by
  // `owner`. Only calls from an allowed sender with arguments of the declared
  // types and ranges reach it.
  template <class Handler>
  void Handle(platform::NetworkView& view, platform::Component& owner, Handler handler) const {
    view.RegisterRpc(
        owner, name_, [call = *this, &view, &owner, handler](const net::Values& values, const platform::RpcInfo& info) {
          std::tuple<Args...> args;
          if (const std::string why = call.Refusal(CallScope{view, owner, info}, values, args); !why.empty()) {
            view.RefuseCall(call.name(), info, why);
            return;
          }
          std::apply([&](Args&... in) { handler(info, in...); }, args);
        });
  }

  // Why the call in `values` is refused on `scope`, or empty: then `args`
  // holds its arguments.
  std::string Refusal(const CallScope& scope, const net::Values& values, std::tuple<Args...>& args) const {
    if (std::string why = ArgsMismatch<Args...>(values); !why.empty()) return why;
    [&]<std::size_t... I>(std::index_sequence<I...>) { ((std::get<I>(args) = std::get<Args>(values[I])), ...); }
    (std::index_sequence_for<Args...>{});
    if (sender_ != CallSender::Anyone) {
      std::int32_t named = 0;
      if constexpr (kNamesParticipantFirst) named = std::get<0>(args);
      const std::int32_t allowed = AllowedSender(sender_, scope, named);
      if (allowed == 0 || scope.info.sender != allowed)
        return platform::log::Concat("only ", SenderName(sender_), " (participant ", allowed, ") may send it");
    }
    std::string why;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((why.empty() && !Holds(std::get<I>(checks_), scope, std::get<I>(args))
            ? why = platform::log::Concat("argument ", I + 1, " (", net::ToString(values[I]), ") is not ",
                                          std::get<I>(checks_).what)
            : why),
       ...);
    }
    (std::index_sequence_for<Args...>{});
    if (why.empty() && !Holds(relation_, scope, args)) {
      std::string list;
      for (const net::Value& v : values) list += (list.empty() ? "" : ", ") + net::ToString(v);
      why = platform::log::Concat("the arguments (", list, ") are not ", relation_.what);
    }
    return why;
  }

 private:
  static constexpr bool kNamesParticipantFirst = [] {
    if constexpr (sizeof...(Args) == 0) return false;
    else return std::is_same_v<std::tuple_element_t<0, std::tuple<Args...>>, std::int32_t>;
  }();

  template <class T>
  static bool Holds(const Check<T>& check, const CallScope& scope, const T& value) {
    return !check.ok || check.ok(scope, value);
  }

  const char* name_;
  CallSender sender_;
  std::tuple<Check<Args>...> checks_;
  Relation relation_;
};

namespace calls {
using std::int32_t;

// A character's calls. Its own acts come from the client that drives it (its
// owner, or the master client for a bot).
inline constexpr RemoteCall<net::Vec3, net::Vec2, net::Vec2> Shoot{
    "Shoot", CallSender::Driver, check::Finite3, check::Finite2, check::Finite2};  // aim, position, velocity
inline constexpr RemoteCall<> MeleeAttack{"MeleeAttack", CallSender::Driver};
inline constexpr RemoteCall<> ThrowGrenade{"ThrowGrenade", CallSender::Driver};
// attacker id, damage or weapon code, whether the value is a weapon code; the
// attacker's client decided the hit, and in a refereed room claims it from
// the referee, which confirms it to everyone (ClaimJudge.h)
inline constexpr RemoteCall<int32_t, int32_t, bool> Hurt{"Hurt", CallSender::Judged, check::Participant, {},
                                                         {},     check::HitValue};
// Health and shield after a change only some clients saw (a power-up, the
// newcomer's copies, the death), as the driving client has them.
inline constexpr RemoteCall<int32_t, int32_t> UpdateOthers{"UpdateOthers", CallSender::Driver, check::Health,
                                                           check::Shield};
inline constexpr RemoteCall<net::Vec2> TriggerDeadZone{"TriggerDeadZone", CallSender::Driver,
                                                       check::Finite2};  // where it fell
// The referee refused a position its driver published: where it puts the
// character back on every screen, the driver's too (ClaimJudge.h)
inline constexpr RemoteCall<net::Vec2> PutBack{"PutBack", CallSender::Master, check::Finite2};
// Items handed over by the master client, whose view of the touch decides: item, spawn point
inline constexpr RemoteCall<int32_t, int32_t> GrabWeapon{"GrabWeapon", CallSender::Master, check::MapWeapon,
                                                         check::WeaponPoint};
inline constexpr RemoteCall<int32_t, int32_t> ReceivePowerUp{"ReceivePowerUp", CallSender::Master, check::MapPowerUp,
                                                             check::PowerUpPoint};
inline constexpr RemoteCall<int32_t> Emote{"Emote", CallSender::Driver, check::Emote};

// A grenade's calls (sent by its thrower's client, which owns it).
inline constexpr RemoteCall<> CollisionSound{"CollisionSound", CallSender::Driver};
inline constexpr RemoteCall<> Explode{"Explode", CallSender::Driver};

// A pickup's call: the master client gave it away and it goes.
inline constexpr RemoteCall<> Picked{"Picked", CallSender::Master};

// A map fixture's calls. A portal is entered in the name of a character, by
// the client that drives it (participant id); a jump pad's launch sound may
// come from anyone.
inline constexpr RemoteCall<int32_t> TriggerPortal{"TriggerPortal", CallSender::Attacker, check::Participant};
inline constexpr RemoteCall<> Jumped{"Jumped", CallSender::Anyone};
}  // namespace calls

}  // namespace Morvet
