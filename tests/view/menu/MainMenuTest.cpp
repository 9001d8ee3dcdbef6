#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "MenuClient.h"
#include "localization/Locale.h"
#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Screen.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIEventSystem.h"
#include "scenes/MainMenuScene.h"
#include "sim/online/Connector.h"
#include "sim/online/OnlineSettings.h"
#include "support/NetHarness.h"
#include "view/device/DisplaySettings.h"
#include "view/menu/AudioController.h"
#include "view/menu/SampleMainMenu.h"
#include "view/menu/SystemBrowser.h"
#include "view/menu/ToggleImageButtonSing.h"

using Morvet::Connector;
using Morvet::DataCarrier;
using Morvet::SampleMainMenu;
namespace keys = Morvet::PreferenceKeys;

namespace {

// The frame length also decides how many steps a time limit buys: at a thirtieth of a second,
// RunFor(3, ...) allows about 90 steps. Changing it changes how finely each wait in the fixture is
// sampled.
test::HarnessOptions Fast() {
  test::HarnessOptions o;
  o.frameSeconds = 1.0 / 30;
  return o;
}

// Harness clients that each start in the real menu scene (rooms of three,
// no bots) with a recording browser launcher.
class MainMenuTest : public ::testing::Test {
 protected:
  using Peer = test::NetHarness::Peer;
  using Prepare = std::function<void(platform::Context&)>;

  // The callback replaces the browser launcher first and then runs the test's own preparation, so
  // a test can seed preferences or a message before the menu reads them. Prepare is captured by
  // value because the callback must not depend on the caller's temporary. The 3 is the room size
  // that later shows up as "1/3" in the player count.
  Peer& AddMenu(const std::string& name, const Prepare& prepare = {}) {
    return test::AddMenuClient(h, name, 3, [this, prepare](platform::Context& ctx) {
      ctx.Get<Morvet::SystemBrowser>().SetLauncher([this](const std::string& program, const std::string& arg) {
        // Records the program and its argument as separate strings and reports success, so no real
        // browser starts and a test can check exactly what would have been run.
        launched.emplace_back(program, arg);
        return true;
      });
      if (prepare) prepare(ctx);
    });
  }
  // A later opening: the first-opening flag is already cleared.
  static void NotFirst(platform::Context& ctx) { ctx.Get<platform::PrefStore>().SetInt(keys::FirstTimeOpening, 0); }

  // Looks the menu up afresh on each call and dereferences the result unchecked, so the menu scene
  // must be loaded. A reference kept from an earlier call belongs to that scene's object; ask
  // again after loading the scene anew.
  static SampleMainMenu& Menu(Peer& p) { return *p.context->world().FindObjectOfType<SampleMainMenu>(); }
  static std::string Status(Peer& p) { return Menu(p).connectionStatusText->text; }
  static std::string Count(Peer& p) { return Menu(p).matchmakingPlayerCountText->text; }
  // Presses a button of the menu by its object's name.
  static void Press(Peer& p, const std::string& name) {
    // Goes through the button's own click, so the wiring made by the scene is tested along with
    // the handler. The name must belong to an object that carries a Button, since neither lookup
    // is checked.
    p.context->world().Find(name)->GetComponent<platform::Button>()->Click();
  }
  static bool Shown(const SampleMainMenu::ObjectRef& o) { return o->activeSelf(); }
  static platform::PrefStore& Store(Peer& p) { return p.context->Get<platform::PrefStore>(); }
  // Converts simulated seconds to a whole number of steps, dropping any fraction, and passes on
  // whether the condition was met within them. Callers wrap it in ASSERT_TRUE because the lines
  // that follow rely on the state waited for.
  bool RunFor(double seconds, const std::function<bool()>& done) {
    return h.RunUntil(done, static_cast<int>(seconds / h.frameSeconds()));
  }

  test::NetHarness h{Fast()};
  std::vector<std::pair<std::string, std::string>> launched;
};

TEST_F(MainMenuTest, FirstOpeningStoresAFullSetAndAGeneratedNameThenLaterOpeningsLoad) {
  Peer& p = AddMenu("ann");
  SampleMainMenu& menu = Menu(p);
  auto& store = Store(p);
  // The fallback of 1 differs from the expected 0, so a key that was never written fails here
  // instead of passing by default.
  EXPECT_EQ(store.GetInt(keys::FirstTimeOpening, 1), 0);
  const std::string name = store.GetString(keys::Name);
  // The generated number is not fixed, so the pattern accepts one to four digits. The same string
  // must then appear in the input field and as the connection's nickname, which shows that all
  // three come from one generated name.
  EXPECT_TRUE(std::regex_match(name, std::regex("Player[0-9]{1,4}"))) << name;
  EXPECT_EQ(menu.playerNameInput->text(), name);
  EXPECT_EQ(p.context->Get<Morvet::ConnectionSettings>().nickname, name);
  // HasKey tells a written value from a missing one, which reading the value could not do if it
  // happened to equal the default.
  EXPECT_TRUE(store.HasKey(keys::ChosenHat));
  EXPECT_TRUE(store.HasKey(keys::Language));
  EXPECT_EQ(menu.langName->text, "English");
  EXPECT_TRUE(menu.langBttn[0]->Active());
  for (std::size_t i = 1; i < menu.langBttn.size(); ++i) EXPECT_FALSE(menu.langBttn[i]->Active());
  EXPECT_TRUE(menu.serverBttn[0]->Active()) << "the connection's region is on";
  // A desktop without a touch screen: how to play tells of keyboard, mouse and gamepad.
  EXPECT_TRUE(Shown(menu.DeskTutorial));
  EXPECT_TRUE(Shown(menu.PadTutorial));
  EXPECT_FALSE(Shown(menu.MobTutorial));
  EXPECT_FALSE(Shown(menu.MobTutotialTwo));

  // The next load of the menu takes the load path: an unsaved pupil change gives way to the stored one.
  DataCarrier::Of(*p.context).chosenPupil = 3;
  // The pupil value of 3 was set in memory and never saved, so the reload must bring back the
  // stored -1. A second run of the first-opening path would instead show up as a changed name,
  // unless the same one were drawn again.
  p.context->scenes().LoadScene(Morvet::kMainMenuScene);
  h.Step(2);
  EXPECT_EQ(DataCarrier::Of(*p.context).chosenPupil, -1);
  EXPECT_EQ(Store(p).GetString(keys::Name), name) << "the stored name is kept";
}

TEST_F(MainMenuTest, AStoredNameIsUsedUnchangedEvenWhenEmpty) {
  // Two edge cases: a name with a letter outside ASCII, which must come through unaltered, and an
  // empty name, which must not be replaced by a generated one.
  for (const std::string& stored : {std::string("Zoë"), std::string()}) {
    // The list of launches doubles as a counter here: it is empty on the first pass, giving "p0",
    // and holds one entry on the second, giving "p1".
    Peer& p = AddMenu("p" + std::to_string(launched.size()), [&](platform::Context& ctx) {
      NotFirst(ctx);
      ctx.Get<platform::PrefStore>().SetString(keys::Name, stored);
    });
    EXPECT_EQ(Menu(p).playerNameInput->text(), stored);
    EXPECT_EQ(p.context->Get<Morvet::ConnectionSettings>().nickname, stored);
    launched.emplace_back();  // a distinct client name for the next case
  }
}

TEST_F(MainMenuTest, MutedStartFlipsTheMusicPicturesAndTogglingTwiceReturns) {
  Peer& p = AddMenu("ann", [](platform::Context& ctx) {
    NotFirst(ctx);
    ctx.Get<platform::PrefStore>().SetInt(keys::IsMute, 1);
  });
  SampleMainMenu& menu = Menu(p);
  // Picture 0 stands for music on and picture 1 for music off, so exactly one of the two is
  // expected to show in either state.
  EXPECT_FALSE(Shown(menu.MusicOnOff[0]));
  EXPECT_TRUE(Shown(menu.MusicOnOff[1]));
  EXPECT_TRUE(menu.Music->mute);
  // Muting silences the source without stopping it, so the track keeps running and unmuting needs
  // no restart.
  EXPECT_TRUE(menu.Music->isPlaying());

  menu.MusicChange();
  EXPECT_TRUE(Shown(menu.MusicOnOff[0]));
  EXPECT_FALSE(menu.Music->mute);
  // The fallback of -1 is neither of the two stored states, so a missing key cannot pass for "not
  // muted".
  EXPECT_EQ(Store(p).GetInt(keys::IsMute, -1), 0);
  menu.MusicChange();
  EXPECT_FALSE(Shown(menu.MusicOnOff[0]));
  EXPECT_TRUE(Shown(menu.MusicOnOff[1]));
  EXPECT_TRUE(menu.Music->mute);
  EXPECT_EQ(Store(p).GetInt(keys::IsMute, -1), 1);
}

TEST_F(MainMenuTest, StatusLineButtonsAndFindingPanelFollowTheConnection) {
  Peer& ann = AddMenu("ann");
  SampleMainMenu& menu = Menu(ann);
  const std::string loading = Morvet::Localization::Locale::Of(*ann.context).Lookup("loading_header");
  EXPECT_FALSE(loading.empty());

  EXPECT_EQ(Status(ann), "Finding network...");
  EXPECT_EQ(menu.connectionStatusText->color, SampleMainMenu::kBusyColour);
  EXPECT_FALSE(menu.findMatchBTN->interactable);
  EXPECT_FALSE(menu.customMatchBTN->interactable);
  EXPECT_EQ(Count(ann), loading);

  ASSERT_TRUE(RunFor(3, [&] { return ann.client->InLobby(); }));
  h.Step();
  EXPECT_TRUE(std::regex_match(Status(ann), std::regex(R"(Connected! \(Europe\) \| Ping: [0-9]+)"))) << Status(ann);
  EXPECT_EQ(menu.connectionStatusText->color, SampleMainMenu::kConnectedColour);
  EXPECT_TRUE(menu.findMatchBTN->interactable);
  EXPECT_FALSE(Shown(menu.findMatchCancelButtonObj));

  menu.findMatchBTN->Click();
  EXPECT_TRUE(Shown(menu.findingMatchPanel));
  ASSERT_TRUE(RunFor(2, [&] { return ann.client->InRoom(); }));
  h.Step();
  EXPECT_EQ(Status(ann), "Finding network...") << "sitting in a room counts as busy";
  EXPECT_EQ(menu.connectionStatusText->color, SampleMainMenu::kConnectedColour);
  EXPECT_FALSE(menu.findMatchBTN->interactable);
  EXPECT_FALSE(menu.customMatchBTN->interactable);
  EXPECT_TRUE(Shown(menu.findMatchCancelButtonObj));
  EXPECT_FALSE(Shown(menu.customGameRoomPanel));
  EXPECT_EQ(Count(ann), "1/3");

  Peer& bob = AddMenu("bob");
  ASSERT_TRUE(RunFor(3, [&] { return bob.client->InLobby(); }));
  Menu(bob).FindMatch();
  ASSERT_TRUE(RunFor(2, [&] { return Count(ann) == "2/3"; })) << Count(ann);
  EXPECT_EQ(Count(bob), "2/3");

  // Cancelling leaves the room: back to the lobby, the panel closes.
  Menu(bob).findMatchCancelButtonObj->GetComponent<platform::Button>()->Click();
  EXPECT_FALSE(Shown(Menu(bob).findingMatchPanel));
  ASSERT_TRUE(RunFor(2, [&] { return Count(ann) == "1/3"; })) << Count(ann);
  ASSERT_TRUE(RunFor(2, [&] { return bob.client->InLobby(); }));
  h.Step();
  EXPECT_EQ(Count(bob), loading);
  EXPECT_FALSE(Shown(Menu(bob).findMatchCancelButtonObj));
}

TEST_F(MainMenuTest, FindMatchFadesTheMusicOut) {
  Peer& ann = AddMenu("ann");
  ASSERT_TRUE(RunFor(3, [&] { return ann.client->InLobby(); }));
  SampleMainMenu& menu = Menu(ann);
  Morvet::AudioController& audio = *menu.audioController;
  EXPECT_GT(menu.Music->volume, 0);
  menu.findMatchBTN->Click();
  ASSERT_FALSE(audio.sfxAus->oneShots().empty());
  // Looks at the latest one-shot, so sounds played earlier in the menu do not matter.
  EXPECT_EQ(audio.sfxAus->oneShots().back().clip, audio.play) << "find match sounds its own clip";
  h.RunFor(0.5);
  // Compares with exactly 0, so the fade must end at silence within half a second and not just
  // come close to it.
  EXPECT_EQ(menu.Music->volume, 0) << "faded from the game-data music volume to silence";
  Press(ann, "OpenSettings");
  EXPECT_EQ(audio.sfxAus->oneShots().back().clip, audio.popup);
}

TEST_F(MainMenuTest, MessagesShowOnceIncludingOneSetBeforeTheMenuLoaded) {
  Peer& p = AddMenu("ann", [](platform::Context& ctx) { DataCarrier::Of(ctx).message = "Room is full."; });
  SampleMainMenu& menu = Menu(p);
  EXPECT_TRUE(Shown(menu.messagePopupObj));
  EXPECT_EQ(menu.messagePopupText->text, "Room is full.");
  // The menu empties the carried message once it has taken it. That is what keeps the popup closed
  // in the steps below after it has been dismissed.
  EXPECT_TRUE(DataCarrier::Of(*p.context).message.empty());
  menu.messagePopupObj->SetActive(false);
  h.Step(3);
  EXPECT_FALSE(Shown(menu.messagePopupObj));

  // The frame-rate toggle: on sets 60 and says so once; off sets 30 silently.
  platform::Toggle& fps = *menu.frameRateSetting;
  EXPECT_TRUE(fps.isOn()) << "the client runs at 60 frames per second";
  // The popup was closed above, so if it appears after this step the switch to 30 was not silent.
  fps.SetIsOn(false);
  h.Step();
  EXPECT_EQ(p.context->Get<Morvet::DisplaySettings>().targetFrameRate, 30);
  EXPECT_FALSE(Shown(menu.messagePopupObj));
  fps.SetIsOn(true);
  h.Step();
  EXPECT_EQ(p.context->Get<Morvet::DisplaySettings>().targetFrameRate, 60);
  EXPECT_TRUE(Shown(menu.messagePopupObj));
  EXPECT_EQ(menu.messagePopupText->text, SampleMainMenu::kFrameRateMessage);
  menu.messagePopupObj->SetActive(false);
  h.Step();
  EXPECT_FALSE(Shown(menu.messagePopupObj));
}

TEST_F(MainMenuTest, LanguageButtonsSwitchTheTablesAndKeepOneButtonOn) {
  Peer& p = AddMenu("ann");
  SampleMainMenu& menu = Menu(p);
  platform::Text& findLabel = *p.context->world().Find("FindMatch")->GetComponentInChildren<platform::Text>();
  const std::string english = findLabel.text;
  ASSERT_FALSE(english.empty());

  // A click on a language button while the settings are closed must change nothing; the same click
  // after opening them takes effect.
  menu.langBttn[3]->GetComponent<platform::Button>()->Click();
  EXPECT_FALSE(menu.langBttn[3]->Active()) << "the settings are closed";
  Press(p, "OpenSettings");
  menu.langBttn[3]->GetComponent<platform::Button>()->Click();  // French
  EXPECT_TRUE(menu.langBttn[3]->Active());
  EXPECT_FALSE(menu.langBttn[0]->Active());
  EXPECT_EQ(menu.langName->text, "Français");
  // Button positions and language numbers are different scales: button 3 stores language 14. Code
  // that saves the button's index would fail here.
  EXPECT_EQ(DataCarrier::Of(*p.context).language, 14);
  EXPECT_EQ(Store(p).GetInt(keys::Language, -1), 14);
  EXPECT_EQ(findLabel.text, Morvet::Localization::Locale::Of(*p.context).Lookup("menu_find_match"));
  EXPECT_NE(findLabel.text, english);

  // The buttons act as a group with one always chosen, so pressing the active one must not switch
  // it off.
  menu.langBttn[3]->GetComponent<platform::Button>()->Click();  // pressing the chosen one again
  EXPECT_TRUE(menu.langBttn[3]->Active());
  menu.LanguageChange(11);  // no such button
  menu.LanguageChange(-1);
  EXPECT_EQ(DataCarrier::Of(*p.context).language, 14);

  // Chinese: the texts the menu writes itself take the language's font too
  // (font lists as the start-up finds them on a machine with the fonts).
  DataCarrier::Of(*p.context).fontbase = {{"Latin", "latin.ttf"},
                                          {"Japanese", "jp.otf"},
                                          {"Arabic", "arabic.ttf"},
                                          {"Chinese", "cjk.ttc", 2},
                                          {"Korean", "kr.otf"}};
  const std::string latinFont = findLabel.font;
  menu.langBttn[7]->GetComponent<platform::Button>()->Click();
  h.Step();
  // Stops the test if the font did not change, because the loop below would then pass simply by
  // comparing the old font with itself.
  ASSERT_NE(findLabel.font, latinFont) << "Chinese has a font of its own";
  for (const platform::Text* t : {menu.connectionStatusText.Get(), menu.matchmakingPlayerCountText.Get(),
                                  menu.messagePopupText.Get(), menu.langName.Get()})
    EXPECT_EQ(t->font, findLabel.font) << t->gameObject().name;
}

TEST_F(MainMenuTest, RegionButtonsSwitchTheServiceRegion) {
  Peer& p = AddMenu("ann");
  ASSERT_TRUE(RunFor(3, [&] { return p.client->InLobby(); }));
  SampleMainMenu& menu = Menu(p);
  Press(p, "OpenSettings");
  menu.serverBttn[2]->GetComponent<platform::Button>()->Click();  // asia
  EXPECT_TRUE(menu.serverBttn[2]->Active());
  EXPECT_FALSE(menu.serverBttn[0]->Active());
  ASSERT_TRUE(RunFor(3, [&] { return p.client->InLobby() && p.client->Region() == "asia"; }));
  EXPECT_EQ(Store(p).GetString(keys::Region), "asia") << "the next start connects to it again";
  h.Step();
  EXPECT_NE(Status(p).find("(Asia)"), std::string::npos) << Status(p);
  menu.langBttn[3]->GetComponent<platform::Button>()->Click();  // French
  h.Step();
  EXPECT_NE(Status(p).find("(Asie)"), std::string::npos)
      << "the region is named in the player's language: " << Status(p);
}

TEST_F(MainMenuTest, ANameTypedInTheMenuIsTheNameInTheNextRoom) {
  Peer& p = AddMenu("ann");
  ASSERT_TRUE(RunFor(3, [&] { return p.client->InLobby(); }));
  platform::InputField& field = *Menu(p).playerNameInput;
  // Follows a typing session from focus to its end. The name must already be stored when the field
  // is left, as no step is run before the check.
  field.ActivateInputField();
  field.SetText("Tester");
  field.DeactivateInputField();
  EXPECT_EQ(Store(p).GetString(keys::Name), "Tester");
  Menu(p).FindMatch();
  ASSERT_TRUE(RunFor(2, [&] { return p.client->InRoom(); }));
  EXPECT_EQ(p.client->LocalPlayer()->nickname, "Tester") << "the service shows the new name, not the first one";
}

TEST_F(MainMenuTest, EscapeClosesThePanelOnTopThenAsksToQuit) {
  Peer& p = AddMenu("ann");
  // In this test the name means the scripted input source, not the preference names it stands for
  // elsewhere.
  auto keys = std::make_shared<platform::ScriptedInputSource>();
  p.context->Get<platform::Input>().SetSource(keys);
  // The release gets a step of its own, so the next call is seen as a new press and not as a key
  // still held down.
  auto escape = [&] {
    keys->Press(platform::Key::Escape);
    h.Step();
    keys->Release(platform::Key::Escape);
    h.Step();
  };
  platform::World& w = p.context->world();
  platform::Transform& canvas = w.Find("MenuCanvas")->transform();
  // Searches below the canvas and must find hidden panels too, since several checks ask about a
  // panel that is closed.
  auto shown = [&](const char* name) { return canvas.Find(name)->gameObject().activeSelf(); };
  Press(p, "HowToPlay");
  DataCarrier::Of(*p.context).message = "hello";
  h.Step();
  ASSERT_TRUE(shown("Tutorial") && shown("MessagePopup"));
  escape();
  EXPECT_FALSE(shown("MessagePopup")) << "the popup on top closes first";
  EXPECT_TRUE(shown("Tutorial"));
  escape();
  EXPECT_FALSE(shown("Tutorial"));
  Press(p, "OpenSettings");
  escape();
  // The settings panel is judged by whether its canvas group still blocks input, not by whether
  // its object is active as with the other panels.
  EXPECT_FALSE(canvas.Find("Settings")->gameObject().GetComponent<platform::CanvasGroup>()->blocksRaycasts);
  EXPECT_FALSE(shown("QuitQuestion"));

  // An Escape that ends typing in the name field only ends the typing.
  Menu(p).playerNameInput->ActivateInputField();
  // The field is made both active and selected, and a step runs before Escape, so the key meets a
  // field that is already being edited.
  p.context->Get<platform::UIEventSystem>().SetSelected(&Menu(p).playerNameInput->gameObject());
  h.Step();
  escape();
  EXPECT_FALSE(Menu(p).playerNameInput->isFocused());
  EXPECT_FALSE(shown("QuitQuestion"));

  escape();
  EXPECT_TRUE(shown("QuitQuestion")) << "nothing open: Escape asks to quit";
  escape();
  EXPECT_FALSE(shown("QuitQuestion"));
  // Neither opening nor dismissing the question may request a quit; the request comes with the
  // ConfirmQuit button.
  EXPECT_FALSE(p.context->quitRequested());
  Press(p, "QuitGame");
  EXPECT_TRUE(shown("QuitQuestion"));
  Press(p, "ConfirmQuit");
  EXPECT_TRUE(p.context->quitRequested());
}

TEST_F(MainMenuTest, AnUprightWindowGetsTheUprightLayoutWithPanelsInside) {
  Peer& p = AddMenu("ann");
  platform::World& w = p.context->world();
  platform::Transform& canvas = w.Find("MenuCanvas")->transform();
  auto rectOf = [&](platform::Transform& t) { return t.gameObject().GetComponent<platform::RectTransform>(); };
  auto* settingsPanel = rectOf(*canvas.Find("Settings")->Find("Panel"));
  auto* name = rectOf(*canvas.Find("PlayerName"));
  const platform::Vec2 wideName = name->anchoredPosition;
  // The upright size comes first so that the wide pass also proves the layout returns to the
  // position copied before any resize.
  for (auto [width, height] : {std::pair{450, 800}, std::pair{1280, 720}}) {
    p.context->Get<platform::Screen>().Resize(width, height);
    h.Step();
    const platform::Rect screen{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
    const platform::Rect panel = settingsPanel->ScreenRect();
    EXPECT_GE(panel.min.x, screen.min.x) << width;
    EXPECT_LE(panel.min.x + panel.size.x, screen.size.x + 0.5f) << width << ": the settings run off the side";
    EXPECT_LE(panel.size.y, screen.size.y + 0.5f) << width;
    if (height > width) EXPECT_GT(name->anchoredPosition.y, wideName.y) << "the name rises upright";
    else EXPECT_EQ(name->anchoredPosition, wideName) << "and comes back on a wide window";
    // Upright the settings are one column at full size, not the wide sheet
    // scaled down; wide or upright, every row sits inside the sheet and no
    // two controls overlap.
    if (height > width) {
      EXPECT_GE(settingsPanel->transform().localScale.x, 0.95f) << "text stays readable";
    }
    std::vector<std::pair<std::string, platform::Rect>> rows;
    for (platform::Transform* child : settingsPanel->transform().children())
      rows.emplace_back(child->gameObject().name, rectOf(*child)->ScreenRect());
    // Guards the loops below against passing on an empty or nearly empty panel.
    ASSERT_GT(rows.size(), 20u);
    auto inside = [](const platform::Rect& in, const platform::Rect& r) {
      return r.min.x >= in.min.x - 0.5f && r.min.y >= in.min.y - 0.5f && r.max().x <= in.max().x + 0.5f &&
             r.max().y <= in.max().y + 0.5f;
    };
    // Starting the inner loop at i + 1 compares each pair once and never a control with itself.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_TRUE(inside(panel, rows[i].second)) << width << ": " << rows[i].first << " leaves the sheet";
      for (std::size_t j = i + 1; j < rows.size(); ++j) {
        const platform::Rect &a = rows[i].second, &b = rows[j].second;
        // Two rectangles overlap when they cross on both axes. The half-pixel allowance lets
        // neighbours touch: one spanning 0 to 100 and the next 100 to 200 give 100 < 99.5, which
        // is false, so no overlap is reported.
        const bool overlap = a.min.x < b.max().x - 0.5f && b.min.x < a.max().x - 0.5f && a.min.y < b.max().y - 0.5f &&
                             b.min.y < a.max().y - 0.5f;
        EXPECT_FALSE(overlap) << width << ": " << rows[i].first << " overlaps " << rows[j].first;
      }
    }
  }
}

TEST_F(MainMenuTest, PanelsAreDrawnOverTheButtonsThatOpenThem) {
  Peer& p = AddMenu("ann");
  platform::Transform& canvas = p.context->world().Find("MenuCanvas")->transform();
  // A child's position under the canvas is its drawing order, with later children on top. A
  // missing name gives -1, so the opener is checked first; otherwise any panel would seem to lie
  // above it.
  auto index = [&](const std::string& name) {
    for (std::size_t i = 0; i < canvas.childCount(); ++i)
      if (canvas.GetChild(i)->gameObject().name == name) return static_cast<int>(i);
    return -1;
  };
  for (const auto& [panel, opener] :
       std::vector<std::pair<std::string, std::string>>{{"Tutorial", "HowToPlay"}, {"Settings", "OpenSettings"}}) {
    ASSERT_GE(index(opener), 0) << opener;
    EXPECT_GT(index(panel), index(opener)) << panel << " lies under " << opener;
  }
  EXPECT_EQ(index("QuitQuestion"), static_cast<int>(canvas.childCount()) - 1) << "the quit question is on top";
  EXPECT_EQ(index("MessagePopup"), static_cast<int>(canvas.childCount()) - 2);
}

TEST_F(MainMenuTest, PrivacyPolicyOpensOnlyAPlainWebAddressWithoutAShell) {
  Peer& p = AddMenu("ann");
  p.context->world().Find("PrivacyPolicy");  // the control exists in the settings panel
  SampleMainMenu& menu = Menu(p);
  menu.OpenURL();
  // An assertion rather than an expectation, because the next lines index the first entry.
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].first, "xdg-open");
  EXPECT_EQ(launched[0].second, p.context->Get<platform::Settings>().String("frontend.privacyPolicyUrl"));

  // The address starts like a valid one but continues with a space and shell characters. It must
  // be turned down before the launcher is called, so the count stays at 1.
  menu.privacyPolicyUrl = "https://example.org/privacy; rm -rf ~";
  menu.OpenURL();
  EXPECT_EQ(launched.size(), 1u);
  // Refused (or no browser): the popup says so and shows the address.
  h.Step();
  EXPECT_TRUE(Shown(menu.messagePopupObj));
  EXPECT_NE(menu.messagePopupText->text.find("https://example.org/privacy; rm -rf ~"), std::string::npos)
      << menu.messagePopupText->text;

  struct Case {
    const char* url;
    bool safe;
  };
  // The accepted rows show that the scheme's case is ignored and that a query is allowed. The
  // refused ones cover other schemes, a missing host, a host starting with a hyphen that could be
  // read as an option, shell characters, a line break and an empty string.
  for (const Case& c : std::vector<Case>{{"https://example.org/privacy", true},
                                         {"HTTP://example.org/a?b=c&d=e", true},
                                         {"file:///etc/passwd", false},
                                         {"javascript:alert(1)", false},
                                         {"https://", false},
                                         {"https:///path", false},
                                         {"https://-oProxyCommand=x", false},
                                         {"https://a.org/$(id)`x`", false},
                                         {"https://a.org/\nb", false},
                                         {"", false}})
    EXPECT_EQ(Morvet::IsSafeWebAddress(c.url), c.safe) << c.url;
}

TEST_F(MainMenuTest, AddedCoinsAreStoredAndShownInBothPlaces) {
  Peer& p = AddMenu("ann", [](platform::Context& ctx) { ctx.Get<platform::PrefStore>().SetInt(keys::Coins, 40); });
  SampleMainMenu& menu = Menu(p);
  EXPECT_EQ(menu.coins->text, "40");
  menu.AddMoney(25);
  // The store holds 40 + 25 = 65 as soon as AddMoney returns; the two labels are read after a
  // step.
  EXPECT_EQ(Store(p).GetInt(keys::Coins, 0), 65);
  h.Step();
  EXPECT_EQ(menu.coins->text, "65");
  EXPECT_EQ(menu.coinsmain->text, "65");
}

TEST_F(MainMenuTest, TheDecorationTurnsEveryPhysicsStep) {
  Peer& p = AddMenu("ann");
  SampleMainMenu& menu = Menu(p);
  const float before = menu.forceGround->transform().localRotation;
  h.RunFor(1.0);
  // One second holds 50 physics steps, each turning the object by a tenth of rotspeed. With a
  // rotspeed of 10 that is 50 × 10 / 10 = 50, and the tolerance of one rotspeed allows for ten
  // steps more or fewer.
  EXPECT_NEAR(menu.forceGround->transform().localRotation - before, 50 * menu.rotspeed / 10, menu.rotspeed);
}

}  // namespace
