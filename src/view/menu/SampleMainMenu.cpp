#include "view/menu/SampleMainMenu.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "localization/ClientStartup.h"
#include "localization/LanguageFont.h"
#include "localization/Languages.h"
#include "localization/Locale.h"
#include "localization/LocalizeBase.h"
#include "network/Network.h"
#include "persistence/Coins.h"
#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "persistence/Prefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "sim/online/Connector.h"
#include "view/device/DisplaySettings.h"
#include "view/device/Platform.h"
#include "view/menu/AudioController.h"
#include "view/menu/SystemBrowser.h"
#include "view/menu/ToggleImageButtonSing.h"

namespace Morvet {

namespace {

// Update calls this for several panels each frame, so an object already in the wanted state is
// left alone.
void SetActive(const SampleMainMenu::ObjectRef& o, bool on) {
  if (platform::GameObject* g = o.Get(); g && g->activeSelf() != on) g->SetActive(on);
}
// Works from the present state, so a pair flipped together shows one picture at a time only if it
// began with one on and one off.
void Flip(const SampleMainMenu::ObjectRef& o) {
  if (platform::GameObject* g = o.Get()) g->SetActive(!g->activeSelf());
}
void SetText(const platform::Ref<platform::Text>& t, const std::string& s) {
  if (platform::Text* text = t.Get()) text->text = s;
}

}  // namespace

void SampleMainMenu::Awake() {
  // The match keeps the screen awake; the menu gives it back to the system.
  context().Get<DisplaySettings>().screenNeverSleeps = false;
}

void SampleMainMenu::Start() {
  platform::Context& ctx = context();
  DataCarrier& carried = DataCarrier::Of(ctx);
  auto& store = ctx.Get<platform::PrefStore>();

  carried.fontbase = fontbase;
  carried.tmpFontbase = tmpFontbase;

  TakeCarriedSelections(ctx);

  if (AudioController* audio = audioController.Get()) audio->LoadSettings();
  // Set without notifying: a value being loaded is not a change made by the player and needs no
  // handler.
  if (platform::Slider* s = musicS.Get()) s->SetValueWithoutNotify(carried.MusicVolume);
  if (platform::Slider* s = sfxS.Get()) s->SetValueWithoutNotify(carried.SfxVolume);
  // Comes after LoadSettings and starts the fade from silence, so the volume set there is only the
  // starting state.
  if (AudioController* audio = audioController.Get()) audio->PlayBackgroundMusic();

  platform::log::Debug("Here ", carried.MusicVolume, " must be ", store.GetFloat(PreferenceKeys::MusicVolume, 0.0f));

  // The pictures begin in their unmuted state, so one flip of each shows the mute. Only the value
  // 1 mutes.
  if (carried.IsMute == 1) {
    Flip(MusicOnOff[0]);
    Flip(MusicOnOff[1]);
    if (platform::AudioSource* m = Music.Get()) m->mute = true;
  } else if (platform::AudioSource* m = Music.Get()) {
    m->mute = false;
  }

  // With no stored name a number from 0 to 9998 is drawn, giving for instance "Player42".
  const std::string name = store.HasKey(PreferenceKeys::Name)
                               ? store.GetString(PreferenceKeys::Name)
                               : "Player" + std::to_string(ctx.random().RangeInclusive(0, 9998));
  if (platform::InputField* input = playerNameInput.Get()) input->SetTextWithoutNotify(name);
  // Reads the name back from the field, so it must follow the line above. It also stores a freshly
  // drawn name, which therefore stays the same at the next start.
  SetPlayerName();

  for (std::size_t i = 0; i < langBttn.size() && i < m_langs.size(); ++i)
    if (ToggleImageButtonSing* b = langBttn[i].Get(); b && m_langs[i] == carried.language) b->isClicked = true;
  ShowLanguageName();

  // How to play tells of the controls this device plays with.
  const bool touch = Platform::IsMobileBrowser(ctx);
  SetActive(DeskTutorial, !touch);
  SetActive(PadTutorial, !touch);
  SetActive(MobTutorial, touch);
  SetActive(MobTutotialTwo, touch);

  if (platform::Toggle* t = frameRateSetting.Get())
    t->SetIsOnWithoutNotify(ctx.Get<DisplaySettings>().targetFrameRate == 60);
}

void SampleMainMenu::Update() {
  platform::Context& ctx = context();
  const std::string balance = std::to_string(ctx.Get<platform::PrefStore>().GetInt(PreferenceKeys::Coins, 0));
  SetText(coins, balance);
  SetText(coinsmain, balance);

  const net::Client* client = ctx.Get<platform::Network>().client();
  const net::ClientState state = client ? client->State() : net::ClientState::Disconnected;
  const bool ready = client && client->IsConnectedAndReady();
  const bool inRoom = client && client->InRoom();
  const bool busy = !ready || inRoom;

  if (platform::Text* status = connectionStatusText.Get()) {
    const Localization::Locale& locale = Localization::Locale::Of(ctx);
    if (busy) {
      status->text = locale.Lookup(state == net::ClientState::Joining ? "status_connecting" : "status_finding_network");
    } else {
      const double ping = std::max(0.0, client->PingMs());
      // The region by its name in the player's language; a region the tables lack shows its code.
      std::string region = locale.Lookup("menu_region_" + client->Region());
      if (region.empty()) region = client->Region();
      status->text = locale.Lookup("status_connected") + " (" + region + ") | " + locale.Lookup("status_ping") + ": " +
                     std::to_string(static_cast<long long>(ping));
    }
    status->color = ready ? kConnectedColour : kBusyColour;
  }

  Connector* connector = Connector::instance(ctx);
  if (const net::RoomState* room = inRoom ? client->CurrentRoom() : nullptr) {
    SetText(matchmakingPlayerCountText,
            std::to_string(connector ? connector->totalPlayerCount : static_cast<int>(room->PlayerCount())) + "/" +
                std::to_string(room->maxPlayers));
  } else {
    SetText(matchmakingPlayerCountText, Localization::Locale::Of(ctx).Lookup("loading_header"));
  }

  if (platform::Button* b = findMatchBTN.Get()) b->interactable = !busy;
  if (platform::Button* b = customMatchBTN.Get()) b->interactable = !busy;
  SetActive(findMatchCancelButtonObj, inRoom);
  SetActive(customGameRoomPanel, connector && connector->isInCustomGame());
  SetActive(loadingPanel, state == net::ClientState::Joining || state == net::ClientState::Leaving);

  DataCarrier& carried = DataCarrier::Of(ctx);
  if (auto* store = ctx.Find<platform::PrefStore>(); store && carried.message.empty())
    if (const std::string why = store->TakeSaveFailure(); !why.empty())
      carried.message = "Settings cannot be saved (" + why + ")";
  if (!carried.message.empty()) {
    SetActive(messagePopupObj, true);
    SetText(messagePopupText, carried.message);
    carried.message.clear();
  }
}

void SampleMainMenu::FixedUpdate() {
  if (platform::RectTransform* r = forceGround.Get()) r->transform().localRotation += rotspeed / 10;
}

void SampleMainMenu::SetPlayerName() {
  const platform::InputField* input = playerNameInput.Get();
  if (!input) return;
  const std::string& name = input->text();
  // The name goes to three places: the preferences for the next start, the connection settings,
  // and the client in use now, if there is one.
  context().Get<platform::PrefStore>().SetString(PreferenceKeys::Name, name);
  context().Get<ConnectionSettings>().nickname = name;
  if (net::Client* c = context().Get<platform::Network>().client()) c->SetNickname(name);
}

void SampleMainMenu::FindMatch() {
  SetActive(findingMatchPanel, true);
  if (Connector* c = Connector::instance(context())) c->FindMatch();
  else platform::log::Error("SampleMainMenu: no connector in this scene; cannot find a match");
  // Passing false fades the music out instead of cutting it.
  if (AudioController* audio = audioController.Get()) audio->StopPlayMusic(false);
}

void SampleMainMenu::MusicChange() {
  Flip(MusicOnOff[0]);
  Flip(MusicOnOff[1]);
  DataCarrier& carried = DataCarrier::Of(context());
  // Any value other than 0 turns into 0, so the result is always 0 or 1, as the test for 1 on the
  // next line needs.
  carried.IsMute = carried.IsMute != 0 ? 0 : 1;
  if (platform::AudioSource* m = Music.Get()) m->mute = carried.IsMute == 1;
  carried.SaveData();
}

void SampleMainMenu::LanguageChange(int index) {
  // Checked before the cast below, where a negative index would turn into a huge one.
  if (index < 0 || index >= static_cast<int>(m_langs.size())) {
    platform::log::Error("SampleMainMenu: no language button ", index);
    return;
  }
  // Clicks the other buttons that are still active, so that the chosen one is left as the only
  // selection. The chosen button is skipped because its own press led here.
  for (std::size_t i = 0; i < langBttn.size(); ++i)
    if (ToggleImageButtonSing* b = langBttn[i].Get(); b && static_cast<int>(i) != index && b->Active()) b->Click();
  DataCarrier& carried = DataCarrier::Of(context());
  // Must come before ShowLanguageName, which reads the language from the carried record and not
  // from a parameter.
  carried.language = m_langs[static_cast<std::size_t>(index)];
  ShowLanguageName();
  Localization::LocalizeBase::SetCurrentLanguage(context(), carried.language);
  carried.SaveData();
}

// Settles only the buttons, in the same way as LanguageChange; the region itself is stored by
// KeepRegion.
void SampleMainMenu::ServerChange(int index) {
  for (std::size_t i = 0; i < serverBttn.size(); ++i)
    if (ToggleImageButtonSing* b = serverBttn[i].Get(); b && static_cast<int>(i) != index && b->Active()) b->Click();
}

void SampleMainMenu::KeepRegion(const std::string& code) {
  context().Get<platform::PrefStore>().SetString(PreferenceKeys::Region, code);
}

void SampleMainMenu::RefreshLanguage() {
  Localization::LocalizeBase::SetCurrentLanguage(context(), DataCarrier::Of(context()).language);
}

void SampleMainMenu::ToggleTargetFps() {
  const platform::Toggle* t = frameRateSetting.Get();
  // A missing toggle counts as off and gives 30 frames per second.
  const bool on = t && t->isOn();
  context().Get<DisplaySettings>().targetFrameRate = on ? 60 : 30;
  if (on) DataCarrier::Of(context()).message = kFrameRateMessage;
}

void SampleMainMenu::OpenURL() {
  // Without a browser the player still learns where the page is.
  if (!context().Get<SystemBrowser>().Open(privacyPolicyUrl))
    DataCarrier::Of(context()).message =
        Localization::Locale::Of(context()).Lookup("menu_no_browser") + "\n" + privacyPolicyUrl;
}

void SampleMainMenu::AddMoney(int money) {
  AddCoins(context().Get<platform::PrefStore>(), money);
  DataCarrier::Of(context()).SaveData();
}

void SampleMainMenu::ShowLanguageName() {
  const int language = DataCarrier::Of(context()).language;
  const auto name = Localization::OwnLanguageName(language);
  SetText(langName, name ? std::string(*name) : std::string());
  // Texts this menu writes itself carry no localizing component: they take
  // the language's font and direction here (a Chinese status line showed
  // missing-glyph boxes in the default font).
  const std::string font = Localization::CurrentFont(context());
  for (const platform::Ref<platform::Text>* ref :
       {&langName, &connectionStatusText, &matchmakingPlayerCountText, &messagePopupText})
    if (platform::Text* t = ref->Get()) {
      if (!font.empty()) t->font = font;
      t->rightToLeft = Localization::WritesRightToLeft(language);
    }
}

}  // namespace Morvet
