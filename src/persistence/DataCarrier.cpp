#include "persistence/DataCarrier.h"

#include <charconv>

#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace Morvet {
namespace Key = PreferenceKeys;

namespace {
// A stored claim time: decimal Unix seconds; anything else reads as no claim.
std::int64_t ReadUnixSeconds(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  // Parsing must consume the whole text: "12x" stops at the x and gives 0, as do an empty string,
  // a leading space and a number too large for 64 bits. "-5" parses but fails the sign test.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0 ? value : 0;
}
}  // namespace

DataCarrier& DataCarrier::Of(platform::Context& ctx) { return ctx.Get<DataCarrier>(); }

// Looked up through the context on each call; ctx_ is not owned, so the context must outlive this
// object.
platform::PrefStore& DataCarrier::store() const { return ctx_->Get<platform::PrefStore>(); }

void DataCarrier::SaveData() {
  auto& s = store();
  s.SetInt(Key::RewardDay, day);
  s.SetInt(Key::RewardHours, hours);
  s.SetInt(Key::RewardMinutes, minutes);
  s.SetInt(Key::RewardSeconds, seconds);
  s.SetFloat(Key::SfxVolume, SfxVolume);
  s.SetFloat(Key::MusicVolume, MusicVolume);
  s.SetInt(Key::IsMute, IsMute);
  s.SetInt(Key::ChosenHat, chosenHat);
  s.SetInt(Key::ChosenBody, chosenBody);
  s.SetInt(Key::ChosenEye, chosenEye);
  s.SetInt(Key::ChosenPupil, chosenPupil);
  s.SetInt(Key::ChosenMouth, chosenMouths);
  s.SetInt(Key::ChosenHairs, chosenHairs);
  s.SetInt(Key::ChosenEar, chosenEars);
  s.SetInt(Key::ChosenGlasses, chosenGlasses);
  s.SetInt(Key::ChosenMask, chosenMasks);
  s.SetFloat(Key::BodyColorRed, selectedColor.r);
  s.SetFloat(Key::BodyColorGreen, selectedColor.g);
  s.SetFloat(Key::BodyColorBlue, selectedColor.b);
  s.SetInt(Key::BodyColorPicked, bodyColorPicked ? 1 : 0);
  s.SetFloat(Key::EyeColorRed, eyeColor.r);
  s.SetFloat(Key::EyeColorGreen, eyeColor.g);
  s.SetFloat(Key::EyeColorBlue, eyeColor.b);
  s.SetFloat(Key::PupilColorRed, pupilColor.r);
  s.SetFloat(Key::PupilColorGreen, pupilColor.g);
  s.SetFloat(Key::PupilColorBlue, pupilColor.b);
  s.SetFloat(Key::HatColorRed, hatColor.r);
  s.SetFloat(Key::HatColorGreen, hatColor.g);
  s.SetFloat(Key::HatColorBlue, hatColor.b);
  s.SetInt(Key::Language, language);
  if (rewardClaimUnix != 0) s.SetString(Key::RewardClaimTime, std::to_string(rewardClaimUnix));
  else s.DeleteKey(Key::RewardClaimTime);
}

void DataCarrier::LoadData() {
  const auto& s = store();
  day = s.GetInt(Key::RewardDay, 0);
  hours = s.GetInt(Key::RewardHours, 0);
  minutes = s.GetInt(Key::RewardMinutes, 0);
  seconds = s.GetInt(Key::RewardSeconds, 0);
  SfxVolume = s.GetFloat(Key::SfxVolume, 0.0f);
  MusicVolume = s.GetFloat(Key::MusicVolume, 0.0f);
  IsMute = s.GetInt(Key::IsMute, 0);
  chosenHat = s.GetInt(Key::ChosenHat, 0);
  chosenBody = s.GetInt(Key::ChosenBody, 0);
  chosenEye = s.GetInt(Key::ChosenEye, 0);
  // Pupil, hair, ear and mask were written but once never read back; a store
  // without them keeps the old outcome (none).
  chosenPupil = s.GetInt(Key::ChosenPupil, -1);
  chosenMouths = s.GetInt(Key::ChosenMouth, 0);
  chosenHairs = s.GetInt(Key::ChosenHairs, -1);
  chosenEars = s.GetInt(Key::ChosenEar, -1);
  chosenGlasses = s.GetInt(Key::ChosenGlasses, 0);
  chosenMasks = s.GetInt(Key::ChosenMask, -1);
  selectedColor = {s.GetFloat(Key::BodyColorRed, 0.0f), s.GetFloat(Key::BodyColorGreen, 0.0f),
                   s.GetFloat(Key::BodyColorBlue, 0.0f), 1.0f};
  bodyColorPicked = s.GetInt(Key::BodyColorPicked, 0) == 1;
  eyeColor = {s.GetFloat(Key::EyeColorRed, 0.0f), s.GetFloat(Key::EyeColorGreen, 0.0f),
              s.GetFloat(Key::EyeColorBlue, 0.0f), 1.0f};
  hatColor = {s.GetFloat(Key::HatColorRed, 0.0f), s.GetFloat(Key::HatColorGreen, 0.0f),
              s.GetFloat(Key::HatColorBlue, 0.0f), 1.0f};
  pupilColor = {s.GetFloat(Key::PupilColorRed, 0.0f), s.GetFloat(Key::PupilColorGreen, 0.0f),
                s.GetFloat(Key::PupilColorBlue, 0.0f), 1.0f};
  rewardClaimUnix = ReadUnixSeconds(s.GetString(Key::RewardClaimTime));
  language = s.GetInt(Key::Language, 0);
}

void DataCarrier::LoadScene(std::string sceneName) {
  // Set before the switch, because the loading screen takes its target from this field.
  sceneToLoad = std::move(sceneName);
  auto& scenes = ctx_->scenes();
  // Without a loading screen the current scene stays and the error names the target. sceneToLoad
  // still holds the new name afterwards. The target itself is not checked here, so a misspelt name
  // passes this point.
  if (!scenes.Has(kLoadingScene)) {
    platform::log::Error("Scene '", kLoadingScene, "' is not registered; cannot load '", sceneToLoad, "'");
    return;
  }
  scenes.LoadScene(kLoadingScene);
}

}  // namespace Morvet
