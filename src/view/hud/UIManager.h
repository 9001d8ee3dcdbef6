#pragma once
// The local player's view of a match: the waiting panel and the countdown
// numbers, the match timer with its last-seconds warning, the scoreboard and
// the short leaderboard, the kill feed and other messages, the multikill
// popup, the hurt flash and camera shake, the death panel with the respawn
// countdown, the weapon, ammunition and grenade display, the in-match menu,
// the sound switch and the game-over screen with the winner and the coin
// reward the match paid. It learns what happens from the match manager's
// events, reads its state to draw it and changes nothing in the match,
// except that its buttons forward strikes and throws to the local character
// and it tells the match manager whether the in-match menu is open.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "sim/match/MatchEvents.h"
#include "sim/room/PlayerInstance.h"
#include "view/hud/MatchViewSettings.h"

namespace platform {
class RectTransform;
class AudioSource;
class Button;
class Image;
class Text;
}  // namespace platform

namespace Morvet {

class CameraController;
class ControlsManager;
class GameManager;
struct CharacterHurt;
struct KillData;

class UIManager : public platform::Component {
 public:
  enum class MessageType : std::int32_t { Death = 0, Kill = 1, LeftTheGame = 2, Normal = 3 };

  // One fixed row of the short leaderboard.
  struct LeaderboardItem {
    platform::Ref<platform::Text> playerName;
    platform::Ref<platform::Text> score;
  };

  // ---- settings ----
  std::string gameStartMessage;
  platform::AudioClipPtr countDownSFX;
  platform::AudioClipPtr killSFX;
  float multikillSfxPitchFactor = 0.15f;
  platform::AudioClipPtr dieSFX;
  platform::AudioClipPtr timeTickSFX;
  int tickWhenRemainingTimeIs = 10;
  platform::Color deathColor{1, 0.3f, 0.3f, 1};
  platform::Color killColor{0.4f, 1, 0.4f, 1};
  platform::Color playerLeftTheGameColor{1, 0.8f, 0.3f, 1};
  platform::Color normalColor = platform::Color::White();
  platform::Ref<GameManager> gm;
  platform::Ref<platform::AudioSource> mainAus;
  platform::Ref<platform::AudioSource> killAus;
  platform::Ref<platform::AudioSource> playerAus;          // not driven
  std::vector<platform::Ref<platform::AudioSource>> auss;  // not driven
  platform::Ref<platform::Image> soundsImage;
  std::vector<platform::Sprite> soundsIcons;  // 0: sound on, 1: sound off
  // Damage numbers and the camera shake of a hurt.
  MatchViewSettings viewSettings;

  // ---- scene parts ----
  platform::Ref<platform::GameObject> rootPanel;
  platform::Ref<platform::GameObject> mainPanel;
  platform::Ref<platform::GameObject> mobileControlsPanel;
  // The move stick, kept switched on while the touch controls show.
  platform::Ref<platform::GameObject> moveStick;
  // The in-match menu's label of the control mode (keyboard or touch).
  platform::Ref<platform::Text> controlsModeText;
  // The touch controls along the bottom (sticks, jump, strike): on a tall
  // screen the camera keeps the view's floor above the highest of them.
  std::vector<platform::Ref<platform::RectTransform>> touchCover;
  std::string countdownTextPrefab;  // blueprint of one countdown number (a Text)
  platform::Ref<platform::GameObject> messagePanel;
  std::string messageTextPrefab;  // blueprint of one message line (a Text)
  platform::Ref<platform::Text> gameTimerText;
  platform::Ref<platform::Image> hurtOverlay;
  platform::Ref<platform::GameObject> multikillPopup;
  platform::Ref<platform::Text> multikillText;
  platform::Ref<platform::GameObject> gameOverPanel;
  platform::Ref<platform::Text> winningPlayerText;
  platform::Ref<platform::GameObject> subTextObject;
  platform::Ref<platform::Button> returnToMenuButton;
  platform::Ref<platform::Button> returnToMenuButtonADS;  // not driven
  platform::Ref<platform::Text> earnedText;
  platform::Ref<platform::GameObject> weaponHudPanel;
  platform::Ref<platform::Image> weaponIconImage;
  platform::Ref<platform::Text> weaponAmmoText;
  platform::Ref<platform::Text> grenadeCountText;
  std::vector<LeaderboardItem> leaderboardItems;
  platform::Ref<platform::GameObject> scoreboardObj;
  platform::Ref<platform::GameObject> scoreboardContent;
  std::string scoreboardItem;  // blueprint of one row (a ScoreboardItem)
  platform::Ref<platform::GameObject> deadPanel;
  platform::Ref<platform::Text> respawnTimeText;
  platform::Ref<platform::GameObject> waitingForPlayersPanel;
  // Shown for a moment where a shot of ours landed on someone, with hitSFX.
  platform::Ref<platform::Image> hitMark;
  platform::AudioClipPtr hitSFX;
  static constexpr float kHitMarkSeconds = 0.3f;
  platform::Ref<platform::GameObject> menuPanel;
  platform::Ref<platform::GameObject> floatingUIPanel;
  std::string floatingHPBarPrefab;  // blueprint of a FloatingBar
  // The scene's controls (scoreboard key) and camera rig (shakes).
  platform::Ref<ControlsManager> controls;
  platform::Ref<CameraController> gameCam;

  // ---- the match manager's events ----
  void UpdateBoards();
  void SomeoneKilledSomeone(PlayerInstance* dying, PlayerInstance* killer);
  void ShowMessage(const std::string& text, Morvet::MessageType type);
  void Hurt();
  void SpawnFloatingBar(PlayerController& forPlayer);
  // The local character's kills chained to `count`: the multikill popup.
  void Multikill(int count);
  // The match is over: the game-over screen with the winner.
  void ShowGameOver();
  // The control mode changed (true: touch controls).
  void ControlsChanged(bool touch);
  // The match paid the local player's kill reward: the game-over screen shows it.
  void CoinsEarned(const KillReward& reward);

  // ---- buttons ----
  // Opens or closes the in-match menu and tells the match manager (the local
  // character stands still while it is open).
  void ShowMenu(bool show);
  bool isMenuShown() const;
  void muteSounds();
  void MeleeAttack();
  void ThrowGrenade();

  // A message line coloured by its type (white for a value outside the four).
  void DisplayMessage(const std::string& message, MessageType typeOfMessage);

  // Coins the game-over screen shows as earned (0 until the match paid them).
  int coinsAwarded() const { return coinsAwarded_; }

  // One row of the full scoreboard as it shows: the participant's name and
  // the kills, deaths and score texts.
  struct BoardRow {
    std::string name, kills, deaths, score;
    bool operator==(const BoardRow&) const = default;
  };
  // The full scoreboard's rows, top to bottom.
  std::vector<BoardRow> ScoreboardRows() const;

  // The fraction of a tall canvas's height the touch controls cover at the
  // bottom (0 on a wide canvas or without them).
  float TouchCoverFraction() const;
  // The fraction of the canvas's height the HUD covers at the bottom: the
  // touch controls, or the weapon box while it shows. The camera keeps the
  // map's floor (Foundry's pit) and the character above it.
  float BottomCoverFraction() const;

  // ---- rules (pure, shared with the tests) ----
  // "m:ss" of `remaining` seconds while elapsed < gameLength, else "0:00".
  static std::string TimerText(int remaining, double elapsed, int gameLength);
  // Kill-sound pitch for a multikill count with a table of `tableLength` entries.
  static float KillPitch(int multikill, int tableLength, float pitchFactor);
  // The multikill table entry for a count: index clamp(count - 1, 0, length - 1).
  static const KillData* MultikillEntry(const std::vector<KillData>& table, int count);
  // The popup text: localized message + " (+" + (bonus + 1) + ")".
  static std::string MultikillText(const std::string& localizedMessage, int bonusScore);
  // The kill-feed line and its type; `L` looks up a localization key.
  struct FeedLine {
    std::string text;
    MessageType type;
  };
  static FeedLine KillFeedLine(const PlayerInstance& dying, const PlayerInstance& killer,
                               const std::function<std::string(const std::string&)>& L);
  // The records in the order of the final rankings (by shown name); records
  // the rankings do not name follow in their given order.
  static std::vector<PlayerInstancePtr> InRankingOrder(std::vector<PlayerInstancePtr> records,
                                                       const std::vector<std::string>& rankings);

  // ---- engine hooks ----
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void FirstEnable();
  // The play-time HUD and the kill feed are fitted around the touch controls,
  // which keep their sides in every language: while they show, the HUD keeps
  // its sides too; otherwise it mirrors in a right-to-left language.
  void KeepSidesForThumbs(bool touch);
  void FillScoreboard(const std::vector<PlayerInstancePtr>& ranked);
  // The effects volume and the HUD's mute on every sound source of `object`.
  void ApplySoundSetting(platform::GameObject& object);
  void GameOverFrame();
  void PlayingFrame(float dt);
  void ShowTimer();
  // A hit of ours on another character: the mark over it and the hit sound.
  void OurHitLanded(const CharacterHurt& hit);
  void FadeHitMark(float dt);
  void PlayOn(platform::AudioSource* source, const platform::AudioClipPtr& clip);
  platform::Color ColorOf(MessageType type) const;
  std::string L(const std::string& key) const;
  std::string LanguageFont() const;
  PlayerController* OurCharacter() const;
  void Listen(GameManager& g);
  void StopListening();

  int curCountdown = 0;
  int curRemainingTimeTick = 0;
  bool firstEnableDone_ = false;
  int coinsAwarded_ = 0;
  std::string shownIcon_;  // the weapon icon the box shows
  bool soundsMuted_ = false;
  platform::ListenerId characterStarted_ = 0, characterHurt_ = 0;
  float hitMarkLeft_ = 0;
  // Listeners on the match manager's events, removed with the HUD.
  platform::Ref<GameManager> listenedTo_;
  platform::ListenerId boards_ = 0, kill_ = 0, message_ = 0, hurt_ = 0, multikill_ = 0, bar_ = 0, over_ = 0, coins_ = 0,
                       controls_ = 0;
};

// The string-table key of the control mode's label.
const char* ControlsModeKey(bool touch);

}  // namespace Morvet
