#include "view/hud/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/HudSprites.h"
#include "localization/LanguageFont.h"
#include "localization/Locale.h"
#include "localization/Localize.h"
#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "sim/character/CharacterEvents.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Records.h"
#include "sim/combat/Weapon.h"
#include "sim/match/GameManager.h"
#include "sim/room/KillData.h"
#include "view/camera/CameraController.h"
#include "view/hud/ControlsManager.h"
#include "view/hud/FloatingBar.h"
#include "view/hud/ScoreboardItem.h"

namespace Morvet {

using platform::Color;
using platform::GameObject;

namespace {
// Calls SetActive only on a change, which lets the per-frame code state the wanted visibility
// without toggling the object again.
void SetShown(const platform::Ref<GameObject>& object, bool shown) {
  if (GameObject* o = object.Get(); o && o->activeSelf() != shown) o->SetActive(shown);
}
bool Shown(const platform::Ref<GameObject>& object) {
  GameObject* o = object.Get();
  return o && o->activeSelf();
}
}  // namespace

// ---- rules ------------------------------------------------------------------

std::string UIManager::TimerText(int remaining, double elapsed, int gameLength) {
  // Written as a negation so that an elapsed time that is not a number also gives "0:00".
  // Otherwise 125 seconds left reads "2:05".
  if (!(elapsed < gameLength)) return "0:00";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", remaining / 60, remaining % 60);
  return buffer;
}

float UIManager::KillPitch(int multikill, int tableLength, float pitchFactor) {
  if (multikill < 2) return 1;
  // The table's length caps the rise. With 5 entries and a factor of 0.5, a multikill of 3 gives
  // 1.45, while 5 and 7 both give 2.25; an empty table gives 1.
  const int n = std::min(multikill, tableLength);
  return 1 + static_cast<float>(n * n) * pitchFactor / 10;
}

const KillData* UIManager::MultikillEntry(const std::vector<KillData>& table, int count) {
  if (table.empty()) return nullptr;
  const int last = static_cast<int>(table.size()) - 1;
  // Count 1 is the first entry and 0 shares it; counts past the end repeat the last one. With 4
  // entries, a count of 6 picks index 3.
  return &table[static_cast<std::size_t>(std::clamp(count - 1, 0, last))];
}

std::string UIManager::MultikillText(const std::string& localizedMessage, int bonusScore) {
  // The added one is the kill itself, which scores a point besides the bonus: a bonus of 2 reads
  // "(+3)".
  return localizedMessage + " (+" + std::to_string(bonusScore + 1) + ")";
}

UIManager::FeedLine UIManager::KillFeedLine(const PlayerInstance& dying, const PlayerInstance& killer,
                                            const std::function<std::string(const std::string&)>& L) {
  // Compared by address, so two players with the same name are not taken for a suicide. The caller
  // must pass the same record twice for a real one.
  const bool suicide = &dying == &killer;
  // The local player's death is tested first; otherwise their own suicide would match the killer
  // branch and count as a kill.
  if (dying.isMine) {
    if (suicide) return {L("game_chat_yv") + " " + L("game_chat_suicide") + "!", MessageType::Death};
    return {L("game_chat_yv") + " " + L("game_chat_some_kill") + " " + killer.playerName, MessageType::Death};
  }
  if (killer.isMine)
    return {L("game_chat_y") + " " + L("game_chat_kill") + " " + dying.playerName + "!", MessageType::Kill};
  if (suicide) return {dying.playerName + " " + L("game_chat_suicide"), MessageType::Normal};
  return {killer.playerName + " " + L("game_chat_kill") + " " + dying.playerName, MessageType::Normal};
}

// ---- lifecycle --------------------------------------------------------------

void UIManager::Awake() {
  gameStartMessage = L("game_start_fight");
  if (!gm) gm = GameManager::instance(context());
  if (GameManager* g = gm.Get()) Listen(*g);
  // Characters made after the HUD started get the sound setting too.
  characterStarted_ =
      CharacterEvents::Of(context()).started.Add([this](PlayerController* pc) { ApplySoundSetting(pc->gameObject()); });
  characterHurt_ = CharacterEvents::Of(context()).hurt.Add([this](const CharacterHurt& hit) { OurHitLanded(hit); });
}

void UIManager::OnDestroy() {
  CharacterEvents::Of(context()).started.Remove(characterStarted_);
  CharacterEvents::Of(context()).hurt.Remove(characterHurt_);
  StopListening();
}

void UIManager::Listen(GameManager& g) {
  listenedTo_ = &g;
  MatchEvents& e = g.events;
  boards_ = e.boardsChanged.Add([this] { UpdateBoards(); });
  kill_ = e.kill.Add([this](const MatchKill& k) { SomeoneKilledSomeone(k.dying, k.killer); });
  message_ = e.message.Add([this](const MatchMessage& m) { ShowMessage(m.text, m.type); });
  hurt_ = e.localPlayerHurt.Add([this] { Hurt(); });
  multikill_ = e.localMultikill.Add([this](int count) { Multikill(count); });
  bar_ = e.floatingBarWanted.Add([this](PlayerController* pc) { SpawnFloatingBar(*pc); });
  over_ = e.gameOver.Add([this] { ShowGameOver(); });
  coins_ = e.coinsEarned.Add([this](const KillReward& r) { CoinsEarned(r); });
  controls_ = g.onControlsChanged.Add([this](bool touch) { ControlsChanged(touch); });
}

void UIManager::StopListening() {
  GameManager* g = listenedTo_.Get();
  if (!g) return;
  MatchEvents& e = g->events;
  e.boardsChanged.Remove(boards_);
  e.kill.Remove(kill_);
  e.message.Remove(message_);
  e.localPlayerHurt.Remove(hurt_);
  e.localMultikill.Remove(multikill_);
  e.floatingBarWanted.Remove(bar_);
  e.gameOver.Remove(over_);
  e.coinsEarned.Remove(coins_);
  g->onControlsChanged.Remove(controls_);
  listenedTo_.Reset();
}

// Brings one object's sources in line with the current mute state and volume. Characters get this
// when they start, because the sweeps in FirstEnable and muteSounds reach only sources that exist
// at that moment.
void UIManager::ApplySoundSetting(platform::GameObject& object) {
  const float volume = DataCarrier::Of(context()).SfxVolume;
  for (platform::AudioSource* source : object.GetComponentsInChildren<platform::AudioSource>(true)) {
    source->mute = soundsMuted_;
    source->volume = volume;
  }
}

void UIManager::OnEnable() {
  // Hiding and showing the HUD again must not restart the countdown or clear the mute setting.
  if (firstEnableDone_) return;
  firstEnableDone_ = true;
  FirstEnable();
}

void UIManager::FirstEnable() {
  GameManager* g = gm.Get();
  curCountdown = g ? g->preparationTime : 0;
  curRemainingTimeTick = tickWhenRemainingTimeIs;
  UpdateBoards();
  ShowTimer();
  SetShown(gameOverPanel, false);
  if (platform::Image* overlay = hurtOverlay.Get()) overlay->color = Color::Clear();
  SetShown(mobileControlsPanel, g && g->useMobileControls);
  KeepSidesForThumbs(g && g->useMobileControls);
  soundsMuted_ = false;
  const float volume = DataCarrier::Of(context()).SfxVolume;
  for (platform::AudioSource* source : world().FindObjectsOfType<platform::AudioSource>(true)) {
    source->mute = false;
    source->volume = volume;
  }
}

void UIManager::Update() {
  if (GameObject* stick = moveStick.Get(); stick && !stick->activeSelf()) stick->SetActive(true);
  GameManager* g = gm.Get();
  if (!g) return;
  SetShown(rootPanel, !g->isGameOver);
  const auto& input = context().Get<platform::Input>();
  // Escape opens the in-match menu and closes it again.
  if (input.GetKeyDown(platform::Key::Escape) && !g->useMobileControls) ShowMenu(!isMenuShown());
  if (g->isGameOver) {
    GameOverFrame();
    return;
  }
  PlayingFrame(time().deltaTime);
}

void UIManager::ShowGameOver() {
  GameManager* g = gm.Get();
  if (!g || g->playerRankings.empty()) return;
  SetShown(mainPanel, false);
  SetShown(gameOverPanel, true);
  SetShown(floatingUIPanel, false);  // name tags stood over the scoreboard's edge
  if (platform::Text* winner = winningPlayerText.Get()) winner->text = g->isDraw ? "Draw!" : g->playerRankings.front();
  SetShown(subTextObject, !g->isDraw);
  // The board takes the final rankings' order at once, not with the next
  // published stat.
  UpdateBoards();
}

void UIManager::GameOverFrame() {
  platform::Button* back = returnToMenuButton.Get();
  SetShown(scoreboardObj, back && back->gameObject().activeInHierarchy());
}

// Tells the camera how much of the screen's lower part the touch controls cover, as a fraction of
// the height. It is 0 when the controls are hidden or the screen is not taller than wide.
float UIManager::TouchCoverFraction() const {
  const GameObject* panel = mobileControlsPanel.Get();
  const auto* area = panel ? panel->GetComponent<platform::RectTransform>() : nullptr;
  if (!area || !panel->activeInHierarchy()) return 0;
  const platform::Rect whole = area->CanvasRect();
  if (whole.size.y <= whole.size.x) return 0;  // wide: the controls keep to the corners
  float top = 0;
  // The highest top edge among the visible controls counts, measured from the canvas bottom. On a
  // canvas 1920 high, a top edge at 600 gives 0.3125; the result is capped at half the screen.
  for (const auto& ref : touchCover)
    if (const platform::RectTransform* rt = ref.Get(); rt && rt->gameObject().activeInHierarchy())
      top = std::max(top, rt->CanvasRect().max().y - whole.min.y);
  return std::clamp(top / whole.size.y, 0.0f, 0.5f);
}

float UIManager::BottomCoverFraction() const {
  float cover = TouchCoverFraction();
  const GameObject* box = weaponHudPanel.Get();
  const auto* rt = box && box->activeInHierarchy() ? box->GetComponent<platform::RectTransform>() : nullptr;
  const platform::Canvas* canvas = rt ? rt->canvas() : nullptr;
  const auto* area = canvas ? canvas->GetComponent<platform::RectTransform>() : nullptr;
  if (area) {
    const platform::Rect whole = area->CanvasRect();
    if (whole.size.y > 0)
      cover = std::max(cover, std::clamp((rt->CanvasRect().max().y - whole.min.y) / whole.size.y, 0.0f, 0.5f));
  }
  return cover;
}

void UIManager::OurHitLanded(const CharacterHurt& hit) {
  GameManager* g = gm.Get();
  if (!g || !hit.character || hit.character == OurCharacter() || g->isGameOver) return;
  const PlayerInstancePtr attacker = RecordOf(*g, hit.fromPlayer);
  if (!attacker || !attacker->isMine) return;
  PlayOn(mainAus.Get(), hitSFX);
  platform::Image* mark = hitMark.Get();
  const platform::Camera* cam = platform::Camera::main(world());
  if (!mark || !cam) return;
  const platform::Vec3 screen = cam->WorldToScreenPoint(hit.at);
  if (auto* rect = mark->GetComponent<platform::RectTransform>()) rect->SetScreenPosition({screen.x, screen.y});
  mark->color = Color::White();
  mark->transform().SetAsLastSibling();  // over the name tags
  mark->gameObject().SetActive(true);
  hitMarkLeft_ = kHitMarkSeconds;
}

void UIManager::FadeHitMark(float dt) {
  platform::Image* mark = hitMark.Get();
  if (!mark || hitMarkLeft_ <= 0) return;
  hitMarkLeft_ -= dt;
  if (hitMarkLeft_ <= 0) mark->gameObject().SetActive(false);
  else mark->color = Color{1, 1, 1, std::min(1.0f, 2 * hitMarkLeft_ / kHitMarkSeconds)};
}

void UIManager::ShowTimer() {
  GameManager* g = gm.Get();
  platform::Text* timer = gameTimerText.Get();
  if (!g || !timer) return;
  // Until the match starts its clock has no start time: the whole length shows.
  timer->text = g->gameStarted ? TimerText(g->remainingGameTime(), g->elapsedTime, g->gameLength)
                               : TimerText(g->gameLength, 0, g->gameLength);
}

void UIManager::PlayingFrame(float dt) {
  GameManager* g = gm.Get();
  FadeHitMark(dt);
  if (CameraController* cam = gameCam.Get()) cam->bottomInset = BottomCoverFraction();
  SetShown(waitingForPlayersPanel, !g->countdownStarted());

  ShowTimer();

  if (g->countdownStarted() && curCountdown >= 0 && g->countdown() <= static_cast<float>(curCountdown)) {
    if (GameObject* root = rootPanel.Get(); root && !countdownTextPrefab.empty()) {
      if (GameObject* number = world().Instantiate(countdownTextPrefab, {}, 0, &root->transform()))
        if (auto* text = number->GetComponentInChildren<platform::Text>(true))
          text->text = curCountdown == 0 ? gameStartMessage : std::to_string(curCountdown);
    }
    SetShown(mainPanel, curCountdown == 0);
    if (curCountdown == 5) {
      PlayOn(mainAus.Get(), countDownSFX);
      UpdateBoards();
    }
    --curCountdown;
  }

  if (g->gameStarted) {
    platform::Text* timer = gameTimerText.Get();
    if (g->gameLength - g->elapsedTime < curRemainingTimeTick + 1 && g->startTime > 0) {
      if (timer) {
        timer->color = Color{1, 0, 0, 1};
        timer->transform().localScale = {2, 2, 2};
      }
      if (curRemainingTimeTick == 5) PlayOn(mainAus.Get(), timeTickSFX);
      --curRemainingTimeTick;
    }
    if (timer) {
      platform::Vec3& s = timer->transform().localScale;
      const float step = 5 * dt;
      s = {platform::math::MoveTowards(s.x, 1, step), platform::math::MoveTowards(s.y, 1, step),
           platform::math::MoveTowards(s.z, 1, step)};
    }
  }

  PlayerController* ours = OurCharacter();

  if (platform::Image* overlay = hurtOverlay.Get()) {
    const Color c = overlay->color;
    const float t = platform::math::Clamp01(dt);
    overlay->color = {c.r - c.r * t, c.g - c.g * t, c.b - c.b * t, c.a - c.a * t};
  }

  SetShown(deadPanel, g->dead);
  if (g->dead)
    if (platform::Text* text = respawnTimeText.Get())
      text->text = std::to_string(static_cast<int>(std::floor(g->curRespawnTime + 1)));

  SetShown(scoreboardObj, controls && controls->showScoreboard);

  // The grenade count goes with the character: it hid with the weapon while dead.
  if (platform::Text* grenades = grenadeCountText.Get();
      grenades && grenades->gameObject().activeSelf() != (g->gameStarted && ours && !g->dead))
    grenades->gameObject().SetActive(g->gameStarted && ours && !g->dead);
  // The weapon box likewise: shown only over a living character holding a
  // weapon (before the start and while dead it showed a blank icon and "0").
  const Weapon* weapon = g->gameStarted && ours && !g->dead ? ours->curWeapon.Get() : nullptr;
  SetShown(weaponHudPanel, weapon != nullptr);
  if (weapon) {
    if (platform::Image* icon = weaponIconImage.Get(); icon && shownIcon_ != weapon->stats.hudIcon) {
      shownIcon_ = weapon->stats.hudIcon;
      icon->sprite = HudSprite(ContentSprites::Of(context()), shownIcon_);
    }
    if (platform::Text* ammo = weaponAmmoText.Get()) ammo->text = std::to_string(weapon->curAmmo);
  }
  if (g->gameStarted && ours)
    if (platform::Text* grenades = grenadeCountText.Get()) grenades->text = std::to_string(ours->curGrenadeCount);
}

// ---- boards and messages ----------------------------------------------------

std::vector<PlayerInstancePtr> UIManager::InRankingOrder(std::vector<PlayerInstancePtr> records,
                                                         const std::vector<std::string>& rankings) {
  auto place = [&](const PlayerInstancePtr& p) {
    const auto at = std::find(rankings.begin(), rankings.end(), p->playerName);
    return at - rankings.begin();  // unnamed: past the end
  };
  // A stable sort, so records missing from the rankings, which all compare equal, keep their
  // incoming order at the end.
  std::stable_sort(records.begin(), records.end(),
                   [&](const PlayerInstancePtr& a, const PlayerInstancePtr& b) { return place(a) < place(b); });
  return records;
}

// The rows of the full scoreboard, one per record in the given order.
void UIManager::FillScoreboard(const std::vector<PlayerInstancePtr>& ranked) {
  GameObject* content = scoreboardContent.Get();
  if (!content) return;
  // Old rows go even when no row prefab is set, which leaves an empty board and not an outdated
  // one.
  for (platform::Transform* row : content->transform().children()) world().Destroy(&row->gameObject());
  if (scoreboardItem.empty()) return;
  for (const PlayerInstancePtr& p : ranked) {
    GameObject* object = world().Instantiate(scoreboardItem, {}, 0, &content->transform());
    ScoreboardItem* row = object ? object->GetComponent<ScoreboardItem>() : nullptr;
    if (!row) continue;
    // The row's own Start writes the name and colour from this record, so only the numbers are
    // filled in here.
    row->represented = p;
    if (platform::Text* t = row->killsText.Get()) t->text = std::to_string(p->kills);
    if (platform::Text* t = row->deathsText.Get()) t->text = std::to_string(p->deaths);
    // The score is kills plus otherScore, the same sum the leaderboard shows below.
    if (platform::Text* t = row->scoreText.Get()) t->text = std::to_string(p->kills + p->otherScore);
  }
}

std::vector<UIManager::BoardRow> UIManager::ScoreboardRows() const {
  std::vector<BoardRow> rows;
  const GameObject* content = scoreboardContent.Get();
  if (!content) return rows;
  auto text = [](const platform::Ref<platform::Text>& t) { return t ? t->text : std::string(); };
  for (platform::Transform* t : content->transform().children()) {
    const ScoreboardItem* row =
        t->gameObject().IsDestroyed() ? nullptr : t->gameObject().GetComponent<ScoreboardItem>();
    if (!row || !row->represented) continue;
    // The row writes the name when it starts: the record's name is what it shows.
    rows.push_back({row->represented->playerName, text(row->killsText), text(row->deathsText), text(row->scoreText)});
  }
  return rows;
}

void UIManager::UpdateBoards() {
  GameManager* g = gm.Get();
  if (!g) return;
  if (g->isGameOver) {
    // The game-over scoreboard follows the final rankings, and stats that
    // arrive with them still reach it: frozen at the last frame of play, it
    // showed one kill less than the rankings counted ("Draw!" over 8 and 7).
    FillScoreboard(InRankingOrder(g->GetPlayerList(), g->playerRankings));
    return;
  }
  const std::vector<PlayerInstancePtr> ranked = g->SortPlayersByScore();
  FillScoreboard(ranked);
  for (std::size_t i = 0; i < leaderboardItems.size(); ++i) {
    platform::Text* name = leaderboardItems[i].playerName.Get();
    // A place nobody holds shows nothing (not a "--- 0" row).
    for (platform::Text* t : {name, leaderboardItems[i].score.Get()})
      if (t) t->gameObject().SetActive(i < ranked.size());
    if (i < ranked.size()) {
      const PlayerInstance& p = *ranked[i];
      if (name) {
        name->text = p.playerName;
        // By the record, not the name: a namesake's shown name differs from the nickname.
        name->color = p.isMine ? Color{0, 1, 1, 1} : Color::White();
      }
      if (platform::Text* score = leaderboardItems[i].score.Get()) score->text = std::to_string(p.kills + p.otherScore);
    } else if (name) {
      name->color = Color{0.1f, 0.1f, 0.1f, 1};
    }
  }
}

void UIManager::SomeoneKilledSomeone(PlayerInstance* dying, PlayerInstance* killer) {
  // With either record missing there is no feed line or sound, but the boards are still refreshed.
  if (dying && killer) {
    const FeedLine line = KillFeedLine(*dying, *killer, [this](const std::string& key) { return L(key); });
    DisplayMessage(line.text, line.type);
    const float volume = DataCarrier::Of(context()).SfxVolume;
    if (line.type == MessageType::Death) {
      if (platform::AudioSource* aus = mainAus.Get(); aus && dieSFX) aus->PlayOneShot(dieSFX, volume);
    } else if (line.type == MessageType::Kill) {
      GameManager* g = gm.Get();
      const PlayerController* ours = OurCharacter();
      const int count = ours ? ours->curMultikill : 0;
      const int length = g ? static_cast<int>(g->multiKillMessages.size()) : 0;
      if (platform::AudioSource* aus = killAus.Get()) {
        // The pitch belongs to the source and not to the clip, so it is set before playing.
        // Without a local character the count is 0 and the pitch stays at 1.
        aus->pitch = KillPitch(count, length, multikillSfxPitchFactor);
        if (killSFX) aus->PlayOneShot(killSFX, volume);
      }
    }
  }
  UpdateBoards();
}

void UIManager::ShowMessage(const std::string& text, Morvet::MessageType type) {
  // Two enums share this name: the game's type is mapped onto the HUD's own, and everything except
  // PlayerLeft becomes a normal line.
  DisplayMessage(text, type == Morvet::MessageType::PlayerLeft ? MessageType::LeftTheGame : MessageType::Normal);
}

Color UIManager::ColorOf(MessageType type) const {
  switch (type) {
    case MessageType::Death: return deathColor;
    case MessageType::Kill: return killColor;
    case MessageType::LeftTheGame: return playerLeftTheGameColor;
    case MessageType::Normal: return normalColor;
  }
  return Color::White();
}

void UIManager::DisplayMessage(const std::string& message, MessageType typeOfMessage) {
  GameObject* panel = messagePanel.Get();
  if (!panel || messageTextPrefab.empty()) return;
  GameObject* line = world().Instantiate(messageTextPrefab, {}, 0, &panel->transform());
  platform::Text* text = line ? line->GetComponentInChildren<platform::Text>(true) : nullptr;
  if (!text) return;
  text->color = ColorOf(typeOfMessage);
  text->text = message;
  // An empty name means the language asks for no special font, and the prefab's font stays.
  if (std::string font = LanguageFont(); !font.empty()) text->font = font;
}

// ---- character hooks and buttons --------------------------------------------

void UIManager::Hurt() {
  if (platform::Image* overlay = hurtOverlay.Get()) overlay->color = Color::White();
  if (viewSettings.doCamShakesOnDamage)
    if (CameraController* cam = gameCam.Get()) cam->DoShake(viewSettings.camShakeAmount, viewSettings.camShakeDuration);
}

void UIManager::Multikill(int count) {
  GameManager* g = gm.Get();
  const KillData* entry = g ? MultikillEntry(g->multiKillMessages, count) : nullptr;
  if (!entry || !entry->notify) return;
  if (GameObject* popup = multikillPopup.Get()) {
    popup->SetActive(false);
    popup->SetActive(true);
  }
  if (platform::Text* text = multikillText.Get()) {
    text->text = MultikillText(L(entry->message), entry->bonusScore);
    if (std::string font = LanguageFont(); !font.empty()) text->font = font;
  }
}

void UIManager::ControlsChanged(bool touch) {
  if (platform::Text* t = controlsModeText.Get()) {
    if (auto* label = t->gameObject().GetComponent<Localization::Localize>()) {
      label->localizationKey = ControlsModeKey(touch);
      label->UpdateLocale();
    }
  }
  SetShown(mobileControlsPanel, touch);
  KeepSidesForThumbs(touch);
}

void UIManager::KeepSidesForThumbs(bool touch) {
  const platform::LayoutDirection d =
      touch ? platform::LayoutDirection::LeftToRight : platform::LayoutDirection::Inherit;
  for (GameObject* o : {mainPanel.Get(), messagePanel.Get()})
    if (auto* rt = o ? o->GetComponent<platform::RectTransform>() : nullptr) rt->direction = d;
}

void UIManager::CoinsEarned(const KillReward& reward) {
  coinsAwarded_ = reward.coins;
  if (platform::Text* earned = earnedText.Get()) {
    earned->text = L("game_over_reward") + " " + std::to_string(reward.coins) + " " + L("game_over_coins");
    if (std::string font = LanguageFont(); !font.empty()) earned->font = font;
  }
}

void UIManager::SpawnFloatingBar(PlayerController& forPlayer) {
  GameObject* panel = floatingUIPanel.Get();
  if (!panel || floatingHPBarPrefab.empty()) return;
  GameObject* object = world().Instantiate(floatingHPBarPrefab, {}, 0, &panel->transform());
  if (FloatingBar* bar = object ? object->GetComponent<FloatingBar>() : nullptr) {
    // The bar's Start and Update read the owner, and a bar without one destroys itself on its
    // first Update.
    bar->owner = &forPlayer;
    bar->gm = gm;
  }
}

bool UIManager::isMenuShown() const { return Shown(menuPanel); }

void UIManager::ShowMenu(bool show) {
  SetShown(menuPanel, show);
  if (GameManager* g = gm.Get()) g->menuShown = Shown(menuPanel);
}

void UIManager::muteSounds() {
  const auto sources = world().FindObjectsOfType<platform::AudioSource>(true);
  if (sources.empty()) return;
  // The first source decides for all of them, so sources in mixed states end up alike after one
  // press.
  const bool unmute = sources.front()->mute;
  // Remembered so that characters starting later get the same state through ApplySoundSetting.
  soundsMuted_ = !unmute;
  for (platform::AudioSource* s : sources) s->mute = soundsMuted_;
  // Icon 0 stands for sound on and icon 1 for muted.
  const std::size_t icon = unmute ? 0 : 1;
  if (platform::Image* image = soundsImage.Get(); image && icon < soundsIcons.size()) image->sprite = soundsIcons[icon];
}

void UIManager::MeleeAttack() {
  if (PlayerController* ours = OurCharacter()) ours->OwnerMeleeAttack();
}

void UIManager::ThrowGrenade() {
  if (PlayerController* ours = OurCharacter()) ours->OwnerThrowGrenade();
}

// ---- helpers ----------------------------------------------------------------

void UIManager::PlayOn(platform::AudioSource* source, const platform::AudioClipPtr& clip) {
  // The volume is read on each play, so a changed setting applies to the next sound.
  if (source && clip) source->PlayOneShot(clip, DataCarrier::Of(context()).SfxVolume);
}

const char* ControlsModeKey(bool touch) { return touch ? "hud_controls_touch" : "hud_controls_keyboard"; }

std::string UIManager::L(const std::string& key) const { return Localization::Locale::Of(context()).Lookup(key); }

std::string UIManager::LanguageFont() const { return Localization::CurrentFont(context()); }

// Null without a manager or while the local player has no character, so callers must test the
// result.
PlayerController* UIManager::OurCharacter() const {
  GameManager* g = gm.Get();
  PlayerController* ours = g ? g->ourPlayer.Get() : nullptr;
  return ours;
}

}  // namespace Morvet
