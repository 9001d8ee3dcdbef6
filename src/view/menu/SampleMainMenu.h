#pragma once
// The main menu's controller. At start it restores (or, on the first
// opening, initialises) the carried settings, the player name, the music
// state and the language; every frame it shows the coins, the connection
// state, the matchmaking player count and any one-shot message; and it holds
// the handlers of the menu's controls.
#include <array>
#include <string>
#include <vector>

#include "persistence/FontLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class AudioSource;
class Button;
class GameObject;
class Image;
class InputField;
class RectTransform;
class Slider;
class Text;
class Toggle;
}  // namespace platform

namespace Morvet {

class AudioController;
class ToggleImageButtonSing;

class SampleMainMenu : public platform::Component {
 public:
  template <class T>
  using Ref = platform::Ref<T>;
  using ObjectRef = Ref<platform::GameObject>;

  static constexpr const char* kFrameRateMessage = "Target frame rate has been set to 60.";
  static constexpr platform::Color kConnectedColour{0, 1, 0, 1};
  static constexpr platform::Color kBusyColour{1, 235 / 255.0f, 4 / 255.0f, 1};

  std::vector<FontFace> fontbase;
  std::vector<FontFace> tmpFontbase;
  Ref<platform::Text> connectionStatusText;
  Ref<platform::Button> findMatchBTN;
  Ref<platform::Button> customMatchBTN;
  ObjectRef findMatchCancelButtonObj;
  ObjectRef findingMatchPanel;
  ObjectRef customGameRoomPanel;
  Ref<platform::Text> matchmakingPlayerCountText;
  Ref<platform::InputField> playerNameInput;
  ObjectRef messagePopupObj;
  Ref<platform::Text> messagePopupText;
  ObjectRef characterSelectionPanel;
  Ref<platform::Image> characterIconPresenter;
  ObjectRef loadingPanel;
  Ref<platform::Toggle> frameRateSetting;
  Ref<platform::RectTransform> forceGround;
  float rotspeed = 5;
  Ref<AudioController> audioController;
  Ref<platform::Text> coins;
  Ref<platform::Text> coinsmain;
  ObjectRef DeskTutorial;
  ObjectRef MobTutorial;
  ObjectRef MobTutotialTwo;
  ObjectRef PadTutorial;  // gamepad controls, shown with the desktop text
  Ref<platform::AudioSource> Music;
  std::array<ObjectRef, 2> MusicOnOff;
  Ref<platform::Slider> musicS;
  Ref<platform::Slider> sfxS;
  // The offered languages, in button order.
  const std::array<int, 11> m_langs{10, 34, 28, 14, 1, 23, 22, 6, 37, 15, 30};
  std::vector<Ref<ToggleImageButtonSing>> langBttn;
  Ref<platform::Text> langName;
  std::vector<Ref<ToggleImageButtonSing>> serverBttn;
  // The maker's privacy-policy page.
  std::string privacyPolicyUrl = "https://arena-game.example.org/privacy";

  // ---- handlers of the menu's controls ----
  // Stores the name and makes it the nickname on the room service.
  void SetPlayerName();
  // Shows the finding panel, starts matchmaking and fades the music out.
  void FindMatch();
  void MusicChange();
  void LanguageChange(int index);
  // Turns off every other region button that is on.
  void ServerChange(int index);
  // Stores the chosen region, so the next start connects to it again.
  void KeepRegion(const std::string& code);
  void RefreshLanguage();
  void ToggleTargetFps();
  void OpenURL();
  void AddMoney(int money);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void ShowLanguageName();
};

}  // namespace Morvet
