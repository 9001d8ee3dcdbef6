#include "sim/character/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/Keys.h"
#include "platform/physics/Rigidbody2D.h"
#include "sim/bots/AIController.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/MovementController.h"
#include "sim/character/PlayerControls.h"
#include "sim/combat/Arming.h"
#include "sim/combat/MeleeWeaponController.h"
#include "sim/match/ClaimJudge.h"
#include "sim/match/GameManager.h"
#include "sim/match/RemoteCalls.h"
#include "sim/room/RoomRoles.h"

namespace Morvet {

using platform::Vec2;
using platform::Vec3;

namespace {

// Air time, in seconds, below which touching down again is not a landing.
constexpr float kMinAirTimeForLanding = 0.1f;
// State-stream records per second written by a character's owner.
constexpr double kStreamRate = 16;

}  // namespace

// ---- properties ----------------------------------------------------------

const PlayerController::Character* PlayerController::character() const {
  // curCharacterID stays as it was when no body matches, so it is checked here; callers must
  // expect null.
  if (curCharacterID < 0 || curCharacterID >= static_cast<int>(characters.size())) return nullptr;
  return &characters[curCharacterID];
}

const CharacterData* PlayerController::characterData() const {
  const Character* c = character();
  return c ? c->data.get() : nullptr;
}

// curInvulnerability counts up from the spawn towards the duration, and Hurt drops hits until it
// gets there. Without a game manager nothing is protected.
bool PlayerController::invulnerable() const {
  const GameManager* g = gm.Get();
  return g && curInvulnerability < g->invulnerabilityDuration;
}

bool PlayerController::isBot() const {
  const platform::NetworkView* v = view_.Get();
  return v && v->isRoomObject();
}

bool PlayerController::isMine() const {
  const platform::NetworkView* v = view_.Get();
  // A character without a network view has no remote driver, so it counts as driven here.
  return !v || v->isMine();
}

// The record's number wins; before a record is bound the number is worked out from the network
// view, which is what BindRecord searches with.
int PlayerController::playerID() const { return playerInstance ? playerInstance->playerID : ParticipantId(); }

int PlayerController::ParticipantId() const {
  const platform::NetworkView* v = view_.Get();
  if (!v) return 0;
  if (v->isRoomObject()) {
    const net::Values& data = v->instantiationData();
    // A bot's number travels as the first instantiation value. An empty list or a value of another
    // type gives 0 instead of throwing.
    const auto* id = data.empty() ? nullptr : std::get_if<std::int32_t>(&data[0]);
    return id ? *id : 0;
  }
  const GameManager* g = gm.Get();
  return g ? g->HumanId(v->ownerNumber()) : v->ownerNumber();
}

// ---- creation and registration -------------------------------------------

void PlayerController::Awake() {
  // Both references are set before the preview exit because SetAsPreview still needs the view in
  // order to destroy it.
  view_ = GetComponent<platform::NetworkView>();
  gm = GameManager::instance(context());
  if (forPreview) return;
  if (platform::NetworkView* v = view_.Get()) v->Observe(this);
  RegisterCombatRpcs();
  // The record is needed before the first frame: other characters and the
  // HUD look characters up by their record as soon as they are listed.
  RestartPlayer();
}

void PlayerController::OnEnable() {
  if (GameManager* g = gm.Get()) g->playerControllers.emplace_back(this);
}

void PlayerController::OnDisable() {
  if (jumpListener_) {
    context().Get<PlayerControls>().jump.Remove(jumpListener_);
    jumpListener_ = 0;
  }
  // Dead references are swept out along with this one, so the list holds no stale entries after a
  // character is switched off.
  if (GameManager* g = gm.Get())
    std::erase_if(g->playerControllers,
                  [this](const platform::Ref<PlayerController>& r) { return !r || r.Get() == this; });
}

void PlayerController::OnDestroy() {
  if (forPreview) return;
  if (GameManager* g = gm.Get())
    std::erase_if(g->playerControllers, [](const platform::Ref<PlayerController>& r) { return !r; });
}

void PlayerController::Start() {
  if (forPreview) return;
  if (AIController* brain = ai.Get()) {
    if (isBot()) {
      brain->InitializeBot(ParticipantId());
      brain->SetEnabled(true);
    } else {
      brain->SetEnabled(brain->drivesHuman);
    }
  }
  RestartPlayer();
  if (GameManager* g = gm.Get()) g->events.floatingBarWanted.Raise(this);
  if (const CharacterData* data = characterData()) {
    if (MovementController* mc = movementController.Get()) {
      mc->moveSpeed = data->moveSpeed;
      mc->jumpForce = data->jumpForce;
    }
    curGrenadeCount = data->grenades;
  }
  CharacterEvents& events = CharacterEvents::Of(context());
  events.started.Raise(this);
  if (playerInstance && playerInstance->isMine) events.localCharacterChanged.Raise(this);
  wasMine_ = isMine();
  if (MovementController* mc = movementController.Get()) mc->isMine = wasMine_;
  const int shopIndex = playerInstance ? playerInstance->weapon : 0;
  if (shopIndex >= 0 && shopIndex < static_cast<int>(weapons.size())) {
    originalWeapon = weapons[shopIndex];
  } else {
    platform::log::Warn("PlayerController: starting weapon ", shopIndex, " is not one of the ", weapons.size(),
                        " weapons; the character starts with the first");
    originalWeapon = weapons.empty() ? std::string() : weapons.front();
  }
  if (playerInstance && !playerInstance->isBot) platform::log::Debug("playerInstance.weapon = ", shopIndex);
  EquipStartingWeapon();
  if (isMine()) {
    if (net::Client* c = context().Get<platform::Network>().client()) c->SetStreamRate(kStreamRate);
  }
}

void PlayerController::BindRecord() {
  const int id = ParticipantId();
  GameManager* g = gm.Get();
  if (!g) return;
  // A room object is a bot and takes a bot record; a person's character a person's.
  const bool bot = isBot();
  if (bot && !g->hasBots()) return;
  // The first record with this number is kept. A record that is already bound is never replaced
  // here, which is why RestartPlayer clears it first.
  for (auto& record : bot ? g->bots : g->players)
    if (!playerInstance && record->playerID == id) playerInstance = record;
}

void PlayerController::RestartPlayer() {
  playerInstance.reset();
  BindRecord();
  if (!playerInstance && gm) platform::log::Warn("PlayerController: no match record for participant ", ParticipantId());
  if (isPlayerOurs() && !jumpListener_ && started())
    jumpListener_ = context().Get<PlayerControls>().jump.Add([this] { Jump(); });
  if (playerInstance) SelectBody(playerInstance->character);
  ShowBody();
  if (const CharacterData* data = characterData()) health = data->maxHealth;
  DisarmItem();
}

// characterIndex counts in the list of playable characters, while curCharacterID counts in this
// object's own bodies, so the two are matched by their shared data. With playable A, B, C and
// bodies C, A, index 2 means C and curCharacterID becomes 0. With no match the current body stays.
void PlayerController::SelectBody(int characterIndex) {
  const auto& carried = PlayableCharacters(context());
  if (characterIndex < 0 || characterIndex >= static_cast<int>(carried.size())) return;
  const CharacterDataPtr& wanted = carried[characterIndex];
  for (int i = 0; i < static_cast<int>(characters.size()); ++i)
    if (characters[i].data == wanted) curCharacterID = i;  // the last match wins
}

void PlayerController::ShowBody() {
  // The view shows body curCharacterID alone, with its own body, hands and legs.
  CharacterEvents::Of(context()).bodyShown.Raise(this);
}

void PlayerController::EquipStartingWeapon() {
  const CharacterData* data = characterData();
  // An empty startingWeapon leaves the character unarmed; otherwise the weapon given is
  // originalWeapon, which Start has chosen.
  if (!data || data->startingWeapon.empty()) return;
  platform::log::Debug("Original  = ", originalWeapon);
  if (ArmCharacter(*this, originalWeapon)) lastWeaponId = StartingWeaponCode(*this, originalWeapon);
}

void PlayerController::ChangeStartingWeapom(const std::string& another) {
  const Character* c = character();
  if (!c || !c->data) return;
  c->data->startingWeapon = another;
  EquipStartingWeapon();
}

void PlayerController::SetAsPreview() {
  if (!forPreview) return;
  AnnounceInvulnerability(false);
  if (MovementController* mc = movementController.Get()) mc->DestroyRigidbody();
  if (platform::NetworkView* v = view_.Get()) world().Destroy(v);
  SelectBody(DataCarrier::Of(context()).chosenCharacter);
  ShowBody();
}

void PlayerController::DisarmItem() { DisarmCharacter(*this); }

// ---- per frame -----------------------------------------------------------

void PlayerController::Update() {
  if (forPreview) return;
  GameManager* g = gm.Get();
  // A character that started before its participant's record reached this
  // client (a late joiner) takes the record once the roster has it.
  if (!playerInstance && g) BindRecord();
  FollowOwnership();
  MovementController* mc = movementController.Get();
  const float dt = time().deltaTime;
  if (!isDead) {
    if (g && curInvulnerability < g->invulnerabilityDuration) {
      if (g->gameStarted) curInvulnerability += dt;
      AnnounceInvulnerability(true);
    } else {
      AnnounceInvulnerability(false);
    }
    isFalling = mc && mc->velocity().y < 0;
    RecordRefereeMotion();
    if (isMine()) {
      OwnerStep(dt);
    } else {
      InterpolateRemote(dt);
    }
    // The kill chain runs down wherever kills are chained: on the owner (its
    // popup) and on the master client (the bonus it publishes).
    if (isMine() || (g && g->IsMasterClient())) RunDownMultikill(dt);
    if (mc) {
      mc->InputMovement(xInput);
      const float now = static_cast<float>(time().time);
      if (mc->isGrounded()) {
        if (!lastFrameGrounded && now - lastGroundedTime > kMinAirTimeForLanding) Land();
        lastFrameGrounded = true;
        lastGroundedTime = now;
      } else {
        lastFrameGrounded = false;
      }
    }
    // The gun disappears during a melee swing.
    if (platform::GameObject* handler = weaponHandler.Get()) {
      const bool show = !(meleeWeapon && meleeWeapon->isAttacking);
      if (handler->activeSelf() != show) handler->SetActive(show);
    }
    FaceAndAim();
  }
  DetectDeath();
  AnnounceMotion();
}

void PlayerController::RecordRefereeMotion() {
  // On the referee every character leaves a track of where its copy was, a
  // sample a stream interval apart, for the rewind of the hits on it: a
  // bot's is its motion, a player's copy's is kept beside the positions its
  // driver published.
  constexpr double kSampleInterval = 0.05;
  const net::Client* c = context().Get<platform::Network>().client();
  GameManager* g = gm.Get();
  MovementController* mc = movementController.Get();
  if (!c || !g || !mc || !IsRefereeClient(*c)) return;
  const double now = RefereeClock(context());
  MotionTrack& track = isMine() ? motion : shown;
  if (track.empty() || now - track.last().at >= kSampleInterval) track.Add(now, mc->position());
}

void PlayerController::FollowOwnership() {
  // A bot's character passes to the new master client when the master leaves.
  const bool mine = isMine();
  if (mine != wasMine_) {
    wasMine_ = mine;
    // A copy that starts following a stream starts from where it stands.
    const Vec2 here = movementController ? movementController->position() : transform().position().xy();
    // All three positions are reset together; an old one left behind would pull the body back to
    // where an earlier stream had it.
    latestPos = positionAtLastPacket = networkPos = here;
    currentTime = 0;
    lastPacketTime = currentPacketTime = 0;
  }
  if (MovementController* mc = movementController.Get()) mc->isMine = mine;
  // The owner removes a dead character; a new owner does what its
  // predecessor left undone.
  GameManager* g = gm.Get();
  // Die schedules the removal only on the client that drives the character at that moment. If the
  // driver leaves before the removal happens, the next one gets here with the flag still unset.
  // After game over the body stays.
  if (isDead && mine && !removalScheduled_ && !(g && g->isGameOver)) ScheduleRemoval();
}

void PlayerController::ScheduleRemoval() {
  removalScheduled_ = true;
  Invoke("RemoveCharacter", 1.0f, [this] { context().Get<platform::Network>().Destroy(&gameObject()); });
}

void PlayerController::OwnerStep(float dt) {
  GameManager* g = gm.Get();
  if (g && g->deadZone && transform().position().y < g->deadZoneOffset && !doneDeadZone) {
    const Vec2 body = movementController ? movementController->position() : transform().position().xy();
    if (platform::NetworkView* v = view_.Get())
      calls::TriggerDeadZone.Send(*v, net::Target::AllViaServer, net::Vec2{body.x, body.y});
    doneDeadZone = true;
  }
  // A bot, or the local character on autopilot, is driven by its brain.
  const bool brainDriven = isBot() || (ai && ai->isActiveAndEnabled());
  if (isPlayerOurs() && !brainDriven) {
    HandleInputs();
  } else if (brainDriven && !(g && g->isGameOver)) {
    mousePos = nMousePos;
    moving =
        movementController && movementController->velocity().x != 0 && movementController->isGrounded() && xInput != 0;
  }
  if (MeleeWeaponController* melee = meleeWeapon.Get(); melee && curMeleeAttackRate < 1)
    curMeleeAttackRate += dt * melee->attackSpeed;
}

void PlayerController::RunDownMultikill(float dt) {
  if (curMultikillDelay > 0) curMultikillDelay -= dt;
  else curMultikill = 0;
}

void PlayerController::FaceAndAim() {
  platform::Transform& t = transform();
  float sx = t.localScale.x;
  const float x = t.position().x;
  // When the aim is exactly level with the character's x, the facing is kept.
  if (mousePos.x > x) sx = 1;
  else if (mousePos.x < x) sx = -1;
  t.localScale = {sx, 1, 1};
  if (platform::GameObject* handler = weaponHandler.Get()) {
    const Vec3 d = mousePos - handler->transform().position();
    const float length = d.Length();
    // An aim point on top of the handler has no direction; the zero vector then gives angle 0
    // instead of a division by zero.
    const Vec2 dir = length > 1e-6f ? Vec2{d.x / length, d.y / length} : Vec2{};
    float angle = std::atan2(dir.y, dir.x) * 57.29578f;
    // The negative x scale already mirrors the character, so half a turn is added. Aiming straight
    // left gives 180, which becomes 360, no turn at all.
    if (sx == -1) angle += 180;
    handler->transform().SetRotation(angle);
  }
}

void PlayerController::DetectDeath() {
  if (health > 0 || isDead) return;
  // Set before anything else so that death is handled once, however often health is rewritten
  // afterwards.
  isDead = true;
  GameManager* g = gm.Get();
  const bool over = g && g->isGameOver;
  if (!over) DisarmItem();
  if (isMine()) {
    // Sent directly because OwnerShareHealth refuses once isDead is set. A copy that still had
    // health left drops to the owner's value and then dies by its own check.
    if (platform::NetworkView* v = view_.Get()) calls::UpdateOthers.Send(*v, net::Target::All, health, shield);
    if (isPlayerOurs() && g && !over) g->dead = true;
  }
  Die();
}

void PlayerController::AnnounceMotion() {
  MovementController* mc = movementController.Get();
  const CharacterMotion now{this, moving, isFalling, isDead, moving && mc && mc->isGrounded() ? std::fabs(xInput) : 1};
  if (now == motionTold_) return;
  motionTold_ = now;
  CharacterEvents::Of(context()).motion.Raise(now);
}

void PlayerController::AnnounceInvulnerability(bool on) {
  if (on == invulnerabilityTold_) return;
  invulnerabilityTold_ = on;
  CharacterEvents& events = CharacterEvents::Of(context());
  if (on) events.invulnerabilityStarted.Raise(this);
  else events.invulnerabilityEnded.Raise(this);
}

void PlayerController::FixedUpdate() {
  // Only copies follow the network position; on the driving client it would work against the
  // input.
  if (forPreview || isMine()) return;
  FollowNetworkPosition(time().deltaTime);
}

// ---- input and actions ---------------------------------------------------

void PlayerController::HandleInputs() {
  GameManager* g = gm.Get();
  MovementController* mc = movementController.Get();
  moving = mc && mc->velocity().x != 0 && mc->isGrounded() && xInput != 0;
  if (g && g->menuShown) {
    xInput = 0;
    return;
  }
  const auto& input = context().Get<platform::Input>();
  static constexpr platform::Key kEmoteKeys[] = {platform::Key::Alpha1, platform::Key::Alpha2, platform::Key::Alpha3};
  for (std::int32_t i = 0; i < 3; ++i)
    if (input.GetKeyDown(kEmoteKeys[i]))
      if (platform::NetworkView* v = view_.Get()) calls::Emote.Send(*v, net::Target::All, i);
  if (!g || !g->gameStarted || g->isGameOver) {
    xInput = 0;
    return;
  }
  const auto& controls = context().Get<PlayerControls>();
  if (g->useMobileControls) {
    const Vec2 d = Vec2{controls.aimX, controls.aimY}.Normalized();
    const float handlerY = weaponHandler ? weaponHandler->transform().position().y : transform().position().y;
    mousePos = {transform().position().x + d.x, handlerY + d.y, 0};
    xInput = controls.horizontal;
  } else {
    if (const auto w = context().Get<PointerToWorld>()(input.mousePosition())) mousePos = {w->x, w->y, 0};
    xInput = controls.horizontalRaw;
  }
  shooting = controls.shoot;
  if (!g->useMobileControls) {
    // On touch screens these are the HUD's melee and grenade buttons.
    if (input.GetButtonDown("Fire2")) OwnerMeleeAttack();
    if (input.GetButtonDown("Fire3")) OwnerThrowGrenade();
  }
}

void PlayerController::Jump() {
  GameManager* g = gm.Get();
  MovementController* mc = movementController.Get();
  if (!g || !g->gameStarted || g->isGameOver || isOnJumpPad || !mc) return;
  // MovementController::Jump does not test the ground itself, so this check is what prevents
  // jumping in mid-air.
  if (!mc->isGrounded() || !mc->allowJump()) return;
  mc->Jump();
  CharacterEvents::Of(context()).jumped.Raise(this);
}

void PlayerController::Land() { CharacterEvents::Of(context()).landed.Raise(this); }

void PlayerController::Teleport(Vec3 newPos) {
  // Moved along with the body, or a copy would glide back to its old network position.
  networkPos = {newPos.x, newPos.y};
  if (MovementController* mc = movementController.Get()) {
    transform().SetPosition({newPos.x, newPos.y, 0});
    mc->SetPosition({newPos.x, newPos.y});
  }
}

}  // namespace Morvet
