#include "scenes/MainMenuScene.h"

#include <functional>
#include <string>
#include <vector>

#include "content/ContentSprites.h"
#include "localization/LanguageFont.h"
#include "localization/Languages.h"
#include "localization/Localize.h"
#include "persistence/DataCarrier.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/settings/SettingsTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/CustomiseScreen.h"
#include "scenes/DailyRewardScreen.h"
#include "scenes/LobbyScreens.h"
#include "scenes/MenuBuilder.h"
#include "scenes/MenuExits.h"
#include "scenes/MenuShapes.h"
#include "scenes/ShopScreen.h"
#include "sim/online/Connector.h"
#include "sim/online/OnlineSettings.h"
#include "view/menu/AudioController.h"
#include "view/menu/SampleMainMenu.h"
#include "view/menu/ToggleImageButtonSing.h"

namespace Morvet {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

namespace {

// The canvas is designed for this size; positions and sizes below are in its units, not in screen
// pixels.
constexpr Vec2 kReference{1280, 720};
constexpr Color kBackdrop{0.09f, 0.12f, 0.2f, 1};
constexpr int kNameCharacters = 16;  // fits the room service's nickname limit in any script

// Shows or hides a layer that stays active (its widgets start with the scene).
void ShowSheet(const platform::Ref<GameObject>& sheet, bool on) {
  // Does nothing when the layer is gone or has no CanvasGroup. Fading alone would not be enough:
  // an invisible sheet that still blocked raycasts would catch presses meant for the menu beneath.
  GameObject* o = sheet.Get();
  if (!o) return;
  if (auto* g = o->GetComponent<platform::CanvasGroup>()) {
    g->alpha = on ? 1.0f : 0.0f;
    g->interactable = on;
    g->blocksRaycasts = on;
  }
}

// A choice button goes on when pressed; pressing the one that is on keeps it on.
void PressChoice(const platform::Ref<ToggleImageButtonSing>& b) {
  // The null test comes first, so a button that is gone is never asked for its state.
  if (ToggleImageButtonSing* t = b.Get(); t && !t->Active()) t->Click();
}

}  // namespace

namespace {

const platform::SettingsTable<SampleMainMenu>& MenuSettings() {
  static const platform::SettingsTable<SampleMainMenu> table{
      "frontend",
      {
          {"frontend.privacyPolicyUrl", &SampleMainMenu::privacyPolicyUrl,
           "address of the privacy-policy page the menu opens in the browser (http or https)"},
          {"frontend.rotspeed", &SampleMainMenu::rotspeed, -3600, 3600,
           "turning speed of the menu's decoration (degrees x10 per step)"},
      }};
  return table;
}

const platform::SettingsTable<AudioController>& MenuAudioSettings() {
  static const platform::SettingsTable<AudioController> table{
      "frontend",
      {
          {"frontend.musicVolume", &AudioController::musicVolume, 0, 1,
           "menu music volume when random music starts or audio is re-enabled"},
          {"frontend.sfxVolume", &AudioController::sfxVolume, 0, 1, "volume of the menu's one-shot sounds"},
      }};
  return table;
}

}  // namespace

// Runs when the scene is registered and again at each build, so everything called here must bear
// being declared more than once.
void DeclareFrontendSettings() {
  MenuSettings().Declare();
  MenuAudioSettings().Declare();
  DeclareMenuScreenSettings();
  DeclareLobbySettings();
}

void BuildMainMenu(platform::World& w) {
  platform::Context& ctx = w.context();
  DeclareFrontendSettings();
  const auto& settings = ctx.Get<platform::Settings>();
  const ContentSprites& sprites = ContentSprites::Of(ctx);
  platform::World::ConstructionScope scope(w);
  MenuBuilder ui(w, sprites);

  // The controller first, so it starts before the buttons it marks.
  GameObject* menuObject = w.CreateObject("MainMenu");
  auto* menu = menuObject->AddComponent<SampleMainMenu>();
  platform::Ref<SampleMainMenu> m(menu);
  menu->fontbase = DataCarrier::Of(ctx).fontbase;
  menu->tmpFontbase = DataCarrier::Of(ctx).tmpFontbase;
  MenuSettings().Apply(settings, *menu);

  // Audio: the music and the effects sources.
  GameObject* audioObject = w.CreateObject("Audio");
  auto* audio = audioObject->AddComponent<AudioController>();
  MenuAudioSettings().Apply(settings, *audio);
  audio->musicAus = w.CreateObject("Music", &audioObject->transform())->AddComponent<platform::AudioSource>();
  audio->sfxAus = w.CreateObject("Effects", &audioObject->transform())->AddComponent<platform::AudioSource>();
  LoadMenuClips(ctx, *audio);
  menu->audioController = audio;
  menu->Music = audio->musicAus;
  ui.audio = audio;
  ui.click = MenuClickClip(ctx);

  auto* connector = w.CreateObject("Connector")->AddComponent<Connector>();
  ApplyOnlineSettings(ctx, *connector);
  platform::Ref<Connector> con(connector);

  GameObject* canvas = platform::CreateCanvas(w, "MenuCanvas", kReference);
  canvas->AddComponent<platform::Image>()->color = kBackdrop;
  // A dimmed landscape behind the controls.
  for (const char* layer : {"backgrounds/forest/far", "backgrounds/forest/mid"}) {
    platform::Image* scenery = ui.Picture(ui.Fill(canvas, "Scenery"), layer, {0.55f, 0.6f, 0.75f, 1});
    scenery->type = platform::ImageType::Simple;
    scenery->coverAspect = true;  // round stays round on a tall screen
    scenery->raycastTarget = false;
  }

  // ---- decoration and title ----
  GameObject* ground = ui.Node(canvas, "ForceGround", {0, 170}, {360, 360});
  ui.Picture(ground, "ui/star", {1, 1, 1, 0.12f})->raycastTarget = false;
  menu->forceGround = ground->GetComponent<platform::RectTransform>();
  ui.Picture(ui.Node(canvas, "Emblem", {0, 230}, {384, 216}), "ui/emblem")->raycastTarget = false;

  // ---- coins (top left) and the settings button (top right) ----
  GameObject* wallet = ui.Node(canvas, "Wallet", {130, -44}, {220, 56}, {0, 1});
  ui.Picture(wallet, "ui/panel_dark");
  ui.Picture(ui.Node(wallet, "CoinIcon", {-76, 0}, {40, 40}), "ui/coin");
  menu->coins = ui.Label(wallet, "Coins", "", {24, 0}, {140, 48}, 28, kCentre, platform::TextAlignment::MiddleLeft);

  // ---- name, find match, custom game, characters ----
  ui.Label(canvas, "NameCaption", "menu_player_name", {0, 86}, {360, 32}, 22);
  GameObject* nameBox = ui.Node(canvas, "PlayerName", {0, 46}, {360, 52});
  ui.Picture(nameBox, "ui/panel_dark");
  auto* input = nameBox->AddComponent<platform::InputField>();
  input->characterLimit = kNameCharacters;
  input->textComponent = ui.Label(ui.Fill(nameBox, "Text"), "", 26);
  platform::Text* hint = ui.Label(ui.Fill(nameBox, "Placeholder"), "menu_player_name", 24);
  hint->color = {0.6f, 0.64f, 0.72f, 1};
  input->placeholder = hint;
  input->onEndEdit.Add([m](const std::string&) {
    if (SampleMainMenu* s = m.Get()) s->SetPlayerName();
  });
  menu->playerNameInput = input;

  menu->findMatchBTN = ui.Button(canvas, "FindMatch", "green", "menu_find_match", {0, -40}, {340, 84}, [m] {
    if (SampleMainMenu* s = m.Get()) s->FindMatch();
  });
  // Opens the lobby browser (bound with the lobby screens below).
  menu->customMatchBTN = ui.Button(canvas, "CustomMatch", "blue", "menu_custom_game", {0, -136}, {340, 64}, nullptr);

  // ---- connection status (bottom) ----
  menu->connectionStatusText = ui.Label(canvas, "ConnectionStatus", "", {0, 28}, {900, 36}, 22, {0.5f, 0});

  // ---- character list, weapon shop, customisation and daily reward ----
  BuildCharacterAndShopScreens(ui, canvas, *menu, connector);
  BuildDailyRewardScreen(ui, canvas);
  BuildCustomiseScreen(ui, canvas);

  // ---- how to play ----
  GameObject* tutorialPanel = nullptr;
  GameObject* tutorial = ui.Overlay(canvas, "Tutorial", {820, 460}, &tutorialPanel);
  ui.Label(tutorialPanel, "Header", "menu_how_to_play", {0, 180}, {700, 50}, 32);
  menu->DeskTutorial =
      &ui.Label(tutorialPanel, "DeskTutorial", "menu_tutorial_desktop", {0, 55}, {760, 170}, 22)->gameObject();
  menu->PadTutorial =
      &ui.Label(tutorialPanel, "PadTutorial", "menu_tutorial_gamepad", {0, -75}, {760, 80}, 20)->gameObject();
  menu->MobTutorial =
      &ui.Label(tutorialPanel, "MobTutorial", "menu_tutorial_mobile_1", {0, 80}, {740, 90}, 24)->gameObject();
  menu->MobTutotialTwo =
      &ui.Label(tutorialPanel, "MobTutotialTwo", "menu_tutorial_mobile_2", {0, -30}, {740, 120}, 24)->gameObject();
  ui.Button(tutorialPanel, "Close", "red", "menu_close", {0, -180}, {200, 54},
            [t = platform::Ref<GameObject>(tutorial)] {
              if (GameObject* o = t.Get()) o->SetActive(false);
            });
  ui.Button(canvas, "HowToPlay", "grey", "menu_how_to_play", {-140, 44}, {240, 56},
            [t = platform::Ref<GameObject>(tutorial)] {
              if (GameObject* o = t.Get()) o->SetActive(true);
            },
            {1, 0});

  // ---- settings ----
  GameObject* settingsPanel = nullptr;
  // The settings stay active while hidden, so the choice buttons start with
  // the menu and show the carried language and region from the first frame.
  GameObject* settingsLayer = ui.Overlay(canvas, "Settings", {1040, 640}, &settingsPanel);
  settingsLayer->AddComponent<platform::CanvasGroup>();
  settingsLayer->SetActive(true);
  platform::Ref<GameObject> settingsRef(settingsLayer);
  ShowSheet(settingsRef, false);
  ui.IconButton(canvas, "OpenSettings", "ui/settings", {-50, -44}, {60, 60},
                [settingsRef] { ShowSheet(settingsRef, true); }, {1, 1});
  ui.Label(settingsPanel, "Header", "menu_settings", {0, 270}, {600, 50}, 34);

  // Music: on/off pictures and the two volumes.
  ui.Label(settingsPanel, "MusicCaption", "menu_music", {-330, 210}, {300, 40}, 24, kCentre,
           platform::TextAlignment::MiddleLeft);
  GameObject* musicSwitch = ui.Node(settingsPanel, "MusicOnOff", {-110, 210}, {56, 56});
  auto* musicButton = musicSwitch->AddComponent<platform::Button>();
  GameObject* musicOn = ui.Fill(musicSwitch, "On");
  ui.Picture(musicOn, "ui/music_on");
  GameObject* musicOff = ui.Fill(musicSwitch, "Off");
  ui.Picture(musicOff, "ui/music_off");
  musicOff->SetActive(false);
  menu->MusicOnOff = {musicOn, musicOff};
  musicSwitch->AddComponent<platform::Image>()->color = Color::Clear();
  ui.Bind(*musicButton, [m] {
    if (SampleMainMenu* s = m.Get()) s->MusicChange();
  });
  menu->musicS = ui.Slider(settingsPanel, "MusicVolume", {220, 210}, {440, 22});
  menu->musicS->onValueChanged.Add([a = platform::Ref<AudioController>(audio)](float v) {
    if (AudioController* c = a.Get()) c->SetMusicVolume(v);
  });
  ui.Label(settingsPanel, "SfxCaption", "menu_sound_effects", {-330, 150}, {300, 40}, 24, kCentre,
           platform::TextAlignment::MiddleLeft);
  menu->sfxS = ui.Slider(settingsPanel, "SfxVolume", {220, 150}, {440, 22});
  menu->sfxS->onValueChanged.Add([a = platform::Ref<AudioController>(audio)](float v) {
    if (AudioController* c = a.Get()) c->SetAuxVolume(v);
  });

  // Languages: eleven choices in two rows, and the current language's name.
  ui.Label(settingsPanel, "LanguageCaption", "menu_language", {-330, 90}, {300, 40}, 24, kCentre,
           platform::TextAlignment::MiddleLeft);
  menu->langName = ui.Label(settingsPanel, "LanguageName", "", {-30, 90}, {260, 40}, 24, kCentre,
                            platform::TextAlignment::MiddleLeft);
  for (int i = 0; i < static_cast<int>(menu->m_langs.size()); ++i) {
    const int row = i / 6, col = i % 6;
    // Each language by its own name, in its own script's font.
    const int code = menu->m_langs[static_cast<std::size_t>(i)];
    const auto name = Localization::OwnLanguageName(code);
    auto* b = ui.Choice(settingsPanel, "Language" + std::to_string(i), "", name ? std::string(*name) : "?",
                        {-400 + col * 160.0f, 36 - row * 54.0f}, {150, 46}, nullptr);
    if (platform::Text* caption = b->text.Get()) {
      if (const FontFace* face = Localization::FontFor(menu->fontbase, code); face && face->found())
        caption->font = Localization::FontPath(*face);
      caption->rightToLeft = Localization::WritesRightToLeft(code);
    }
    platform::Ref<ToggleImageButtonSing> self(b);
    b->GetComponent<platform::Button>()->onClick.Add([m, self, i] {
      PressChoice(self);
      if (SampleMainMenu* s = m.Get()) s->LanguageChange(i);
    });
    menu->langBttn.emplace_back(b);
  }

  // Regions: the connector switches the service region; the menu keeps one button on.
  ui.Label(settingsPanel, "RegionCaption", "menu_region", {-330, -80}, {300, 40}, 24, kCentre,
           platform::TextAlignment::MiddleLeft);
  const std::string region = ctx.Get<ConnectionSettings>().fixedRegion;
  const std::vector<std::string>& regionCodes = MenuRegionCodes();
  for (int i = 0; i < static_cast<int>(regionCodes.size()); ++i) {
    const std::string& code = regionCodes[static_cast<std::size_t>(i)];
    auto* b = ui.Choice(settingsPanel, "Region" + std::to_string(i), "menu_region_" + code, code,
                        {-320 + i * 160.0f, -130}, {150, 46}, nullptr);
    b->isClicked = code == region;
    platform::Ref<ToggleImageButtonSing> self(b);
    b->GetComponent<platform::Button>()->onClick.Add([m, con, self, i, code] {
      PressChoice(self);
      if (SampleMainMenu* s = m.Get()) {
        s->ServerChange(i);
        s->KeepRegion(code);
      }
      if (Connector* c = con.Get()) {
        c->ServerChange(code);
        c->CustomServer();
      }
    });
    menu->serverBttn.emplace_back(b);
  }

  // Frame rate and the privacy policy.
  GameObject* fps = ui.Node(settingsPanel, "FrameRate", {-440, -210}, {44, 44});
  ui.Picture(fps, "ui/slot");
  auto* fpsToggle = fps->AddComponent<platform::Toggle>();
  GameObject* check = ui.Fill(fps, "Check");
  fpsToggle->graphic = ui.Picture(check, "ui/check");
  fpsToggle->onValueChanged.Add([m](bool) {
    if (SampleMainMenu* s = m.Get()) s->ToggleTargetFps();
  });
  menu->frameRateSetting = fpsToggle;
  ui.Label(settingsPanel, "FrameRateCaption", "menu_frame_rate", {-300, -210}, {200, 40}, 24, kCentre,
           platform::TextAlignment::MiddleLeft);
  ui.Button(settingsPanel, "PrivacyPolicy", "grey", "menu_privacy_policy", {150, -210}, {300, 54}, [m] {
    if (SampleMainMenu* s = m.Get()) s->OpenURL();
  });
  ui.Button(settingsPanel, "Close", "red", "menu_close", {0, -280}, {200, 54},
            [settingsRef] { ShowSheet(settingsRef, false); });

  // ---- finding a match ----
  GameObject* findingPanel = nullptr;
  GameObject* finding = ui.Overlay(canvas, "FindingMatch", {560, 320}, &findingPanel);
  ui.Label(findingPanel, "Header", "menu_finding_match", {0, 100}, {500, 50}, 32);
  ui.Picture(ui.Node(findingPanel, "People", {-70, 20}, {56, 56}), "ui/people");
  menu->matchmakingPlayerCountText =
      ui.Label(findingPanel, "PlayerCount", "", {30, 20}, {160, 56}, 36, kCentre, platform::TextAlignment::MiddleLeft);
  platform::Ref<GameObject> findingRef(finding);
  platform::Button* cancel = ui.Button(findingPanel, "Cancel", "red", "menu_cancel", {0, -100}, {220, 60},
                                       [con, findingRef, a = platform::Ref<AudioController>(audio)] {
                                         if (Connector* c = con.Get()) c->CancelMatchmaking();
                                         if (GameObject* o = findingRef.Get()) o->SetActive(false);
                                         if (AudioController* controller = a.Get()) controller->PlayBackgroundMusic();
                                       });
  menu->findMatchCancelButtonObj = &cancel->gameObject();
  menu->findingMatchPanel = finding;

  // ---- custom games: the lobby browser and the room screen ----
  BuildLobbyScreens(ui, canvas, *menu, *connector);

  // ---- joining or leaving a game server ----
  GameObject* loadingPanel = nullptr;
  GameObject* loading = ui.Overlay(canvas, "Loading", {420, 200}, &loadingPanel);
  ui.Label(loadingPanel, "Header", "loading_header", {0, 40}, {380, 50}, 30);
  ui.Picture(ui.Node(loadingPanel, "Spinner", {0, -40}, {64, 64}), "ui/spinner");
  menu->loadingPanel = loading;

  // ---- the one-shot message popup (on top of everything) ----
  GameObject* popupPanel = nullptr;
  GameObject* popup = ui.Overlay(canvas, "MessagePopup", {620, 280}, &popupPanel);
  menu->messagePopupText = ui.Label(popupPanel, "Message", "", {0, 30}, {560, 150}, 26);
  ui.Button(popupPanel, "Ok", "green", "menu_ok", {0, -90}, {200, 56}, [p = platform::Ref<GameObject>(popup)] {
    if (GameObject* o = p.Get()) o->SetActive(false);
  });
  menu->messagePopupObj = popup;
  BuildMenuExits(ui, canvas, *menu, settingsLayer);
  ui.RaiseOverlays();
  LayOutForEveryShape(ui, canvas);
}

// Declares the settings now, so they are known before the menu is first built; the build itself
// waits until the scene is asked for by name.
void RegisterMainMenuScene(platform::Context& ctx, const std::string& name) {
  DeclareFrontendSettings();
  ctx.scenes().Register(name, [](platform::World& w) { BuildMainMenu(w); });
}

}  // namespace Morvet
