// The character's state stream: the owner writes its position, aim point,
// walking and falling flags and horizontal input in a compact record; a
// remote copy replays each packet's movement over the interval between the
// last two packets, follows that target in the physics step at a capped
// speed, and eases its aim toward the received aim point.
#include <algorithm>
#include <cmath>

#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/match/ClaimJudge.h"
#include "sim/room/RoomRoles.h"

namespace Morvet {

using platform::Vec2;
using platform::Vec3;

namespace {

// Highest speed, in units per second, at which a remote copy's body follows
// its target position.
constexpr float kFollowSpeed = 14;
// Share of the remaining aim gap a copy closes per second of frame time.
constexpr float kAimFollowRate = 25;
// A copy whose first record puts it further away than this goes there at
// once: it was made where the character was created (a client that joined
// during the match), and the capped follow would drag it through walls.
constexpr float kFirstRecordSnap = 3;
// A copy held back by the level on its way to the target (it cut a corner
// its owner went round and sits under a ledge) for this long, this far from
// the target and without getting closer, goes to the target at once.
constexpr float kHeldBackSeconds = 0.3f;
constexpr float kHeldBackDistance = 0.5f;

template <class V>
V MoveTowards(V current, V target, float maxDistance) {
  V d = target - current;
  float length = d.Length();
  if (length <= maxDistance || length == 0) return target;
  return current + d / length * maxDistance;
}

}  // namespace

// The record: one byte of flags (walking, falling, which values follow and
// which of them are wide), then the body position, the aim point and the
// horizontal input where present (StateRecord.h). A value left out is the
// last one the receiver read.
namespace {
enum RecordFlags : std::uint8_t {
  kWalking = 1 << 0,
  kFalling = 1 << 1,
  kHasBody = 1 << 2,
  kHasAim = 1 << 3,
  kHasInput = 1 << 4,
  kWideBody = 1 << 5,
  kWideAim = 1 << 6,
  kWideInput = 1 << 7,
};
}  // namespace

void PlayerController::OnStreamWrite(net::StreamWriter& out) {
  if (forPreview) return;
  MovementController* mc = movementController.Get();
  const record::Point body = record::Quantise(mc ? mc->position() : Vec2{}, record::kPositionSteps);
  const record::Point aim = record::Quantise(mousePos.xy(), record::kPositionSteps);
  const record::Input input = record::QuantiseInput(xInput);
  StreamSent& sent = streamSent_;
  sent.filter.Begin();
  std::uint8_t flags = (moving ? kWalking : 0) | (isFalling ? kFalling : 0);
  if (sent.filter.Carries(0, body, sent.body)) flags |= kHasBody | (body.wide ? kWideBody : 0);
  if (sent.filter.Carries(1, aim, sent.aim)) flags |= kHasAim | (aim.wide ? kWideAim : 0);
  if (sent.filter.Carries(2, input, sent.input)) flags |= kHasInput | (input.wide ? kWideInput : 0);
  out.Write(flags);
  if (flags & kHasBody) record::Write(out, body);
  if (flags & kHasAim) record::Write(out, aim);
  if (flags & kHasInput) record::Write(out, input);
}

void PlayerController::OnStreamRead(net::StreamReader& in, double sentTime) {
  if (forPreview) return;
  std::uint8_t flags = 0;
  Vec2 body = latestPos, aim = nMousePos.xy();
  float input = xInput;
  if (!in.Read(flags) || ((flags & kHasBody) && !record::Read(in, flags & kWideBody, record::kPositionSteps, body)) ||
      ((flags & kHasAim) && !record::Read(in, flags & kWideAim, record::kPositionSteps, aim)) ||
      ((flags & kHasInput) && !record::Read(in, flags & kWideInput, input))) {
    platform::log::Warn("PlayerController: malformed state record ignored");
    return;
  }
  // On the referee a position the character cannot have reached is refused;
  // a record without one (or with none, the origin, as a body's that has
  // gone publishes and the copies ignore) says it is where it was.
  if (const net::Client* c = context().Get<platform::Network>().client(); c && IsRefereeClient(*c)) {
    const platform::NetworkView* v = view();
    if (!(flags & kHasBody) || body.SqrLength() < 1e-10f) StoodStill(*this);
    else if (v && !JudgeMove(*this, v->ownerNumber(), body, "state stream")) return;
  }
  latestPos = body;
  nMousePos = {aim.x, aim.y, 0};
  moving = flags & kWalking;
  isFalling = flags & kFalling;
  xInput = input;
  currentTime = 0;
  const bool first = currentPacketTime == 0;
  lastPacketTime = currentPacketTime;
  currentPacketTime = sentTime;
  MovementController* mc = movementController.Get();
  if (first && mc && mc->hasRigidbody() && Vec2::Distance(mc->position(), latestPos) > kFirstRecordSnap) {
    mc->SetPosition(latestPos);
    transform().SetPosition({latestPos.x, latestPos.y, transform().position().z});
    networkPos = latestPos;
  }
  positionAtLastPacket = mc ? mc->position() : transform().position().xy();
}

void PlayerController::InterpolateRemote(float dt) {
  if (latestPos.SqrLength() >= 1e-10f) {
    currentTime += dt;
    const double interval = currentPacketTime - lastPacketTime;
    // Two packets with the same send time: take the packet position at once.
    const double t = interval > 0 ? std::clamp(static_cast<double>(currentTime) / interval, 0.0, 1.0) : 1.0;
    networkPos = positionAtLastPacket + (latestPos - positionAtLastPacket) * static_cast<float>(t);
  }
  const float gap = (mousePos - nMousePos).Length();
  mousePos = MoveTowards(mousePos, nMousePos, dt * gap * kAimFollowRate);
}

void PlayerController::FollowNetworkPosition(float fixedDt) {
  MovementController* mc = movementController.Get();
  if (!mc || !mc->hasRigidbody()) return;
  const Vec2 at = mc->position();
  // The level pushed it back from where the last step put it, while the
  // target is still away: something solid is in the way.
  const bool pushedBack = Vec2::Distance(at, lastFollowTo_) > kHeldBackDistance / 5;
  heldBack_ = pushedBack && Vec2::Distance(at, networkPos) > kHeldBackDistance ? heldBack_ + fixedDt : 0;
  lastFollowTo_ = heldBack_ >= kHeldBackSeconds ? networkPos : MoveTowards(at, networkPos, fixedDt * kFollowSpeed);
  if (heldBack_ >= kHeldBackSeconds) heldBack_ = 0;
  mc->SetPosition(lastFollowTo_);
}

}  // namespace Morvet
