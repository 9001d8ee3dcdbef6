#pragma once
// The remote calls of the game, declared once each: the method name, the
// argument types and who may send it. Senders and receivers both go through
// the declaration, so a name or an argument list cannot differ between them;
// a call that arrives with other arguments is logged and dropped.
//
//   calls::Hurt.Send(*view, net::Target::AllBuffered, from, damage, gun);
//   calls::Hurt.Handle(*view, *this, [this](const platform::RpcInfo& info, int from, int damage, bool gun) {...});
#include <cstdint>
#include <tuple>

#include "net/Value.h"
#include "platform/network/NetworkView.h"
#include "sim/combat/RpcArgs.h"

namespace Morvet {

// Who may send a call; the receiver checks it against the call's sender.
enum class CallSender {
  Anyone,
  Driver,    // the client that drives the object: its owner, or the master client for a room object
  Master,    // the room's master client
  Attacker,  // the client of the participant named in the first argument (the master client for a bot)
};

template <class... Args>
class RemoteCall {
 public:
  constexpr RemoteCall(const char* name, CallSender sender) : name_(name), sender_(sender) {}

  const char* name() const { return name_; }
  CallSender sender() const { return sender_; }

  bool Send(platform::NetworkView& view, net::Target target, Args... args) const {
    return view.Rpc(name_, target, net::Values{net::Value(std::move(args))...});
  }

  // Registers `handler(info, args...)` for this call on `view`, owned by
  // `owner`. Calls whose arguments differ in count or type never reach it.
  template <class Handler>
  void Handle(platform::NetworkView& view, platform::Component& owner, Handler handler) const {
    const char* name = name_;
    view.RegisterRpc(owner, name_, [name, handler](const net::Values& values, const platform::RpcInfo& info) {
      std::tuple<Args...> args;
      const bool ok = std::apply([&](Args&... out) { return ReadArgs(values, name, out...); }, args);
      if (ok) std::apply([&](Args&... in) { handler(info, in...); }, args);
    });
  }

 private:
  const char* name_;
  CallSender sender_;
};

namespace calls {
using std::int32_t;

// A character's calls.
inline constexpr RemoteCall<net::Vec3, net::Vec2, net::Vec2> Shoot{"Shoot",
                                                                   CallSender::Driver};  // aim, position, velocity
inline constexpr RemoteCall<> MeleeAttack{"MeleeAttack", CallSender::Driver};
inline constexpr RemoteCall<> ThrowGrenade{"ThrowGrenade", CallSender::Driver};
// attacker id, damage or weapon code, whether the value is a weapon code
inline constexpr RemoteCall<int32_t, int32_t, bool> Hurt{"Hurt", CallSender::Attacker};
// Health and shield after a change only some clients saw; the driver's and the master's reports count.
inline constexpr RemoteCall<int32_t, int32_t> UpdateOthers{"UpdateOthers", CallSender::Anyone};
inline constexpr RemoteCall<net::Vec2> TriggerDeadZone{"TriggerDeadZone", CallSender::Driver};       // where it fell
inline constexpr RemoteCall<int32_t, int32_t> GrabWeapon{"GrabWeapon", CallSender::Master};          // item, point
inline constexpr RemoteCall<int32_t, int32_t> ReceivePowerUp{"ReceivePowerUp", CallSender::Master};  // item, point
inline constexpr RemoteCall<int32_t> Emote{"Emote", CallSender::Driver};

// A grenade's calls (sent by its thrower's client).
inline constexpr RemoteCall<> CollisionSound{"CollisionSound", CallSender::Driver};
inline constexpr RemoteCall<> Explode{"Explode", CallSender::Driver};

// A pickup's call: it was taken and goes.
inline constexpr RemoteCall<> Picked{"Picked", CallSender::Anyone};

// A map fixture's calls, in the name of the character that used it.
inline constexpr RemoteCall<int32_t> TriggerPortal{"TriggerPortal", CallSender::Driver};  // participant id
inline constexpr RemoteCall<> Jumped{"Jumped", CallSender::Anyone};
}  // namespace calls

}  // namespace Morvet
