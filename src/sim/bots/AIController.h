#pragma once
// The bot brain. It drives its character exactly as a person would: aim
// point, horizontal input, the fire flag, strikes and jumps. Decisions run on
// the client that controls the character (the master client); every other
// client holds an idle copy. Three layers: a slow step (target, weapon to
// fetch, wander point), a per-frame choice between attacking, fetching and
// wandering, and a movement layer that walks and jumps from ray probes of the
// terrain.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {
class Collider;
}  // namespace platform

namespace Morvet {

class PlayerController;
class WeaponPickup;

class AIController : public platform::Component {
 public:
  // ---- editor values (the "bot.*" settings table sets them) ----
  int botID = 0;
  int aggressiveness = 2;
  float sightRange = 9;
  float maxJumpHeight = 3.5f;
  float maxJumpDistance = 4.5f;
  float sideGroundCheckerOffset = 0.6f;
  float maxFloorAngle = 40;
  float wallCheckerDistance = 0.8f;
  platform::Vec2 colliderHeightChecker{0, 1};
  std::string worldTag = "Untagged";
  std::string pickupsTag = "Pickup";
  std::string botSpawnerPrefab = "BotSpawner";
  platform::Vec3 aimPos;
  float xMovement = 0;
  bool doShoot = false;
  bool doMeleeAttack = false;
  platform::Ref<PlayerController> player;
  platform::Ref<PlayerController> nearestPlayer;
  platform::Ref<WeaponPickup> nearestWeapon;
  int chosenEmote = -1;
  // Set on a person's own character to let the brain drive it (autopilot).
  bool drivesHuman = false;
  // 0..1: how fast it aims and acts, how close its shots go and how keenly it
  // seeks out a person (BotHandicapFor): BotSkill of the record of the person
  // it last chose to fight (at first that of the client
  // that started it; 1 on autopilot). Against other bots it plays at full skill.
  float skill = 1;

  void InitializeBot(int id);

  // ---- terrain probes (whichSide: -1 left, +1 right) ----
  bool SideHasGround(int whichSide);
  bool SideHasWall(int whichSide);
  bool SideHasGap(int whichSide);
  bool CanLandSide(int whichSide);
  bool CanJumpUpOntoAPlatform(int whichSide);
  bool HasGroundBelow();
  std::optional<platform::RaycastHit> CheckCeiling(float height);

  // ---- decisions ----
  void DoStep();
  void GetNearestPlayer();
  void FindAWeapon();
  void Attack();
  void Jump();
  void DoMove(platform::Vec3 destination);
  bool CanSeeTargetPlayer();
  bool HasWeaponAndAmmo() const;
  void GotHurt() { doIdle_ = false; }
  // Measures the top of the bot's own body above its position.
  void GetPlayerColliderHeight();

  // ---- engine hooks ----
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Read by tests and the HUD of a debugging view.
  float colliderHeight() const { return colliderHeight_; }
  float curSightRange() const { return curSightRange_; }
  platform::Vec3 wanderPos() const { return wanderPos_; }
  platform::Vec3 targetAimPos() const { return targetAimPos_; }
  float wanderDelay() const { return wanderDelay_; }
  bool doIdle() const { return doIdle_; }
  int doMoveDir() const { return doMoveDir_; }
  std::optional<float> lastFoundPlatformHeight() const { return lastFoundPlatformHeight_; }
  // For tests: the bot walks as if it had just decided to go this way.
  void SetMoveDir(int dir) { doMoveDir_ = dir; }
  void SetWanderPos(platform::Vec3 p) { wanderPos_ = p; }

 private:
  platform::Routine EmoteRoutine();
  void FirstStart();
  // `skill` against a person as the target, 1 against a bot or no target.
  float SkillAgainstTarget() const;
  // BotSkill of `person`'s record (1 on autopilot).
  float SkillAgainst(const PlayerController& person) const;
  bool WorldHit(const platform::RaycastHit& hit) const;
  // A hit on the bot's own body.
  bool Own(const platform::RaycastHit& hit) const;
  static float SurfaceAngle(platform::Vec2 normal);
  platform::Vec2 Position() const;
  platform::Vec3 HandlerPosition(const PlayerController& pc) const;
  platform::Vec3 RandomPointInPlayfield();
  // Where the body comes down from `from` at `velocity` (its horizontal part
  // losing `fade` units per second): the first floor its path meets above
  // the dead zone, or nothing when it would fall out of the map.
  // Floor met again at the start height on `leaving` (the floor the body
  // stands on) does not count.
  std::optional<platform::Vec2> PredictLanding(platform::Vec2 from, platform::Vec2 velocity, float fade,
                                               const platform::Collider* leaving = nullptr) const;
  // PredictLanding lands, also at a little less speed than planned.
  bool LandsSurely(platform::Vec2 from, platform::Vec2 velocity, float fade,
                   const platform::Collider* leaving = nullptr) const;
  // Walking off here at `velocity` lands surely, also when the body leaves
  // the edge up to its width further on.
  bool WalkOffLands(platform::Vec2 from, platform::Vec2 velocity, const platform::Collider* leaving) const;
  // Turns round at an edge or a wall and gives up the destination for a moment.
  void TurnAway();
  // The floor collider right under the feet, if any.
  const platform::Collider* FloorUnderFeet();
  // Floor right under the next step in direction `s`.
  bool GroundRightAhead(int s);
  // In the air: steers toward a landing (keeping the way it goes, then toward
  // the destination, straight down, then back); when nothing lands it keeps going.
  void SteerToLanding(int toward);
  // Pushing on a body that stands still on the ground (caught where two
  // floors meet, which no probe sees; held by another body) adds up; after
  // kBlockedJump seconds of it the bot jumps.
  void JumpFreeWhenBlocked(float dt);

  platform::Vec3 targetAimPos_;
  platform::Vec3 wanderPos_;
  std::optional<platform::Vec2> lastLandHitPos_;
  bool doneStep_ = true;
  bool readyToLand_ = false;
  bool doIdle_ = false;
  bool idledLastStep_ = false;
  bool leftPlatform_ = false;
  float colliderHeight_ = 0;
  float curSightRange_ = 0;
  std::optional<float> lastFoundPlatformHeight_;
  float curReactDelay_ = 0;
  platform::Vec3 aimError_;  // added to the target's position while shooting
  float wanderDelay_ = 0;
  float blockedFor_ = 0;
  int lastHp_ = 0;
  int doMoveDir_ = 0;
  float worldBoundXPos_ = 0, worldBoundXNeg_ = 0, worldBoundYPos_ = 0, worldBoundYNeg_ = 0;
  bool started_ = false;
};

// The bot brain's settings ("bot.*"), for --help and --set.
void DeclareBotSettings();
// Applies them to a brain (called when the character is made).
void ApplyBotSettings(platform::Context& ctx, AIController& ai);

}  // namespace Morvet
