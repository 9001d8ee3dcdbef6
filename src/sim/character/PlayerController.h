#pragma once
// The component on every character in a match, human or bot, on every
// client. The client that created the character (the participant's own
// client, or the master client for a bot) is its owner: it runs the input,
// aiming, dead-zone test and death report, and writes the state stream. Every
// other client holds a remote copy that follows the stream and the remote
// calls. With forPreview set the same component is the menu's dressed-up
// preview, with all match logic off.
//
// Lifecycle and per-frame logic are in PlayerController.cpp, combat and the
// character's remote calls in PlayerCombat.cpp, the state stream and the
// remote-copy smoothing in PlayerSync.cpp.
//
// Historic spellings kept because peers and callers know them by name:
//   ChangeStartingWeapom   changes the starting weapon (read: ...Weapon)
//   ToggleImageButtonSing  (the menu's two-state picture button, view/menu)
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "network/NetworkView.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "sim/character/CharacterEvents.h"
#include "sim/data/CharacterData.h"
#include "sim/match/MotionTrack.h"
#include "sim/room/PlayerInstance.h"
#include "sim/room/StateRecord.h"

namespace Morvet {

class AIController;
class GameManager;
class MeleeWeaponController;
class MovementController;
class Weapon;

class PlayerController : public platform::Component, public platform::StreamObserver {
 public:
  // One character body the object can take (the view draws each).
  struct Character {
    CharacterDataPtr data;
  };

  // ---- editor values ----
  bool forPreview = false;
  std::vector<Character> characters;
  int maxShield = 100;
  std::string grenadePrefab = "Grenade";
  float grenadeThrowForce = 20;
  platform::Ref<AIController> ai;
  platform::Ref<MovementController> movementController;
  platform::Ref<platform::GameObject> weaponHandler;
  platform::Ref<platform::GameObject> grenadePoint;
  platform::Ref<MeleeWeaponController> meleeWeapon;
  std::string emotePopupPrefab;  // blueprint of the emote bubble; empty: none
  // Starting weapons by shop index (weapon ids); playerInstance->weapon indexes it.
  std::vector<std::string> weapons;

  // ---- state ----
  std::shared_ptr<PlayerInstance> playerInstance;
  // Participant who damaged the character last (itself after a dead-zone fall);
  // none when that participant has left and its record is gone.
  std::shared_ptr<PlayerInstance> lastDamageDealer;
  // Participant id of the last damage dealer, kept when its record is gone.
  std::optional<int> lastDamageDealerId;
  int curCharacterID = 0;
  int health = 0;
  int shield = 0;
  // Weapon code of the held weapon, copied into every projectile it fires.
  int lastWeaponId = 0;
  bool isDead = false;
  platform::Vec3 mousePos;
  platform::Ref<Weapon> curWeapon;
  std::string originalWeapon;  // weapon id of the held weapon
  int curGrenadeCount = 0;
  int curMultikill = 0;
  bool isOnJumpPad = false;
  platform::Vec3 nMousePos;
  bool shooting = false;
  float xInput = 0;
  float curInvulnerability = 0;
  float curMeleeAttackRate = 0;
  float curMultikillDelay = 1;
  bool moving = false;
  bool isFalling = false;
  bool lastFrameGrounded = false;
  bool doneDeadZone = false;
  float lastGroundedTime = 0;
  platform::Ref<GameManager> gm;
  // Remote-copy interpolation state.
  float currentTime = 0;
  double currentPacketTime = 0;
  double lastPacketTime = 0;
  platform::Vec2 positionAtLastPacket;
  platform::Vec2 latestPos;
  platform::Vec2 networkPos;
  // On the referee: where the character has been (its driver's published
  // positions, or its own for a bot), and when it last put it back.
  MotionTrack motion;
  double motionCorrectedAt = -1e9;
  // On the referee: where its copy of a player's character was.
  MotionTrack shown;

  // ---- read-only properties ----
  // The visible body (characters[curCharacterID]); nullptr without bodies.
  const Character* character() const;
  const CharacterData* characterData() const;
  bool invulnerable() const;
  // The character belongs to the room (a bot, driven by the master client).
  bool isBot() const;
  // The local human participant's own character.
  bool isPlayerOurs() const { return playerInstance && !playerInstance->isBot && playerInstance->isMine; }
  // This client owns the character's network object (its owner, or the master for a bot).
  bool isMine() const;
  // Participant id of the character (playerInstance's, else from the network object).
  int playerID() const;
  // Participant id from the network object: the bot id in the creation data
  // of a room object, or the owner's participant number.
  int ParticipantId() const;
  platform::NetworkView* view() const { return view_.Get(); }

  // ---- lifecycle and per-frame logic ----
  void RestartPlayer();
  void EquipStartingWeapon();
  void ChangeStartingWeapom(const std::string& another);
  void SetAsPreview();
  void HandleInputs();
  void Jump();
  void Land();
  void Teleport(platform::Vec3 newPos);
  void DisarmItem();

  // ---- combat (PlayerCombat.cpp) ----
  void OwnerShootCommand();
  void OwnerMeleeAttack();
  void OwnerThrowGrenade();
  // A hit on this character decided here, to everyone (`target`); in a
  // refereed room a player's client claims it from the referee instead.
  void ApplyDamage(int fromPlayer, int value, bool gun, net::Target target = net::Target::AllBufferedViaServer);
  // The owner tells the other clients the character's health and shield (a
  // client that joined late knows neither: its copies start full, unshielded).
  void OwnerShareHealth();
  void Die();
  void DeadZoned();
  // Remote-call answers, on every client.
  void Shoot(platform::Vec3 curMousePos, platform::Vec2 curPlayerPos, platform::Vec2 curVelocity);
  void MeleeAttack();
  void ThrowGrenade();
  void Hurt(int fromPlayer, int value, bool gun);
  // On the referee: a hit claimed by participant `sender`, applied and passed
  // on when it holds, else refused (ClaimJudge.h).
  void JudgeHit(int sender, int fromPlayer, int value, bool gun);
  void UpdateOthers(int curHealth, int curShield);
  void TriggerDeadZone(platform::Vec2 position);
  // The referee put the character back at `position` (a move it refused).
  void PutBack(platform::Vec2 position);
  void GrabWeapon(int id, int getFromSpawnPoint);
  void ReceivePowerUp(int id, int getFromSpawnPoint);
  void Emote(int emote);
  // Registers the combat remote calls on the network view (called from Awake).
  void RegisterCombatRpcs();

  // ---- state stream (PlayerSync.cpp) ----
  void OnStreamWrite(net::StreamWriter& out) override;
  void OnStreamRead(net::StreamReader& in, double sentTime) override;
  // Per frame on a remote copy: position target and aim follow.
  void InterpolateRemote(float dt);
  // Per physics step on a remote copy: capped follow of networkPos.
  void FollowNetworkPosition(float fixedDt);

  // ---- engine hooks ----
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // Takes the roster's record of this character's participant, if any.
  void BindRecord();
  // Movement and the stream follow a change of the character's driver.
  void FollowOwnership();
  // The owner removes the dead character's network object a second later.
  void ScheduleRemoval();
  void OwnerStep(float dt);
  void RecordRefereeMotion();
  void RunDownMultikill(float dt);
  void DetectDeath();
  // Raises the motion event when moving, falling, dead or the pace changed.
  void AnnounceMotion();
  // Raises the start or end of the spawn protection when it changes.
  void AnnounceInvulnerability(bool on);
  void FaceAndAim();
  void SelectBody(int characterIndex);
  void ShowBody();

  platform::Ref<platform::NetworkView> view_;
  platform::ListenerId jumpListener_ = 0;
  bool wasMine_ = false;
  // Remote copy: time its follow has been pushed back, and where the last
  // physics step put it.
  float heldBack_ = 0;
  platform::Vec2 lastFollowTo_;
  bool removalScheduled_ = false;
  // What the events told last: the motion, and whether the protection runs.
  CharacterMotion motionTold_;
  bool invulnerabilityTold_ = false;
  // The owner's side of the state record: the values sent last.
  struct StreamSent {
    std::optional<record::Point> body, aim;
    std::optional<record::Input> input;
    record::ChangeFilter<3> filter;
  } streamSent_;
};

}  // namespace Morvet
