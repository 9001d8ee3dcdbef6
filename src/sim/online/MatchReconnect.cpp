#include "sim/online/MatchReconnect.h"

#include <algorithm>
#include <cmath>

#include "localization/Locale.h"
#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Morvet {
namespace {

// The match scene's reconnection, found by the HUD and the session.
struct MatchReconnectSlot {
  explicit MatchReconnectSlot(platform::Context&) {}
  platform::Ref<MatchReconnect> current;
};

}  // namespace

MatchReconnect* MatchReconnect::instance(platform::Context& ctx) {
  auto* slot = ctx.Find<MatchReconnectSlot>();
  return slot ? slot->current.Get() : nullptr;
}

net::Client* MatchReconnect::client() const { return context().Get<platform::Network>().client(); }

void MatchReconnect::Awake() {
  context().Get<MatchReconnectSlot>().current = platform::Ref<MatchReconnect>(this);
  if (net::Client* c = client()) {
    c->AddListener(this);
    listening_ = true;
  }
}

void MatchReconnect::OnDestroy() {
  EndTry();
  if (net::Client* c = client(); c && listening_) c->RemoveListener(this);
  listening_ = false;
  if (auto* slot = context().Find<MatchReconnectSlot>(); slot && slot->current.Get() == this) slot->current.Reset();
}

int MatchReconnect::SecondsToNextTry() const {
  if (phase_ != Phase::Waiting) return 0;
  return std::max(0, static_cast<int>(std::ceil(nextTry_ - time().unscaledTime)));
}

void MatchReconnect::WaitForNextTry(float seconds) {
  phase_ = Phase::Waiting;
  nextTry_ = time().unscaledTime + static_cast<double>(seconds);
  ++attempt_;
}

void MatchReconnect::Update() {
  if (phase_ != Phase::Waiting || time().unscaledTime < nextTry_) return;
  net::Client* c = client();
  if (!c) return ToMenu(kReconnectFailedKey);
  platform::log::Info("MatchReconnect: try ", attempt_, " of ", attempts, " to reach the room service again");
  phase_ = Phase::Connecting;
  // A try gives up sooner than a first connection: the player waits on it.
  if (savedConnectTimeout_ < 0) savedConnectTimeout_ = c->Settings().connectTimeout;
  c->Settings().connectTimeout = std::min(savedConnectTimeout_, static_cast<double>(tryTimeout));
  // A refused start (no service for the region) comes back as OnDisconnected.
  c->Connect(c->GameVersion(), c->Nickname(), c->Region());
}

void MatchReconnect::EndTry() {
  net::Client* c = client();
  if (c && savedConnectTimeout_ >= 0) c->Settings().connectTimeout = savedConnectTimeout_;
  savedConnectTimeout_ = -1;
}

void MatchReconnect::OnDisconnected(net::DisconnectCause cause, const std::string& message) {
  net::Client* c = client();
  if (!c) return;
  if (cause == net::DisconnectCause::ClientRequest) {
    // Asked for here (not by GiveUp, which leaves by itself): no place to go back to.
    if (phase_ == Phase::Playing) ToMenu(kReconnectFailedKey);
    return;
  }
  if (phase_ == Phase::Playing) {
    // Only a player dropped from its match has a place to go back to.
    if (c->LostRoom().empty()) return ToMenu(kReconnectFailedKey);
    platform::log::Warn("MatchReconnect: lost the room service in the match (", net::CauseName(cause),
                        message.empty() ? "" : ": " + message, "); reconnecting");
    attempt_ = 0;
    return WaitForNextTry(firstTryAfter);
  }
  EndTry();
  if (attempt_ >= attempts) {
    platform::log::Warn("MatchReconnect: the room service did not answer ", attempts, " tries; giving up");
    c->ForgetLostRoom();
    return ToMenu(kReconnectFailedKey);
  }
  WaitForNextTry(betweenAttempts);
}

void MatchReconnect::OnConnectedToMaster() {
  if (phase_ != Phase::Connecting) return;
  EndTry();
  net::Client* c = client();
  phase_ = Phase::Rejoining;
  if (!c || !c->Rejoin()) {
    if (c) c->ForgetLostRoom();
    ToMenu(kMatchGoneKey);
  }
}

void MatchReconnect::OnJoinedRoom() {
  if (phase_ != Phase::Rejoining) return;
  // The room's scene loads again for the returning player (scene sync).
  platform::log::Info("MatchReconnect: back in the match");
  phase_ = Phase::Playing;
}

void MatchReconnect::OnJoinRoomFailed(net::ErrorCode, const std::string& message) {
  if (phase_ != Phase::Rejoining) return;
  platform::log::Info("MatchReconnect: cannot go back to the match: ", message);
  if (net::Client* c = client()) c->ForgetLostRoom();
  ToMenu(kMatchGoneKey);
}

void MatchReconnect::GiveUp() {
  if (phase_ == Phase::Playing) return;
  platform::log::Info("MatchReconnect: the player gave up reconnecting");
  if (net::Client* c = client()) {
    c->ForgetLostRoom();
    // A try under way ends here; the menu connects again by itself.
    if (c->State() != net::ClientState::Disconnected) c->Disconnect();
  }
  ToMenu(kGaveUpKey);
}

void MatchReconnect::ToMenu(const char* key) {
  EndTry();
  phase_ = Phase::Playing;
  DataCarrier& carrier = DataCarrier::Of(context());
  carrier.message = Localization::Locale::Of(context()).Lookup(key);
  carrier.LoadScene("MainMenu");
}

}  // namespace Morvet
