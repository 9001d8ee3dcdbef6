#pragma once
// Every plain preference-store key of the game, so the stored format is
// named in one place. (Protected values use PrefConstants.)
namespace Morvet::PreferenceKeys {

inline constexpr const char* FirstTimeOpening = "FIRSTTIMEOPENING";  // int; 1 or missing: first opening
inline constexpr const char* Name = "name";                          // string
inline constexpr const char* Region = "region";                      // string: the region chosen in the menu
inline constexpr const char* Coins = "COINS";                        // int
inline constexpr const char* Weapons = "WEAPONS";                    // string, one digit per owned weapon
inline constexpr const char* OwnedCosmetics = "OWNEDCOSMETICS";      // string, "kind:index" per bought item

inline constexpr const char* RewardDay = "RewardDAY";
inline constexpr const char* RewardHours = "RewardHOURS";
inline constexpr const char* RewardMinutes = "RewardMinutes";
inline constexpr const char* RewardSeconds = "RewardSeconds";
inline constexpr const char* RewardClaimTime = "RewardClaimTime";  // string: Unix seconds of the last claim
inline constexpr const char* SfxVolume = "SfxVolume";              // float
inline constexpr const char* MusicVolume = "MusicVolume";          // float
inline constexpr const char* IsMute = "IsMute";
inline constexpr const char* ChosenHat = "CHOSENHAT";
inline constexpr const char* ChosenBody = "CHOSENBODY";
inline constexpr const char* ChosenEye = "CHOSENEYE";
inline constexpr const char* ChosenPupil = "CHOSENPUPIL";
inline constexpr const char* ChosenMouth = "CHOSENMOUTH";
inline constexpr const char* ChosenHairs = "CHOSENHAIRS";
inline constexpr const char* ChosenEar = "CHOSENEAR";
inline constexpr const char* ChosenGlasses = "CHOSENGLASSES";
inline constexpr const char* ChosenMask = "CHOSENMASK";
inline constexpr const char* BodyColorRed = "BodyColorRed";  // floats, alpha is never stored
inline constexpr const char* BodyColorGreen = "BodyColorGreen";
inline constexpr const char* BodyColorBlue = "BodyColorBlue";
// 1 once the player picked a body colour; without it the character wears its own.
inline constexpr const char* BodyColorPicked = "BodyColorPicked";
inline constexpr const char* EyeColorRed = "EyeColorRed";
inline constexpr const char* EyeColorGreen = "EyeColorGreen";
inline constexpr const char* EyeColorBlue = "EyeColorBlue";
inline constexpr const char* PupilColorRed = "PupilColorRed";
inline constexpr const char* PupilColorGreen = "PupilColorGreen";
inline constexpr const char* PupilColorBlue = "PupilColorBlue";
inline constexpr const char* HatColorRed = "HatColorRed";
inline constexpr const char* HatColorGreen = "HatColorGreen";
inline constexpr const char* HatColorBlue = "HatColorBlue";
inline constexpr const char* Language = "LANGUAGE";
inline constexpr const char* ChosenCharacter = "CHOSENCHARACTER";  // int: the character selector's choice
inline constexpr const char* ChosenWeapon = "CHOSENWEAPON";        // int: the shop index last chosen
inline constexpr const char* MatchesPlayed = "MATCHESPLAYED";      // int: matches played to their end
inline constexpr const char* KillsInMatches = "KILLSINMATCHES";    // int: the kills of those matches

inline constexpr const char* Locale = "locale";  // int: language of the loaded string table

}  // namespace Morvet::PreferenceKeys
