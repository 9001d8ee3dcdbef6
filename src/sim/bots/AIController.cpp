#include "sim/bots/AIController.h"

#include <cmath>
#include <limits>

#include "network/NetworkView.h"
#include "persistence/PlayerRecord.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/prefs/PrefStore.h"
#include "platform/settings/SettingsTable.h"
#include "sim/bots/BotSkill.h"
#include "sim/bots/BotSpawner.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/combat/Weapon.h"
#include "sim/data/Helper.h"
#include "sim/items/WeaponPickup.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {

using platform::RaycastHit;
using platform::Vec2;
using platform::Vec3;

namespace {
constexpr float kProbeStep = 0.05f;
// Horizontal distance at which a destination counts as reached.
constexpr float kArrived = 0.3f;
// The share of the horizontal speed a way must still land at to be taken.
constexpr float kSureSpeed = 0.8f;
constexpr float kUnlimited = platform::PhysicsWorld::kMaxCastDistance;
// Below this horizontal speed a body that is pushed on stands still.
constexpr float kStill = 0.01f;
// Seconds of pushing on a standing body after which the bot jumps free.
constexpr float kBlockedJump = 0.5f;
// World probes ignore trigger areas (portals, jump pads, the dead zone).
const platform::QueryFilter kSolidOnly{platform::kAllLayers, false};
}  // namespace

namespace {

using Row = platform::SettingsTable<AIController>::Row;

const platform::SettingsTable<AIController>& BotSettings() {
  static const platform::SettingsTable<AIController> table{
      "bot",
      {
          Row{"bot.aggressiveness", &AIController::aggressiveness, 2, 10,
              "bot tempo (aim, reaction, steps); changed by -1..+1 per bot, never below 1"},
          Row{"bot.sightRange", &AIController::sightRange, 0, 100,
              "base sight range; the held weapon's range is added"},
          Row{"bot.maxJumpHeight", &AIController::maxJumpHeight, 0, 20,
              "highest step a bot jumps onto; depth of its ground probes"},
          Row{"bot.maxJumpDistance", &AIController::maxJumpDistance, 0, 20, "widest gap a bot jumps across"},
          Row{"bot.sideGroundCheckerOffset", &AIController::sideGroundCheckerOffset, 0, 5,
              "distance from the body to the side ground probe"},
          Row{"bot.maxFloorAngle", &AIController::maxFloorAngle, 0, 90,
              "steepest surface in degrees that counts as floor"},
          Row{"bot.wallCheckerDistance", &AIController::wallCheckerDistance, 0.05, 10,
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
  skill = drivesHuman ? 1 : BotSkill(ReadPlayerRecord(context().Get<platform::PrefStore>()));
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
  if (player) CharacterEvents::Of(context()).tinted.Raise(CharacterTint{player.Get(), tint});
  // Measured once so the wall and straight-above tests have a body height.
  GetPlayerColliderHeight();
}

float AIController::SkillAgainstTarget() const {
  const PlayerController* target = nearestPlayer.Get();
  return target && !target->isBot() ? skill : 1.0f;
}

float AIController::SkillAgainst(const PlayerController& person) const {
  if (drivesHuman) return 1;
  // The person's own published record, on whichever client runs the bot (the
  // service's referee keeps no record of its own); the local one before the
  // record is known.
  PlayerRecord record;
  GameManager* gm = GameManager::instance(context());
  const int number = person.playerInstance ? person.playerInstance->peerPlayer : 0;
  if (!PublishedRecord(gm ? gm->client() : nullptr, number, record))
    record = ReadPlayerRecord(context().Get<platform::PrefStore>());
  return BotSkill(record);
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
      const BotHandicap handicap = BotHandicapFor(SkillAgainstTarget());
      const float maxStep = dt * static_cast<float>(aggressiveness) * 5 * handicap.tempo;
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
      JumpFreeWhenBlocked(dt);
      if (platform::log::MinLevel() <= platform::LogLevel::Debug && time().frameCount % 60 == 0)
        platform::log::Debug("bot ", botID, " at ", Position().x, ",", Position().y, " dir ", doMoveDir_, " target ",
                             nearestPlayer ? 1 : 0, " shoot ", doShoot, " hp ", pc->health, " weapon ",
                             HasWeaponAndAmmo(), " mine ", pc->isMine());
    }
  }
  // Reaction gauge: fire and strike are released only after wanting a moment.
  if (doShoot || doMeleeAttack) {
    if (curReactDelay_ < 1) {
      curReactDelay_ += context().random().Range(0.1f, 1.0f) * dt * static_cast<float>(aggressiveness) *
                        BotHandicapFor(SkillAgainstTarget()).tempo;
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
  // A bot stands about for one step at most: idle steps in a row made bots
  // stand still for half a minute.
  doIdle_ = rnd.RangeInclusive(0, 10) > aggressiveness && !idledLastStep_;
  idledLastStep_ = doIdle_;
  // A less skilled bot's shots stray above or below, drawn anew each step.
  if (skill < 1) aimError_ = {0, rnd.Range(-1.0f, 1.0f) * BotHandicapFor(skill).aimError, 0};
  doneStep_ = true;
}

void AIController::GetNearestPlayer() {
  nearestPlayer = nullptr;
  GameManager* gm = GameManager::instance(context());
  PlayerController* self = player.Get();
  if (!gm || !self) return;
  float best = std::numeric_limits<float>::max();
  float bestSkill = 1;
  for (auto& ref : gm->playerControllers) {
    PlayerController* pc = ref.Get();
    if (!pc || pc == self || pc->invulnerable()) continue;
    // A less practised person seems nearer (BotHandicap::personDistance).
    const float against = pc->isBot() ? 1.0f : SkillAgainst(*pc);
    const float d = Helper::GetDistance(self->transform().position(), pc->transform().position()) *
                    BotHandicapFor(against).personDistance;
    if (!nearestPlayer || d < best) {
      nearestPlayer = pc;
      best = d;
      bestSkill = against;
    }
  }
  if (nearestPlayer && !nearestPlayer->isBot()) skill = bestSkill;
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
  // Standing to strike or shoot is for the ground: in the air a bot that
  // stopped steering dropped into the gap it was jumping.
  auto standOrSteer = [&] {
    MovementController* mc = self->movementController.Get();
    if (!mc || mc->isGrounded()) {
      xMovement = 0;
      return;
    }
    const Vec3 aim = targetAimPos_;
    DoMove(wanderPos_);
    targetAimPos_ = aim;
  };
  // The strike's box reaches attackRange.y up from the feet: a target further
  // above or below is out of reach, and striking at it kept bots standing for
  // minutes.
  const float dy = target->transform().position().y - self->transform().position().y;
  if (melee && d <= melee->attackRange.x && dy > -0.5f * melee->attackRange.y && dy < melee->attackRange.y) {
    doShoot = false;
    doMeleeAttack = true;
    targetAimPos_ = HandlerPosition(*target);  // face it: the strike goes the way the bot looks
    standOrSteer();
    return;
  }
  auto moveOr = [&](Vec3 destination) { DoMove(wanderDelay_ > 0 ? wanderPos_ : destination); };
  if (HasWeaponAndAmmo()) {
    if (CanSeeTargetPlayer()) {
      targetAimPos_ = HandlerPosition(*target) + (target->isBot() ? Vec3{} : aimError_ * BotAimErrorScale(d));
      doShoot = true;
      doMeleeAttack = false;
      standOrSteer();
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

void AIController::JumpFreeWhenBlocked(float dt) {
  PlayerController* pc = player.Get();
  MovementController* mc = pc ? pc->movementController.Get() : nullptr;
  if (!mc || !mc->isGrounded() || std::fabs(mc->velocity().x) >= kStill) {
    blockedFor_ = 0;
    return;
  }
  if (pc->xInput == 0) return;
  blockedFor_ += dt;
  if (blockedFor_ < kBlockedJump) return;
  blockedFor_ = 0;
  Jump();
}

void AIController::DoMove(Vec3 destination) {
  PlayerController* pc = player.Get();
  MovementController* mc = pc ? pc->movementController.Get() : nullptr;
  if (!mc || !mc->hasRigidbody()) return;
  const Vec2 p = Position();
  const int toward = destination.x > p.x ? 1 : -1;
  // Resting on floor the character's own probe misses counts as ground too:
  // taken for a fall, it kept the bot "landing" on the spot for minutes.
  if (mc->isGrounded() || (std::fabs(mc->velocity().y) < 0.01f && FloorUnderFeet())) {
    readyToLand_ = false;
    leftPlatform_ = false;
    lastFoundPlatformHeight_.reset();
    lastLandHitPos_.reset();
    // Done standing: walk on toward the destination. Probing "direction 0"
    // found the bot's own side as a wall and kept it standing for good.
    if (doMoveDir_ == 0 && !(doIdle_ && pc->curWeapon)) doMoveDir_ = toward;
    const float speed = mc->moveSpeed / 10;
    const Vec2 walkOff{static_cast<float>(doMoveDir_) * speed, 0};
    const Vec2 jump{static_cast<float>(doMoveDir_) * speed, mc->jumpForce};
    const platform::Collider* floor = FloorUnderFeet();
    if (doIdle_ && pc->curWeapon) {
      doMoveDir_ = 0;
    } else if (doMoveDir_ != 0 && !GroundRightAhead(doMoveDir_) && !WalkOffLands(p, walkOff, floor)) {
      // The next steps walk off into the dead zone: jump when the jump
      // comes down on ground, else turn round.
      if (LandsSurely(p, jump, 0, floor)) {
        Jump();
      } else {
        TurnAway();
      }
    } else if (SideHasGround(doMoveDir_)) {
      const bool straightAboveOrBelow = std::fabs(destination.x - p.x) < 1 && (destination.y > p.y + colliderHeight_ ||
                                                                               destination.y < p.y - colliderHeight_);
      if (straightAboveOrBelow) {
        wanderDelay_ = context().random().Range(1.0f, 2.0f);
        // Somewhere else to go meanwhile: giving up on a point straight above
        // and keeping to it left bots standing under it.
        wanderPos_ = RandomPointInPlayfield();
        if (doMoveDir_ == 0) doMoveDir_ = toward;
      } else if (SideHasWall(doMoveDir_)) {
        if (CanJumpUpOntoAPlatform(doMoveDir_)) {
          Jump();
        } else {
          // A destination behind a wall (a random point can lie inside
          // one): turning only and heading for it again next frame rocked
          // bots at the wall for minutes.
          TurnAway();
        }
      } else if (destination.y > p.y && CanJumpUpOntoAPlatform(doMoveDir_)) {
        Jump();
      } else if (std::fabs(destination.x - p.x) < kArrived) {
        // Arrived: wander on. Heading "toward" a point under the feet turned
        // the bot every frame, rocking it on the spot for minutes.
        wanderDelay_ = context().random().Range(1.0f, 2.0f);
        wanderPos_ = RandomPointInPlayfield();
      } else {
        doMoveDir_ = toward;
      }
    } else {
      // A gap is jumped only when the jump comes down on ground.
      if (SideHasGap(doMoveDir_) && LandsSurely(p, jump, 0, floor)) {
        Jump();
      } else if (CanJumpUpOntoAPlatform(doMoveDir_)) {
        doMoveDir_ = toward;
        Jump();
      } else if (doMoveDir_ != 0 && destination.y < p.y - 1 && WalkOffLands(p, walkOff, floor)) {
        // A drop deeper than a jump toward a destination below: walk off.
        // Turning here and heading back at once rocked the bot on the edge.
      } else {
        TurnAway();
      }
    }
  } else if (!leftPlatform_) {
    // Not grounded and not moving at all: resting on a sliver of a ledge
    // that nothing under the box finds. Standing there for good is no
    // choice: walk on.
    if (doMoveDir_ == 0 && mc->velocity().SqrLength() < 1e-4f) doMoveDir_ = toward;
    if (mc->velocity().y > 0) {
      leftPlatform_ = false;
    } else if (SideHasGround(-doMoveDir_)) {
      leftPlatform_ = false;
    } else {
      leftPlatform_ = !lastFoundPlatformHeight_ || p.y >= *lastFoundPlatformHeight_;
    }
  } else {
    // Off the platform: steer by where the body will come down. The single
    // 45-degree probe this replaces turned bots back over the gap they had
    // nearly cleared.
    SteerToLanding(toward);
  }
  targetAimPos_ = destination;
  xMovement = static_cast<float>(doMoveDir_);
}

void AIController::TurnAway() {
  // Give up a destination past the edge for a while and walk the other way:
  // heading for it again at once rocked the bot on the edge, until it
  // slipped off or for minutes.
  const Vec2 p = Position();
  doMoveDir_ = doMoveDir_ != 0 ? -doMoveDir_ : (context().random().RangeInclusive(0, 1) == 0 ? -1 : 1);
  wanderDelay_ = context().random().Range(1.0f, 2.0f);
  const float x = p.x + static_cast<float>(doMoveDir_) * context().random().Range(3.0f, 10.0f);
  wanderPos_ = {platform::math::Clamp(x, worldBoundXNeg_, worldBoundXPos_), p.y, 0};
}

bool AIController::LandsSurely(Vec2 from, Vec2 velocity, float fade, const platform::Collider* leaving) const {
  // The real flight falls a little short of the ideal one: the input reaches
  // the body a frame late and in the air it fades. A way that still lands at
  // four fifths of the speed lands.
  return PredictLanding(from, velocity, fade, leaving) &&
         PredictLanding(from, {velocity.x * kSureSpeed, velocity.y}, fade, leaving);
}

bool AIController::WalkOffLands(Vec2 from, Vec2 velocity, const platform::Collider* leaving) const {
  // The body walks on until its far side leaves the edge, up to its width
  // further than where it decides: bots that judged the drop from here came
  // down just past the roof below.
  const auto* box = player ? player->GetComponent<platform::BoxCollider2D>() : nullptr;
  const float width = box ? box->size().x : 0.7f;
  const Vec2 later{from.x + (velocity.x > 0 ? width : -width), from.y};
  return LandsSurely(from, velocity, 0, leaving) && LandsSurely(later, velocity, 0, leaving);
}

void AIController::SteerToLanding(int toward) {
  PlayerController* pc = player.Get();
  MovementController* mc = pc ? pc->movementController.Get() : nullptr;
  if (!mc) return;
  const Vec2 p = Position();
  const Vec2 v = mc->velocity();
  const float speed = mc->moveSpeed / 10;
  // Straight down first once there is floor below: steering on past it slid
  // bots off small ledges they had reached.
  // A sure landing first (see LandsSurely), else any. Keeping the course
  // needs no margin: a change reaches the body a frame late, and bots that
  // changed course every frame over a gap dropped into it.
  const int choices[] = {0, doMoveDir_, toward, -toward};
  for (const bool sure : {true, false})
    for (int dir : choices) {
      // Without input the last one fades out at one unit per second.
      const Vec2 start{dir != 0 ? static_cast<float>(dir) * speed : mc->movement().x * speed, v.y};
      const float fade = dir != 0 ? 0 : speed;
      if (auto landing = PredictLanding(p, start, fade)) {
        if (sure && dir != doMoveDir_ && !PredictLanding(p, {start.x * kSureSpeed, start.y}, fade)) continue;
        doMoveDir_ = dir;
        lastLandHitPos_ = landing;
        readyToLand_ = true;
        return;
      }
    }
  readyToLand_ = false;
  if (doMoveDir_ == 0) doMoveDir_ = toward;
}

std::optional<Vec2> AIController::PredictLanding(Vec2 from, Vec2 velocity, float fade,
                                                 const platform::Collider* leaving) const {
  const PlayerController* pc = player.Get();
  const MovementController* mc = pc ? pc->movementController.Get() : nullptr;
  const platform::Rigidbody2D* body = mc ? mc->body() : nullptr;
  auto& physics = context().Get<platform::PhysicsWorld>();
  // The body's own gravity: held on a slope it is off for the moment.
  const float g = physics.gravity().y * (mc ? mc->ownGravityScale() : body ? body->gravityScale() : 1);
  if (g >= 0) return std::nullopt;
  const GameManager* gm = GameManager::instance(context());
  const float bottom = gm && gm->deadZone ? gm->deadZoneOffset : worldBoundYNeg_;
  // The body's box: its bottom corners land, its leading side meets walls.
  const auto* box = pc ? pc->GetComponent<platform::BoxCollider2D>() : nullptr;
  const float half = box ? box->size().x / 2 : 0.35f;
  const float height = colliderHeight_ > 0 ? colliderHeight_ : (box ? box->size().y : 1.3f);
  constexpr float kStep = 0.06f;  // 60 steps: 3.6 s of flight
  Vec2 at = from, vel = velocity;
  // The first world hit of a segment from `start`, not the bot's own body.
  auto first = [&](Vec2 start, Vec2 seg) -> std::optional<RaycastHit> {
    const float len = seg.Length();
    if (len <= 0) return std::nullopt;
    for (const RaycastHit& hit : physics.RaycastAll(start, seg / len, len, kSolidOnly))
      if (WorldHit(hit) && !Own(hit)) return hit;
    return std::nullopt;
  };
  for (int i = 0; i < 60 && at.y > bottom; ++i) {
    // Exact under constant gravity over the step: an Euler step flew the
    // body too high and "landed" it on ledges it hit from the side.
    const Vec2 seg{vel.x * kStep, vel.y * kStep + 0.5f * g * kStep * kStep};
    const float lead = vel.x >= 0 ? half : -half;
    bool blockedX = false, blockedY = false;
    // Feet first: both bottom corners and the middle.
    if (vel.y <= 0)
      for (float dx : {lead, 0.0f, -lead}) {
        auto hit = first({at.x + dx, at.y + 0.02f}, seg);
        if (!hit) continue;
        if (SurfaceAngle(hit->normal) > maxFloorAngle) {
          if (dx == lead) blockedX = true;  // the leading corner runs into a wall
          continue;
        }
        // Back on the floor being left, at its height: that is not getting across.
        if (leaving && hit->collider == leaving && std::fabs(hit->point.y - from.y) < 0.2f) continue;
        return hit->point;
      }
    // The leading side, low and high, against walls; the head against ceilings.
    if (vel.x != 0)
      for (float dy : {0.1f, height / 2, height - 0.05f})
        if (auto hit = first({at.x + lead, at.y + dy}, {seg.x, 0}); hit && SurfaceAngle(hit->normal) > maxFloorAngle)
          blockedX = true;
    if (vel.y > 0)
      if (first({at.x, at.y + height}, {0, seg.y})) blockedY = true;
    at = {blockedX ? at.x : at.x + seg.x, blockedY ? at.y : at.y + seg.y};
    if (blockedX) vel.x = 0;
    if (blockedY) vel.y = 0;
    if (fade > 0) vel.x = vel.x > 0 ? std::max(0.0f, vel.x - fade * kStep) : std::min(0.0f, vel.x + fade * kStep);
    vel.y += g * kStep;
  }
  return std::nullopt;
}

// ---- terrain probes ----------------------------------------------------------

Vec2 AIController::Position() const { return transform().position().xy(); }

Vec3 AIController::HandlerPosition(const PlayerController& pc) const {
  const platform::GameObject* h = pc.weaponHandler.Get();
  return h ? h->transform().position() : pc.transform().position();
}

bool AIController::Own(const RaycastHit& hit) const {
  if (!hit.collider) return false;
  // Most hits are of other objects: below no object of the bot's own
  // character, their nearest character cannot be it (and walking up their
  // parents' parts to find it is the costly part of a probe).
  const PlayerController* own = player.Get();
  if (own && !hit.collider->transform().IsChildOf(own->transform())) return false;
  return hit.collider->gameObject().GetComponentInParent<PlayerController>() == own;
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

const platform::Collider* AIController::FloorUnderFeet() {
  const Vec2 p = Position();
  for (auto& h : context().Get<platform::PhysicsWorld>().RaycastAll({p.x, p.y + 0.1f}, {0, -1}, 0.5f, kSolidOnly))
    if (WorldHit(h) && !Own(h)) return h.collider;
  return nullptr;
}

bool AIController::GroundRightAhead(int s) {
  // Just ahead of the feet and a little below: the floor the next step stands on.
  const Vec2 p = Position();
  auto hits = context().Get<platform::PhysicsWorld>().RaycastAll(
      {p.x + sideGroundCheckerOffset * static_cast<float>(s), p.y + 0.1f}, {0, -1}, 0.5f, kSolidOnly);
  for (auto& h : hits)
    if (WorldHit(h) && !Own(h)) return true;
  return false;
}

bool AIController::SideHasWall(int s) {
  if (colliderHeight_ <= 0 || s == 0) return false;
  const Vec2 p = Position();
  // The world's side: the transform's right turns with the way the
  // character looks, and probing that way against a wall behind it rocked
  // bots at walls for minutes.
  const Vec2 dir{static_cast<float>(s), 0};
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
