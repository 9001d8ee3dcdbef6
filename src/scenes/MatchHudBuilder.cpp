#include "scenes/MatchHudBuilder.h"

#include <string>
#include <tuple>

#include "content/ContentSounds.h"
#include "content/HudSprites.h"
#include "localization/Localize.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "sim/match/GameManager.h"
#include "sim/online/MatchReconnect.h"
#include "view/camera/CameraController.h"
#include "view/device/Platform.h"
#include "view/effects/EmotePopup.h"
#include "view/hud/ControlsManager.h"
#include "view/hud/EmoteMenu.h"
#include "view/hud/FloatingBar.h"
#include "view/hud/Joystick.h"
#include "view/hud/ReconnectPanel.h"
#include "view/hud/ScoreboardItem.h"
#include "view/hud/UIManager.h"
#include "view/menu/MenuOrientation.h"

namespace Morvet {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

namespace {

// ---- small widget helpers ----

GameObject* Panel(platform::World& w, const std::string& name, platform::Transform* parent, Vec2 anchorMin,
                  Vec2 anchorMax, Vec2 position = {}, Vec2 size = {0, 0}) {
  // The pivot is the midpoint of the two anchors, so a widget pinned to a corner also has its own
  // pivot in that corner. Anchors {1, 1} and {1, 1} give pivot {1, 1}; with position {-20, -20}
  // the leaderboard's top right corner stands 20 units in from the screen's. A caller that wants
  // another pivot sets it after this returns.
  GameObject* o = platform::CreateUIObject(w, name, parent);
  auto* r = o->GetComponent<platform::RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = {(anchorMin.x + anchorMax.x) / 2, (anchorMin.y + anchorMax.y) / 2};
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return o;
}

// Takes its size from the parent, which suits whole-screen layers, bar fills and button captions
// that must follow their button.
GameObject* Full(platform::World& w, const std::string& name, platform::Transform* parent) {
  GameObject* o = platform::CreateUIObject(w, name, parent);
  o->GetComponent<platform::RectTransform>()->Stretch();
  return o;
}

// An empty sprite name skips the lookup and leaves the picture unset, for images that are given
// one later, such as the weapon icon. Pictures do not catch the pointer unless asked, so
// decoration laid over a control does not take its presses.
platform::Image* Picture(GameObject* o, const std::string& sprite, Color color = Color::White(), bool catches = false) {
  auto* image = o->AddComponent<platform::Image>();
  if (!sprite.empty()) image->sprite = UiSprite(ContentSprites::Of(o->context()), sprite);
  image->color = color;
  image->raycastTarget = catches;
  return image;
}

// Text does not catch the pointer: captions are stretched over their buttons and would otherwise
// take the press themselves.
platform::Text* Label(GameObject* o, const std::string& text, int size = 24, Color color = Color::White()) {
  auto* t = o->AddComponent<platform::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->raycastTarget = false;
  return t;
}

// The key doubles as the first text, so the label has content before the Localize component
// replaces it.
platform::Text* LocalizedLabel(GameObject* o, const std::string& key, int size = 24) {
  platform::Text* t = Label(o, key, size);
  o->AddComponent<Localization::Localize>()->localizationKey = key;
  return t;
}

// One anchor serves as both minimum and maximum, so the button keeps its fixed size and position
// counts from that point. The picture sits on the same object as the Button and catches the
// pointer, which is what makes the area pressable.
platform::Button* ButtonAt(platform::World& w, const std::string& name, platform::Transform* parent, Vec2 anchor,
                           Vec2 position, Vec2 size, const std::string& sprite) {
  GameObject* o = Panel(w, name, parent, anchor, anchor, position, size);
  Picture(o, sprite, Color::White(), true);
  return o->AddComponent<platform::Button>();
}

// The base catches the pointer and carries the Joystick, while the knob on top lets touches
// through to it. The knob is a centred child, so its offset from the middle of the base is simply
// its own anchored position.
Joystick* Stick(platform::World& w, const std::string& name, platform::Transform* parent, Vec2 anchor, Vec2 position,
                bool snapsBack) {
  GameObject* area = Panel(w, name, parent, anchor, anchor, position, {220, 220});
  Picture(area, "ui/joystick_base", Color{1, 1, 1, 0.6f}, true);
  auto* stick = area->AddComponent<Joystick>();
  stick->restriction = 80;
  stick->snapsBack = snapsBack;
  GameObject* knob = Panel(w, "Knob", &area->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {90, 90});
  Picture(knob, "ui/joystick_knob");
  stick->stick = knob->GetComponent<platform::RectTransform>();
  return stick;
}

}  // namespace

// The HasBlueprint tests make repeated calls harmless, which matters because BuildMatchHud calls
// this for each scene it builds. The factories create their objects without a parent; whoever
// instantiates one has to put it under a panel.
void RegisterHudBlueprints(platform::World& world) {
  if (!world.HasBlueprint(kCountdownTextBlueprint))
    world.RegisterBlueprint(kCountdownTextBlueprint, [](platform::World& w) {
      GameObject* o = Panel(w, "Countdown", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {600, 160});
      Label(o, "", 120, Color{1, 0.9f, 0.3f, 1})->outline = Color{0, 0, 0, 0.8f};
      // The delayed Destroy is issued inside the factory, so each copy carries its own timer and
      // its creator need not remove it. The message lines below work the same way.
      w.Destroy(o, 0.9f);  // each number shows for a little under a second
      return o;
    });
  if (!world.HasBlueprint(kMessageTextBlueprint))
    world.RegisterBlueprint(kMessageTextBlueprint, [](platform::World& w) {
      GameObject* o = Panel(w, "Message", nullptr, {0, 1}, {0, 1}, {}, {500, 30});
      platform::Text* line = Label(o, "", 20);
      line->alignment = platform::TextAlignment::MiddleLeft;
      line->outline = Color{0, 0, 0, 0.8f};  // readable over the sun and the clouds
      w.Destroy(o, 5.0f);                    // a line stays five seconds
      return o;
    });
  if (!world.HasBlueprint(kScoreboardRowBlueprint))
    world.RegisterBlueprint(kScoreboardRowBlueprint, [](platform::World& w) {
      // The columns are measured from the row's left edge and end exactly at its width: Score
      // starts at 480 and is 80 wide, 560 in total. The scoreboard header in BuildMatchHud repeats
      // these offsets and widths, so change both together.
      GameObject* o = Panel(w, "Row", nullptr, {0, 1}, {0, 1}, {}, {560, 36});
      auto* row = o->AddComponent<ScoreboardItem>();
      row->bgPanel = Picture(o, "ui/killfeed_row", Color{1, 1, 1, 0.5f});
      auto cell = [&](const char* name, float x, float width) {
        GameObject* c = Panel(w, name, &o->transform(), {0, 0.5f}, {0, 0.5f}, {x, 0}, {width, 32});
        c->GetComponent<platform::RectTransform>()->pivot = {0, 0.5f};
        return Label(c, "", 20);
      };
      row->nameText = cell("Name", 10, 280);
      row->nameText->alignment = platform::TextAlignment::MiddleLeft;
      row->killsText = cell("Kills", 300, 80);
      row->deathsText = cell("Deaths", 390, 80);
      row->scoreText = cell("Score", 480, 80);
      return o;
    });
  if (!world.HasBlueprint(kFloatingBarBlueprint))
    world.RegisterBlueprint(kFloatingBarBlueprint, [](platform::World& w) {
      // Pivot at the bottom centre: the bar stands centred on the point over
      // the character's head (a bottom-left pivot put it half a bar to the right).
      GameObject* o = Panel(w, "FloatingBar", nullptr, {0, 0}, {0, 0}, {}, {110, 40});
      // Panel has just derived {0, 0} from the anchors, so this override has to come after it.
      o->GetComponent<platform::RectTransform>()->pivot = {0.5f, 0};
      auto* bar = o->AddComponent<FloatingBar>();
      bar->yOffset = 1.45f;  // just above the 1.3-unit body
      bar->nameTextColorOwner = Color{1, 0.85f, 0.2f, 1};
      GameObject* name = Panel(w, "Name", &o->transform(), {0.5f, 1}, {0.5f, 1}, {0, 0}, {110, 20});
      bar->playerNameText = Label(name, "", 15);
      bar->playerNameText->outline = Color{0.05f, 0.05f, 0.1f, 0.9f};  // readable over sky, sun and bars alike
      // Returns the frame and the fill separately: the frame is the object to show or hide as a
      // whole, the fill is the image whose filled part changes. y is the bottom edge, since the
      // anchor {0.5, 0} gives a bottom pivot. Health covers 14 to 22 and shield 5 to 13, leaving
      // one unit between them.
      auto bar2 = [&](const char* objectName, float y, const char* fill) {
        GameObject* frame = Panel(w, objectName, &o->transform(), {0.5f, 0}, {0.5f, 0}, {0, y}, {80, 8});
        Picture(frame, "ui/bar_frame");
        GameObject* f = Full(w, "Fill", &frame->transform());
        platform::Image* image = Picture(f, fill);
        image->type = platform::ImageType::Filled;
        return std::pair{frame, image};
      };
      auto [hp, hpFill] = bar2("Health", 14, "ui/bar_fill_health");
      auto [shield, shieldFill] = bar2("Shield", 5, "ui/bar_fill_shield");
      bar->hpBarObj = hp;
      bar->hpFill = hpFill;
      bar->shieldBarObj = shield;
      bar->shieldFill = shieldFill;
      // Covers -2 to 2, just below the shield bar that starts at 5. It starts hidden, so code that
      // uses the indicator has to activate its object first.
      GameObject* gauge = Panel(w, "RateOfFire", &o->transform(), {0.5f, 0}, {0.5f, 0}, {0, -2}, {80, 4});
      Picture(gauge, "ui/bar_fill_yellow");
      bar->rateOfFireIndicator = gauge->AddComponent<platform::Slider>();
      gauge->SetActive(false);
      return o;
    });
  // BuildMatchHud instantiates this blueprint for the touch emote menu, so it has to be registered
  // along with the others.
  RegisterEmotePopupBlueprint(world);
}

UIManager* BuildMatchHud(platform::World& world, GameManager& gm) {
  platform::Context& ctx = world.context();
  RegisterHudBlueprints(world);
  gm.touchDevice = Platform::IsMobileBrowser(ctx);
  const platform::Ref<GameManager> manager = &gm;

  // Camera rig: the rig follows, the camera under it shakes.
  GameObject* rig = world.CreateObject("CameraRig");
  rig->transform().localPosition = {0, 0, -10};
  GameObject* camObject = world.CreateObject("Main Camera", &rig->transform());
  camObject->tag = "MainCamera";
  auto* camera = camObject->AddComponent<platform::Camera>();
  auto* cam = rig->AddComponent<CameraController>();
  cam->theCamera = camera;
  cam->gm = &gm;
  camera->orthographicSize = cam->noPlayerZoom;

  GameObject* canvasObject = platform::CreateCanvas(world, "HUD");
  canvasObject->GetComponent<platform::Canvas>()->sortingOrder = 10;
  platform::Transform* canvas = &canvasObject->transform();

  GameObject* hudObject = world.CreateObject("UIManager");
  auto* controls = hudObject->AddComponent<ControlsManager>();
  controls->gm = &gm;
  auto* ui = hudObject->AddComponent<UIManager>();
  ui->gm = &gm;
  ui->controls = controls;
  ui->gameCam = cam;
  ui->viewSettings = ReadMatchViewSettings(ctx);
  ui->mainAus = hudObject->AddComponent<platform::AudioSource>();
  ui->killAus = hudObject->AddComponent<platform::AudioSource>();
  const ContentSounds& sounds = ContentSounds::Of(hudObject->context());
  ui->countDownSFX = sounds.Role("hud_countdown");
  ui->killSFX = sounds.Role("hud_kill");
  ui->dieSFX = sounds.Role("hud_die");
  ui->timeTickSFX = sounds.Role("hud_time_tick");
  ui->hitSFX = sounds.Role("hud_hit");
  ui->soundsIcons = {HudSprite(ContentSprites::Of(hudObject->context()), "ui/sound_on"),
                     HudSprite(ContentSprites::Of(hudObject->context()), "ui/sound_off")};
  ui->countdownTextPrefab = kCountdownTextBlueprint;
  ui->messageTextPrefab = kMessageTextBlueprint;
  ui->scoreboardItem = kScoreboardRowBlueprint;
  ui->floatingHPBarPrefab = kFloatingBarBlueprint;

  // Floating bars lie under every panel. They follow the characters in the
  // match world, which does not mirror with the language.
  GameObject* floating = Full(world, "FloatingUI", canvas);
  floating->GetComponent<platform::RectTransform>()->direction = platform::LayoutDirection::LeftToRight;
  ui->floatingUIPanel = floating;

  // The mark of a hit of ours, with the bars under the panels.
  GameObject* hit = Panel(world, "HitMark", &floating->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {48, 48});
  ui->hitMark = Picture(hit, "ui/hit_mark");
  hit->SetActive(false);

  GameObject* root = Full(world, "RootPanel", canvas);
  ui->rootPanel = root;
  platform::Transform* r = &root->transform();

  GameObject* overlay = Full(world, "HurtOverlay", r);
  // The red frame of the hurt flash (a blank picture flashed the whole screen white).
  ui->hurtOverlay = Picture(overlay, "effects/hurt_overlay", Color::Clear());

  GameObject* waiting = Panel(world, "WaitingForPlayers", r, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {700, 60});
  LocalizedLabel(waiting, "hud_waiting_for_players", 36);
  ui->waitingForPlayersPanel = waiting;

  // ---- play-time HUD ----
  GameObject* main = Full(world, "MainPanel", r);
  ui->mainPanel = main;
  platform::Transform* m = &main->transform();
  GameObject* timer = Panel(world, "Timer", m, {0.5f, 1}, {0.5f, 1}, {0, -40}, {200, 60});
  ui->gameTimerText = Label(timer, "0:00", 40);
  ui->gameTimerText->outline = Color{0, 0, 0, 0.8f};  // white over white clouds vanished

  GameObject* board = Panel(world, "Leaderboard", m, {1, 1}, {1, 1}, {-20, -20}, {280, 124});
  // A dark backing: white names vanished over clouds and the sun.
  Picture(board, "ui/panel_dark", Color{1, 1, 1, 0.65f})->type = platform::ImageType::Sliced;
  for (int i = 0; i < 3; ++i) {
    const float y = 40 - 36.0f * static_cast<float>(i);
    GameObject* name =
        Panel(world, "Name" + std::to_string(i), &board->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-40, y}, {200, 32});
    GameObject* score =
        Panel(world, "Score" + std::to_string(i), &board->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, y}, {60, 32});
    ui->leaderboardItems.push_back({Label(name, "---", 20), Label(score, "0", 20)});
    ui->leaderboardItems.back().playerName->outline = Color{0, 0, 0, 0.8f};
    ui->leaderboardItems.back().score->outline = Color{0, 0, 0, 0.8f};
  }

  GameObject* weaponPanel = Panel(world, "WeaponHud", m, {0, 0}, {0, 0}, {140, 60}, {240, 80});
  Picture(weaponPanel, "ui/panel_dark", Color{1, 1, 1, 0.7f});
  GameObject* icon = Panel(world, "Icon", &weaponPanel->transform(), {0, 0.5f}, {0, 0.5f}, {20, 0}, {100, 56});
  ui->weaponIconImage = Picture(icon, "");
  ui->weaponIconImage->preserveAspect = true;
  GameObject* ammo = Panel(world, "Ammo", &weaponPanel->transform(), {1, 0.5f}, {1, 0.5f}, {-15, 0}, {90, 40});
  ui->weaponAmmoText = Label(ammo, "0", 30);
  ui->weaponHudPanel = weaponPanel;
  GameObject* grenades = Panel(world, "Grenades", m, {0, 0}, {0, 0}, {400, 80}, {80, 40});
  Picture(Panel(world, "GrenadeIcon", &grenades->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {36, 36}), "ui/grenade");
  ui->grenadeCountText = Label(grenades, "0", 28);

  // Touch controls: two sticks and the action buttons. None overlaps
  // another, the pause button or the HUD's boxes (weapon, grenades,
  // leaderboard, timer) on a wide or a tall canvas: wide, the action buttons
  // stand in a column left of the aim stick; tall, jump and strike stand
  // between the sticks and the grenade and emote buttons above the aim stick.
  GameObject* touch = Full(world, "MobileControls", m);
  ui->mobileControlsPanel = touch;
  platform::Transform* t = &touch->transform();
  Joystick* moveStick = Stick(world, "MoveStick", t, {0, 0}, {60, 160}, true);
  Joystick* aimStick = Stick(world, "AimStick", t, {1, 0}, {-60, 100}, true);
  controls->moveStick = moveStick;
  controls->shotButton = aimStick;
  ui->moveStick = &moveStick->gameObject();
  platform::Button* jump = ButtonAt(world, "Jump", t, {1, 0}, {-300, 40}, {110, 110}, "ui/btn_jump");
  jump->onClick.Add([controls] { controls->Jump(); });
  platform::Button* melee = ButtonAt(world, "Melee", t, {1, 0}, {-305, 175}, {100, 100}, "ui/btn_melee");
  melee->onClick.Add([ui] { ui->MeleeAttack(); });
  platform::Button* grenade = ButtonAt(world, "Grenade", t, {1, 0}, {-305, 295}, {100, 100}, "ui/btn_grenade");
  grenade->onClick.Add([ui] { ui->ThrowGrenade(); });
  platform::Button* scoreButton =
      ButtonAt(world, "Scoreboard", t, {0, 1}, {60, -140}, {90, 60}, "ui/button_grey_normal");
  scoreButton->GetComponent<platform::Image>()->type = platform::ImageType::Sliced;
  Picture(Panel(world, "Icon", &scoreButton->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {40, 40}), "ui/trophy")
      ->preserveAspect = true;
  scoreButton->onClick.Add([controls] { controls->ShowScoreBoard(!controls->showScoreboard); });

  // The touch emote menu lists the pictures of a bubble template, in a row
  // that opens over the emote button.
  GameObject* emoteSource = world.Instantiate(kEmotePopupBlueprint);
  emoteSource->SetActive(false);
  auto* menu = touch->AddComponent<SampleEmoteMobileMenu>();
  GameObject* emoteList = Panel(world, "EmoteList", t, {1, 0}, {1, 0}, {-60, 430}, {360, 76});
  auto* listLayout = emoteList->AddComponent<platform::LayoutGroup>(platform::LayoutAxis::Horizontal);
  listLayout->spacing = 6;
  GameObject* templ = Panel(world, "EmoteItem", &emoteList->transform(), {0, 0.5f}, {0, 0.5f}, {}, {64, 64});
  auto* item = templ->AddComponent<SampleEmoteMobileItem>();
  item->spriteImage = Picture(templ, "", Color::White(), true);
  menu->list = emoteList;
  menu->emoteSource = emoteSource->GetComponent<EmotePopup>();
  menu->templateEmoteItem = item;
  menu->content = emoteList;
  emoteList->SetActive(false);
  platform::Button* emotes = ButtonAt(world, "Emotes", t, {1, 0}, {-100, 340}, {80, 80}, "ui/btn_emote");
  emotes->onClick.Add([menu] { menu->ToggleMenu(); });

  auto* shapes = hudObject->AddComponent<MenuOrientation>();
  shapes->canvas = canvasObject->GetComponent<platform::Canvas>();
  using Place = MenuOrientation::Place;
  const std::tuple<GameObject*, Place> upright[] = {
      {&moveStick->gameObject(), {{0, 0}, {30, 160}, {220, 220}, true}},
      {&aimStick->gameObject(), {{1, 0}, {-30, 160}, {220, 220}, true}},
      {&jump->gameObject(), {{0.5f, 0}, {0, 160}, {110, 110}, true}},
      {&melee->gameObject(), {{0.5f, 0}, {0, 285}, {100, 100}, true}},
      {&grenade->gameObject(), {{1, 0}, {-30, 400}, {100, 100}, true}},
      {&emotes->gameObject(), {{1, 0}, {-150, 410}, {80, 80}, true}},
      {emoteList, {{1, 0}, {-30, 510}, {360, 76}, true}},
      // Under the leaderboard, which a tall canvas's top row cannot also hold.
      {timer, {{0.5f, 1}, {0, -160}, {200, 60}, true}},
  };
  for (const auto& [o, place] : upright) shapes->Upright(o->GetComponent<platform::RectTransform>(), place);
  for (GameObject* o : {&moveStick->gameObject(), &aimStick->gameObject(), &jump->gameObject(), &melee->gameObject()})
    ui->touchCover.push_back(o->GetComponent<platform::RectTransform>());
  // The thumbs' controls keep their sides in a right-to-left language: moving
  // with the left thumb and aiming with the right is the genre's habit, not a
  // reading order. The scoreboard button mirrors with the pause button.
  for (GameObject* o : {&moveStick->gameObject(), &aimStick->gameObject(), &jump->gameObject(), &melee->gameObject(),
                        &grenade->gameObject(), &emotes->gameObject(), emoteList})
    o->GetComponent<platform::RectTransform>()->direction = platform::LayoutDirection::LeftToRight;

  platform::Button* pause = ButtonAt(world, "Menu", m, {0, 1}, {60, -50}, {70, 70}, "ui/button_grey_normal");
  pause->GetComponent<platform::Image>()->type = platform::ImageType::Sliced;
  Picture(Panel(world, "Icon", &pause->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {44, 44}), "ui/menu")
      ->preserveAspect = true;
  pause->onClick.Add([ui] { ui->ShowMenu(true); });

  // ---- messages, popups, death ----
  // The kill feed (five lines): beside the pause and scoreboard buttons,
  // under the timer, above the move stick.
  GameObject* messages = Panel(world, "Messages", r, {0, 1}, {0, 1}, {170, -100}, {500, 160});
  auto* messageLayout = messages->AddComponent<platform::LayoutGroup>(platform::LayoutAxis::Vertical);
  messageLayout->spacing = 2;
  ui->messagePanel = messages;
  // Upright the kill feed starts at the left edge, below the timer: from
  // x 300 it ran off a narrow screen.
  shapes->Upright(messages->GetComponent<platform::RectTransform>(), {{0, 1}, {20, -240}, {500, 160}, true});

  GameObject* multikill = Panel(world, "MultikillPopup", r, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {600, 80});
  ui->multikillText = Label(multikill, "", 44, Color{1, 0.6f, 0.1f, 1});
  multikill->SetActive(false);
  ui->multikillPopup = multikill;

  GameObject* dead = Panel(world, "DeadPanel", r, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 200});
  Picture(dead, "ui/panel_dark", Color{1, 1, 1, 0.8f});
  LocalizedLabel(Panel(world, "YouDied", &dead->transform(), {0.5f, 1}, {0.5f, 1}, {0, -50}, {460, 60}), "hud_you_died",
                 40);
  LocalizedLabel(Panel(world, "RespawnIn", &dead->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-40, -30}, {300, 40}),
                 "hud_respawn_in", 26);
  ui->respawnTimeText =
      Label(Panel(world, "Seconds", &dead->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {140, -30}, {80, 40}), "", 32);
  dead->SetActive(false);
  ui->deadPanel = dead;

  // ---- full scoreboard ----
  GameObject* scoreboard = Panel(world, "Scoreboard", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {620, 400});
  // Opaque: the death panel, the kill feed and the characters showed through it.
  Picture(scoreboard, "ui/panel_dark_solid")->type = platform::ImageType::Sliced;
  LocalizedLabel(Panel(world, "Title", &scoreboard->transform(), {0.5f, 1}, {0.5f, 1}, {0, -30}, {500, 40}),
                 "hud_scoreboard", 30)
      ->color = Color{1, 0.85f, 0.3f, 1};
  GameObject* header = Panel(world, "Header", &scoreboard->transform(), {0, 1}, {0, 1}, {30, -76}, {560, 30});
  header->GetComponent<platform::RectTransform>()->pivot = {0, 0.5f};
  for (auto [key, x, width, left] : {std::tuple{"menu_player_name", 10.0f, 280.0f, true},
                                     {"hud_kills", 300.0f, 80.0f, false},
                                     {"hud_deaths", 390.0f, 80.0f, false},
                                     {"hud_score", 480.0f, 80.0f, false}}) {
    GameObject* c = Panel(world, key, &header->transform(), {0, 0.5f}, {0, 0.5f}, {x, 0}, {width, 28});
    c->GetComponent<platform::RectTransform>()->pivot = {0, 0.5f};
    platform::Text* t = LocalizedLabel(c, key, 18);
    t->color = Color{0.75f, 0.8f, 0.9f, 1};
    if (left) t->alignment = platform::TextAlignment::MiddleLeft;
  }
  GameObject* rows = Panel(world, "Rows", &scoreboard->transform(), {0, 0}, {1, 1}, {0, -50}, {-60, -130});
  auto* rowLayout = rows->AddComponent<platform::LayoutGroup>(platform::LayoutAxis::Vertical);
  rowLayout->spacing = 4;
  ui->scoreboardContent = rows;
  ui->scoreboardObj = scoreboard;
  scoreboard->SetActive(false);

  // ---- in-match menu ----
  // The title over the top strip, the buttons below it (they touched).
  GameObject* menuPanel = Panel(world, "MenuPanel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {420, 380});
  Picture(menuPanel, "ui/panel", Color::White(), true)->type = platform::ImageType::Sliced;
  platform::Transform* mp = &menuPanel->transform();
  LocalizedLabel(Panel(world, "Title", mp, {0.5f, 1}, {0.5f, 1}, {0, -32}, {380, 44}), "hud_menu", 30)->color =
      Color{0.15f, 0.2f, 0.3f, 1};
  platform::Button* leave = ButtonAt(world, "Leave", mp, {0.5f, 0.5f}, {0, 70}, {300, 70}, "ui/button_red_normal");
  LocalizedLabel(Full(world, "Label", &leave->transform()), "hud_leave_match", 26);
  leave->onClick.Add([manager] {
    if (manager) manager->QuitMatch();
  });
  platform::Button* mode = ButtonAt(world, "Controls", mp, {0.5f, 0.5f}, {0, -20}, {300, 70}, "ui/button_blue_normal");
  ui->controlsModeText = LocalizedLabel(Full(world, "Label", &mode->transform()), ControlsModeKey(gm.touchDevice), 26);
  mode->onClick.Add([manager] {
    if (manager) manager->ChangeControlls();
  });
  platform::Button* sound = ButtonAt(world, "Sound", mp, {0.5f, 0.5f}, {-60, -115}, {80, 80}, "ui/sound_on");
  ui->soundsImage = sound->GetComponent<platform::Image>();
  sound->onClick.Add([ui] { ui->muteSounds(); });
  ButtonAt(world, "Close", mp, {0.5f, 0.5f}, {60, -115}, {80, 80}, "ui/close")->onClick.Add([ui] {
    ui->ShowMenu(false);
  });
  menuPanel->SetActive(false);
  ui->menuPanel = menuPanel;

  // ---- game over ----
  // The whole screen: the banner at the top, the scoreboard (shown with the
  // return button) in the middle, the reward and the button at the bottom.
  GameObject* over = Full(world, "GameOver", canvas);
  platform::Transform* o = &over->transform();
  GameObject* banner = Panel(world, "Banner", o, {0.5f, 1}, {0.5f, 1}, {0, -12}, {700, 140});
  Picture(banner, "ui/game_over_panel")->type = platform::ImageType::Sliced;
  platform::Transform* b = &banner->transform();
  LocalizedLabel(Panel(world, "Title", b, {0.5f, 1}, {0.5f, 1}, {0, -10}, {600, 32}), "hud_game_over", 28);
  ui->winningPlayerText = Label(Panel(world, "Winner", b, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 50}), "", 42);
  GameObject* sub = Panel(world, "WinnerLine", b, {0.5f, 0}, {0.5f, 0}, {0, 8}, {600, 28});
  LocalizedLabel(sub, "hud_winner", 22);
  ui->subTextObject = sub;
  ui->earnedText = Label(Panel(world, "Earned", o, {0.5f, 0}, {0.5f, 0}, {0, 98}, {600, 36}), "", 26);
  ui->earnedText->outline = Color{0, 0, 0, 0.8f};
  platform::Button* back = ButtonAt(world, "ReturnToMenu", o, {0.5f, 0}, {0, 20}, {340, 72}, "ui/button_green_normal");
  back->GetComponent<platform::Image>()->type = platform::ImageType::Sliced;
  LocalizedLabel(Full(world, "Label", &back->transform()), "hud_return_to_menu", 28);
  back->onClick.Add([manager] {
    if (manager) manager->QuitMatch();
  });
  ui->returnToMenuButton = back;
  over->SetActive(false);
  ui->gameOverPanel = over;

  // ---- lost connection ----
  // Over everything, catching every touch: the match waits behind it.
  GameObject* lost = Full(world, "Reconnect", canvas);
  Picture(lost, "", Color{0, 0, 0, 0.55f}, true);
  GameObject* box = Panel(world, "Box", &lost->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {520, 260});
  Picture(box, "ui/panel", Color::White(), true)->type = platform::ImageType::Sliced;
  platform::Transform* bx = &box->transform();
  LocalizedLabel(Panel(world, "Title", bx, {0.5f, 1}, {0.5f, 1}, {0, -36}, {480, 44}), "reconnect_title", 30)->color =
      Color{0.15f, 0.2f, 0.3f, 1};
  platform::Text* status = Label(Panel(world, "Status", bx, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {480, 40}), "", 22);
  status->color = Color{0.15f, 0.2f, 0.3f, 1};
  platform::Button* giveUp = ButtonAt(world, "GiveUp", bx, {0.5f, 0}, {0, 50}, {260, 64}, "ui/button_red_normal");
  giveUp->GetComponent<platform::Image>()->type = platform::ImageType::Sliced;
  LocalizedLabel(Full(world, "Label", &giveUp->transform()), "reconnect_give_up", 26);
  giveUp->onClick.Add([&ctx = world.context()] {
    if (MatchReconnect* reconnect = MatchReconnect::instance(ctx)) reconnect->GiveUp();
  });
  lost->SetActive(false);
  auto* lostView = canvasObject->AddComponent<ReconnectPanel>();
  lostView->panel = lost;
  lostView->status = status;
  return ui;
}

}  // namespace Morvet
