/*
 * Names the stored values for two separate places: Prefs uses some as preference keys, GameData
 * uses others as members of its JSON document. Changing a string makes values already stored under
 * the old one unreachable.
 */
#pragma once
// Keys of the game-data values behind the protected accessor (and the JSON
// keys of the game-data document).
namespace Morvet::PrefConstants {

inline constexpr const char* COINS = "coins";
inline constexpr const char* IS_FIRST_TIME = "is_first_time_in_game";
inline constexpr const char* MUSIC_VOL = "music_volume";
inline constexpr const char* SOUND_VOL = "sound_volume";
// The text is part of the stored format and has to stay exactly as spelled.
inline constexpr const char* USER_RATED = "use_rated";
inline constexpr const char* LANGUAGE = "language";
// Used in both places, like BEST_SCORE, and the two stored values are independent of each other.
inline constexpr const char* CUR_PLAYER_ID = "player_id";
inline constexpr const char* PLAYER_NAME = "player_name";
inline constexpr const char* BEST_SCORE = "best_score";
inline constexpr const char* REACHED_LEVEL = "reached_level";
inline constexpr const char* ACTION_DATA = "action";
inline constexpr const char* GAME_DATA = "game_data_";
inline constexpr const char* SPRITE_ORDER = "sprite_order";
inline constexpr const char* PLAYER_DATA = "player_data";
inline constexpr const char* SKILL_DATA = "skill_data";
inline constexpr const char* WORLD_DATA = "world_data";
inline constexpr const char* CUR_WORLD_ID = "world_id";
inline constexpr const char* TUTORIAL_PASSED = "tutorial_passed";

}  // namespace Morvet::PrefConstants
