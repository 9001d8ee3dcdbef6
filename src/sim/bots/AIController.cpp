#include "sim/bots/AIController.h"

#include <cmath>
#include <limits>

#include "platform/Helper.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/network/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/settings/SettingsTable.h"
#include "sim/bots/BotSpawner.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/combat/Weapon.h"
#include "sim/items/WeaponPickup.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"
#include "sim/match/RoomKeys.h"

namespace Morvet {

using platform::RaycastHit;
using platform::Vec2;
using platform::Vec3;

namespace {
constexpr float kProbeStep = 0.05f;
constexpr float kUnlimited = platform::PhysicsWorld::kMaxCastDistance;
// World probes ignore trigger areas (portals, jump pads, the dead zone).
const platform::QueryFilter kSolidOnly{platform::kAllLayers, false};
}  // namespace

namespace {

using Row = platform::SettingsTable<AIController>::Row;

const platform::SettingsTable<AIController>& BotSettings() {
  static const platform::SettingsTable<AIController> table{
      "bot",
      {
          Row{"bot.aggressiveness", &AIController::aggressiveness, 2, 2, 10,
              "bot tempo (aim, reaction, steps); changed by -1..+1 per bot, never below 1"},
          Row{"bot.sightRange", &AIController::sightRange, 9.0f, 0, 100,
              "base sight range; the held weapon's range is added"},
          Row{"bot.maxJumpHeight", &AIController::maxJumpHeight, 3.5f, 0, 20,
              "highest step a bot jumps onto; depth of its ground probes"},
          Row{"bot.maxJumpDistance", &AIController::maxJumpDistance, 4.5f, 0, 20, "widest gap a bot jumps across"},
          Row{"bot.sideGroundCheckerOffset", &AIController::sideGroundCheckerOffset, 0.6f, 0, 5,
              "distance from the body to the side ground probe"},
          Row{"bot.maxFloorAngle", &AIController::maxFloorAngle, 40.0f, 0, 90,
              "steepest surface in degrees that counts as floor"},
          Row{"bot.wallCheckerDistance", &AIController::wallCheckerDistance, 0.8f, 0.05, 10,
              "length of the wall and ledge probes"},
      }};
  return table;
}

}  // namespace

void DeclareBotSettings() { BotSettings().Declare(); }

void ApplyBotSettings(platform::Context& ctx, AIController& ai) {
  BotSettings().Apply(ctx.Get<platform::Settings>(), ai);
}

// ---- lifecycle ---------------------------------------------------------------

void AIController::Awake() {
  if (!player) player = GetComponent<PlayerController>();
  if (!player) {
    Helper::LogError(*this, "No PlayerController component attached.");
    Invoke("RemoveThis", 0.1f, [this] { world().Destroy(this); });
  }
}

void AIController::OnEnable() {
  if (started_) return;
  started_ = true;
  FirstStart();
}

void AIController::FirstStart() {
  platform::Random& rnd = context().random();
  aggressiveness += rnd.RangeInclusive(-1, 1);
  // Several formulas divide by it: it never drops below 1.
  if (aggressiveness < 1) aggressiveness = 1;
  if (GameManager* gm = GameManager::instance(context())) {
    if (GameMap* map = gm->chosenMap >= 0 && gm->chosenMap < static_cast<int>(gm->maps.size())
                           ? gm->maps[gm->chosenMap].Get()
                           : nullptr) {
      worldBoundXPos_ = map->boundOffset.x + map->bounds.x;
      worldBoundXNeg_ = map->boundOffset.x - map->bounds.x;
      worldBoundYPos_ = map->boundOffset.y + map->bounds.y;
      worldBoundYNeg_ = map->boundOffset.y - map->bounds.y;
    }
  }
  StartRoutine(EmoteRoutine());
  // The bot's published body colour, so every client tints it alike; a
  // character without a record keeps a colour of its own.
  const PlayerInstance* record = player ? player->playerInstance.get() : nullptr;
  const platform::Color tint =
      record && CarriesColours(record->cosmeticItems)
          ? platform::Color{record->cosmeticItems.BodyR, record->cosmeticItems.BodyG, record->cosmeticItems.BodyB, 1}
          : platform::Color{rnd.Range(0, 1), rnd.Range(0, 1), rnd.Range(0, 1), 1};
  for (std::size_t i = 0; i < colors.size() && i < 4; ++i)
    if (auto* r = colors[i].Get()) r->color = tint;
  // Measured once so the wall and straight-above tests have a body height.
  GetPlayerColliderHeight();
}

void AIController::InitializeBot(int id) {
  botID = id;
  // Every client follows each bot through its lives with one spawner, also
  // a client that joined during the match: any of them may become master.
  if (GameManager::instance(context())) BotSpawner::Ensure(context(), id, player.Get(), botSpawnerPrefab);
}

platform::Routine AIController::EmoteRoutine() {
  for (;;) {
    if (chosenEmote >= 1) {
      if (PlayerController* pc = player.Get())
        if (platform::NetworkView* v = pc->view()) calls::Emote.Send(*v, net::Target::All, chosenEmote);
      chosenEmote = -1;
    }
    co_await platform::WaitForSecondsRealtime{context().random().Range(5.0f, 15.0f)};
  }
}

// ---- per frame -------------------------------------------------------------

void AIController::Update() {
  PlayerController* pc = player.Get();
  if (!pc) return;
  GameManager* gm = GameManager::instance(context());
  const float dt = time().deltaTime;
  if (pc->isMine()) {
    if (!gm || !gm->gameStarted || gm->isGameOver) {
      pc->xInput = 0;
      pc->shooting = false;
    } else {
      // The decisions of the previous frame.
      pc->nMousePos = aimPos;
      pc->xInput = xMovement;
      pc->shooting = doShoot && curReactDelay_ >= 1;
      if (doMeleeAttack && curReactDelay_ >= 1) pc->OwnerMeleeAttack();
      const Weapon* weapon = pc->curWeapon.Get();
      curSightRange_ = sightRange + (weapon ? weapon->stats.sightRange : 0);
      // Turn the aim toward its target at a speed that grows with aggressiveness.
      Vec3 d = targetAimPos_ - aimPos;
      const float maxStep = dt * static_cast<float>(aggressiveness) * 5;
      const float len = d.Length();
      aimPos = len <= maxStep || len == 0 ? targetAimPos_ : aimPos + d * (maxStep / len);
      if (doneStep_) {
        const float a = static_cast<float>(aggressiveness);
        const float delay = context().random().Range(2.0f / a, static_cast<float>(4 / aggressiveness));
        Invoke("DoStep", delay, [this] { DoStep(); });
        doneStep_ = false;
      }
      if (pc->health < lastHp_) doIdle_ = false;
      lastHp_ = pc->health;
      if (nearestPlayer && !nearestPlayer->isDead) {
        Attack();
      } else if (wanderDelay_ > 0) {
        DoMove(wanderPos_);
      } else {
        if (nearestWeapon && !HasWeaponAndAmmo()) {
          DoMove(nearestWeapon->transform().position());
        } else {
          DoMove(wanderPos_);
        }
        doShoot = false;
        doMeleeAttack = false;
      }
      wanderDelay_ -= dt;
      if (platform::log::MinLevel() <= platform::LogLevel::Debug && time().frameCount % 60 == 0)
        platform::log::Debug("bot ", botID, " at ", Position().x, ",", Position().y, " dir ", doMoveDir_, " target ",
                             nearestPlayer ? 1 : 0, " shoot ", doShoot, " hp ", pc->health, " weapon ",
                             HasWeaponAndAmmo(), " mine ", pc->isMine());
    }
  }
  // Reaction gauge: fire and strike are released only after wanting a moment.
  if (doShoot || doMeleeAttack) {
    if (curReactDelay_ < 1) {
      curReactDelay_ += context().random().Range(0.1f, 1.0f) * dt * static_cast<float>(aggressiveness);
    } else {
      curReactDelay_ = 0;
    }
  }
}

// ---- steps and choices -----------------------------------------------------

Vec3 AIController::RandomPointInPlayfield() {
  platform::Random& rnd = context().random();
  return {rnd.Range(worldBoundXNeg_, worldBoundXPos_), rnd.Range(worldBoundYNeg_, worldBoundYPos_), 0};
}

void AIController::DoStep() {
  GetNearestPlayer();
  if (!HasWeaponAndAmmo()) FindAWeapon();
  platform::Random& rnd = context().random();
  if (rnd.RangeInclusive(0, 4) >= 3) wanderPos_ = RandomPointInPlayfield();
  if (!nearestPlayer && rnd.RangeInclusive(0, 4) >= 3) targetAimPos_ = RandomPointInPlayfield();
  doIdle_ = rnd.RangeInclusive(0, 10) > aggressiveness;
  doneStep_ = true;
}

void AIController::GetNearestPlayer() {
  nearestPlayer = nullptr;
  GameManager* gm = GameManager::instance(context());
  PlayerController* self = player.Get();
  if (!gm || !self) return;
  float best = std::numeric_limits<float>::max();
  for (auto& ref : gm->playerControllers) {
    PlayerController* pc = ref.Get();
    if (!pc || pc == self || pc->invulnerable()) continue;
    const float d = Helper::GetDistance(self->transform().position(), pc->transform().position());
    if (!nearestPlayer || d < best) {
      nearestPlayer = pc;
      best = d;
    }
  }
}

void AIController::FindAWeapon() {
  nearestWeapon = nullptr;
  PlayerController* self = player.Get();
  if (!self) return;
  const Vec3 from = HandlerPosition(*self);
  float best = std::numeric_limits<float>::max();
  auto& physics = context().Get<platform::PhysicsWorld>();
  for (platform::Collider* c : physics.OverlapCircleAll(from.xy(), curSightRange_)) {
    if (!c || c->tag() != pickupsTag) continue;
    WeaponPickup* pickup = c->GetComponent<WeaponPickup>();
    if (!pickup) pickup = c->gameObject().GetComponentInParent<WeaponPickup>();
    if (!pickup) continue;
    const float d = Helper::GetDistance(self->transform().position(), pickup->transform().position());
    if (!nearestWeapon || d < best) {
      nearestWeapon = pickup;
      best = d;
    }
  }
}

bool AIController::HasWeaponAndAmmo() const {
  const PlayerController* pc = player.Get();
  const Weapon* w = pc ? pc->curWeapon.Get() : nullptr;
  return w && w->curAmmo > 0;
}

bool AIController::CanSeeTargetPlayer() {
  PlayerController* self = player.Get();
  PlayerController* target = nearestPlayer.Get();
  if (!self || !target) return false;
  const Vec3 from = HandlerPosition(*self);
  const Vec3 to = HandlerPosition(*target);
  const Vec2 dir = (to - from).xy();
  if (dir.SqrLength() == 0) return false;
  auto hits = context().Get<platform::PhysicsWorld>().RaycastAll(from.xy(), dir.Normalized(), curSightRange_);
  for (const RaycastHit& hit : hits) {
    if (!hit.collider) continue;
    PlayerController* owner = hit.collider->gameObject().GetComponentInParent<PlayerController>();
    if (owner == self) continue;
    return owner == target;
  }
  return false;
}

void AIController::Attack() {
  PlayerController* self = player.Get();
  PlayerController* target = nearestPlayer.Get();
  if (!self || !target || self->isDead) return;
  const float d = Helper::GetDistance(self->transform().position(), target->transform().position());
  const MeleeWeaponController* melee = self->meleeWeapon.Get();
  if (melee && d <= melee->attackRange.x) {
    doShoot = false;
    doMeleeAttack = true;
    xMovement = 0;
    return;
  }
  auto moveOr = [&](Vec3 destination) { DoMove(wanderDelay_ > 0 ? wanderPos_ : destination); };
  if (HasWeaponAndAmmo()) {
    if (CanSeeTargetPlayer()) {
      targetAimPos_ = HandlerPosition(*target);
      doShoot = true;
      doMeleeAttack = false;
      xMovement = 0;
      if (chosenEmote < 0) chosenEmote = 0;
    } else {
      doShoot = false;
      doMeleeAttack = false;
      if (nearestWeapon && wanderDelay_ <= 0) {
        DoMove(nearestWeapon->transform().position());
      } else {
        DoMove(wanderPos_);
      }
    }
    return;
  }
  if (chosenEmote < 0) chosenEmote = context().random().RangeInclusive(0, 2);
  doShoot = false;
  doMeleeAttack = false;
  if (WeaponPickup* pickup = nearestWeapon.Get()) {
    const float toPickup = Helper::GetDistance(self->transform().position(), pickup->transform().position());
    if (d < toPickup) {
      moveOr(target->transform().position());
    } else {
      moveOr(pickup->transform().position());
    }
  } else {
    moveOr(target->transform().position());
  }
}

void AIController::Jump() {
  PlayerController* pc = player.Get();
  MovementController* mc = pc ? pc->movementController.Get() : nullptr;
  if (mc && mc->isGrounded()) pc->Jump();
}

// ---- movement --------------------------------------------------------------

void AIController::DoMove(Vec3 destination) {
  PlayerController* pc = player.Get();
  MovementController* mc = pc ? pc->movementController.Get() : nullptr;
  if (!mc || !mc->hasRigidbody()) return;
  const Vec2 p = Position();
  const int toward = destination.x > p.x ? 1 : -1;
  const int away = -toward;
  if (mc->isGrounded()) {
    readyToLand_ = false;
    leftPlatform_ = false;
    lastFoundPlatformHeight_.reset();
    lastLandHitPos_.reset();
    if (doIdle_ && pc->curWeapon) {
      doMoveDir_ = 0;
    } else if (SideHasGround(doMoveDir_)) {
      const bool straightAboveOrBelow = std::fabs(destination.x - p.x) < 1 && (destination.y > p.y + colliderHeight_ ||
                                                                               destination.y < p.y - colliderHeight_);
      if (straightAboveOrBelow) {
        wanderDelay_ = context().random().Range(1.0f, 2.0f);
      } else if (SideHasWall(doMoveDir_)) {
        if (CanJumpUpOntoAPlatform(doMoveDir_)) {
          Jump();
        } else {
          doMoveDir_ = -doMoveDir_;
        }
      } else if (destination.y > p.y && CanJumpUpOntoAPlatform(doMoveDir_)) {
        Jump();
      } else {
        doMoveDir_ = toward;
      }
    } else {
      if (SideHasGap(doMoveDir_)) {
        Jump();
      } else if (CanJumpUpOntoAPlatform(doMoveDir_)) {
        doMoveDir_ = toward;
        Jump();
      } else {
        doMoveDir_ = -doMoveDir_;
      }
    }
  } else if (!leftPlatform_) {
    if (mc->velocity().y > 0) {
      leftPlatform_ = false;
    } else if (SideHasGround(-doMoveDir_)) {
      leftPlatform_ = false;
    } else {
      leftPlatform_ = !lastFoundPlatformHeight_ || p.y >= *lastFoundPlatformHeight_;
    }
  } else if (!readyToLand_) {
    if (doMoveDir_ == 0) doMoveDir_ = 1;
    if (CanLandSide(doMoveDir_)) {
      readyToLand_ = true;
      doMoveDir_ = toward;
    } else {
      doMoveDir_ = away;
    }
  } else {
    if (std::fabs(p.x - destination.x) < 0.1f || HasGroundBelow()) {
      doMoveDir_ = 0;
    } else if (lastLandHitPos_) {
      doMoveDir_ = lastLandHitPos_->x > p.x ? 1 : -1;
    }
  }
  targetAimPos_ = destination;
  xMovement = static_cast<float>(doMoveDir_);
}

// ---- terrain probes ----------------------------------------------------------

Vec2 AIController::Position() const { return transform().position().xy(); }

Vec3 AIController::HandlerPosition(const PlayerController& pc) const {
  const platform::GameObject* h = pc.weaponHandler.Get();
  return h ? h->transform().position() : pc.transform().position();
}

bool AIController::Own(const RaycastHit& hit) const {
  return hit.collider && hit.collider->gameObject().GetComponentInParent<PlayerController>() == player.Get();
}

bool AIController::WorldHit(const RaycastHit& hit) const {
  return hit.collider && !hit.collider->isTrigger() && hit.collider->tag() == worldTag;
}

float AIController::SurfaceAngle(Vec2 normal) {
  const float len = normal.Length();
  if (len == 0) return 0;
  const float c = platform::math::Clamp(normal.y / len, -1.0f, 1.0f);
  return std::acos(c) * platform::math::kRad2Deg;
}

bool AIController::SideHasGround(int s) {
  const Vec2 p = Position();
  auto hits = context().Get<platform::PhysicsWorld>().RaycastAll(
      {p.x + sideGroundCheckerOffset * static_cast<float>(s), p.y + 0.01f}, {0, -1}, maxJumpHeight, kSolidOnly);
  for (auto& h : hits)
    if (WorldHit(h)) return true;
  return false;
}

bool AIController::SideHasWall(int s) {
  if (colliderHeight_ <= 0) return false;
  const Vec2 p = Position();
  const Vec2 dir = transform().right() * static_cast<float>(s);
  auto& physics = context().Get<platform::PhysicsWorld>();
  for (float h = 0; h < colliderHeight_; h += kProbeStep) {
    // The nearest hit that is not the bot's own body (the rays start inside it).
    for (const RaycastHit& hit : physics.RaycastAll({p.x, p.y + h}, dir, wallCheckerDistance, kSolidOnly)) {
      if (Own(hit)) continue;
      return true;
    }
  }
  return false;
}

bool AIController::SideHasGap(int s) {
  if (maxJumpDistance <= 0) return false;
  const Vec2 p = Position();
  auto& physics = context().Get<platform::PhysicsWorld>();
  for (float d = 0; d < maxJumpDistance; d += kProbeStep) {
    auto hits = physics.RaycastAll({p.x + d * static_cast<float>(s) + sideGroundCheckerOffset, p.y}, {0, -1},
                                   maxJumpHeight, kSolidOnly);
    for (auto& h : hits)
      if (WorldHit(h)) return true;
  }
  return false;
}

bool AIController::CanLandSide(int s) {
  const Vec2 p = Position();
  Vec2 dir = Vec2{static_cast<float>(s), -1}.Normalized();
  auto hits = context().Get<platform::PhysicsWorld>().RaycastAll(p, dir, kUnlimited, kSolidOnly);
  for (auto& h : hits) {
    if (!WorldHit(h)) continue;
    lastLandHitPos_ = h.point;
    return SurfaceAngle(h.normal) <= maxFloorAngle;
  }
  return false;
}

bool AIController::HasGroundBelow() {
  auto hits = context().Get<platform::PhysicsWorld>().RaycastAll(Position(), {0, -1}, kUnlimited, kSolidOnly);
  for (auto& h : hits)
    if (WorldHit(h) && SurfaceAngle(h.normal) <= maxFloorAngle) return true;
  return false;
}

std::optional<RaycastHit> AIController::CheckCeiling(float height) {
  if (height <= 0) return std::nullopt;
  auto hits = context().Get<platform::PhysicsWorld>().RaycastAll(Position(), {0, 1}, height, kSolidOnly);
  for (auto& h : hits)
    if (WorldHit(h)) return h;
  return std::nullopt;
}

bool AIController::CanJumpUpOntoAPlatform(int s) {
  const Vec2 p = Position();
  // No ceiling within reach counts as open sky.
  auto ceilingHit = CheckCeiling(static_cast<float>(RoundHalfEven(maxJumpHeight)));
  const float ceiling = ceilingHit ? ceilingHit->point.y : std::numeric_limits<float>::infinity();
  if (maxJumpHeight < 0 || s == 0) return false;
  auto& physics = context().Get<platform::PhysicsWorld>();
  std::optional<Vec2> wallPoint;
  float clearance = 0;
  for (float h = 0; h <= maxJumpHeight; h += kProbeStep) {
    auto hits = physics.RaycastAll({p.x, p.y + h}, {static_cast<float>(s), 0}, wallCheckerDistance, kSolidOnly);
    std::erase_if(hits, [this](const RaycastHit& hit) { return Own(hit); });
    if (!wallPoint) {
      for (auto& hit : hits)
        if (WorldHit(hit)) {
          wallPoint = hit.point;
          break;
        }
    } else if (hits.empty()) {
      clearance = h;
    }
  }
  if (!wallPoint || clearance == 0) return false;
  auto top =
      physics.Raycast({wallPoint->x + static_cast<float>(s) * 0.01f, p.y + clearance}, {0, -1}, kUnlimited, kSolidOnly);
  if (!top) return false;
  const float platformTop = top->point.y;
  if (platformTop > p.y + maxJumpHeight) return false;
  lastFoundPlatformHeight_ = platformTop;
  return ceiling - platformTop >= colliderHeight_ && ceiling > platformTop;
}

void AIController::GetPlayerColliderHeight() {
  const Vec2 p = Position();
  auto hits = context().Get<platform::PhysicsWorld>().RaycastAll(p + colliderHeightChecker, {0, -1}, kUnlimited);
  for (auto& h : hits) {
    if (!h.collider || h.collider->tag() != "Player") continue;
    if (h.collider->gameObject().GetComponentInParent<PlayerController>() == player.Get())
      colliderHeight_ = h.point.y - p.y;
  }
}

}  // namespace Morvet
