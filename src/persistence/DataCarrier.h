#pragma once
// The carried selections of one client: settings (volumes, mute, language),
// choices (character, cosmetic items and colours), the daily-reward claim
// time, the fonts of the current language, the next scene and a one-shot
// message for the main menu. They outlive scene changes; SaveData and
// LoadData move them to and from the preference store, and LoadScene changes
// scene through the loading screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "persistence/FontLibrary.h"
#include "platform/core/Math.h"

namespace platform {
class Context;
class PrefStore;
}  // namespace platform

namespace Morvet {

struct CharacterData;

class DataCarrier {
 public:
  // The scene that shows progress while another one loads.
  static constexpr const char* kLoadingScene = "LoadingScreen";

  explicit DataCarrier(platform::Context& ctx) : ctx_(&ctx) {}
  static DataCarrier& Of(platform::Context& ctx);

  std::vector<FontFace> fontbase;     // per font group, set by the main menu; empty until then
  std::vector<FontFace> tmpFontbase;  // the same for rich-text labels
  int hours = 0;                      // daily-reward claim record
  int minutes = 0;
  int seconds = 0;
  int day = 0;  // day of month + 1
  // The claim's wall-clock moment (Unix seconds, 0: none), stored beside the
  // four fields above; the countdown is measured from it.
  std::int64_t rewardClaimUnix = 0;
  std::string message;      // shown once by the main menu, then emptied
  std::string sceneToLoad;  // loaded next by the loading screen
  float SfxVolume = 1.0f;
  float MusicVolume = 0.5f;
  int IsMute = 0;
  int chosenCharacter = 0;                                 // index into characters; never stored
  std::vector<std::shared_ptr<CharacterData>> characters;  // set by the character selector
  int chosenHat = -1;                                      // -1: none
  int chosenBody = -1;
  int chosenEye = -1;
  int chosenPupil = -1;
  int chosenMouths = -1;
  int chosenHairs = -1;
  int chosenEars = -1;
  int chosenGlasses = -1;
  int chosenMasks = -1;
  int chosenCosmetics = -1;                   // never stored
  platform::Color selectedColor{0, 1, 0, 1};  // body
  // The player picked `selectedColor`; until then each character wears its own.
  bool bodyColorPicked = false;
  platform::Color eyeColor{1, 1, 1, 1};
  platform::Color pupilColor{1, 1, 1, 1};
  platform::Color hatColor{0, 0, 0, 1};
  int language = 10;  // language code (10: English)

  // Writes the persistent fields (alpha, chosenCharacter and chosenCosmetics
  // are not stored).
  void SaveData();
  // Reads them back; missing keys read as 0, except pupil, hair, ear and
  // mask choices (-1) and the pupil colour (black).
  void LoadData();
  // Remembers the target and switches to the loading screen at once.
  void LoadScene(std::string sceneName);

 private:
  platform::PrefStore& store() const;
  platform::Context* ctx_;
};

}  // namespace Morvet
