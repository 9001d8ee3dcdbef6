/*
 * Maps each named value to one key of the protected store. Nothing is cached: every call fetches
 * the accessor from the context and reads or writes there, so the context must outlive this
 * object.
 */
#include "persistence/Prefs.h"

#include "persistence/PrefConstants.h"
#include "platform/core/Context.h"
#include "platform/prefs/ClientStorage.h"
#include "platform/prefs/ProtectedPrefs.h"

namespace Morvet {

Prefs& Prefs::Of(platform::Context& ctx) { return ctx.Get<Prefs>(); }

platform::ProtectedPrefs& Prefs::accessor() const { return platform::ProtectedPrefsOf(*ctx_); }

// The default of true sends a store without this key down GameData's path for creating a new
// document.
bool Prefs::IsFirstTime() const { return accessor().GetBool(PrefConstants::IS_FIRST_TIME, true); }
void Prefs::SetIsFirstTime(bool value) { accessor().SetBool(PrefConstants::IS_FIRST_TIME, value); }
std::string Prefs::playerId() const { return accessor().GetString(PrefConstants::CUR_PLAYER_ID); }
void Prefs::SetPlayerId(std::string_view value) { accessor().SetString(PrefConstants::CUR_PLAYER_ID, value); }
std::string Prefs::playerName() const { return accessor().GetString(PrefConstants::PLAYER_NAME); }
void Prefs::SetPlayerName(std::string_view value) { accessor().SetString(PrefConstants::PLAYER_NAME, value); }
// Separate from the "best_score" inside the game-data document: setting one leaves the other as it
// was. The same holds for the player id above.
int Prefs::bestScore() const { return accessor().GetInt(PrefConstants::BEST_SCORE); }
void Prefs::SetBestScore(int value) { accessor().SetInt(PrefConstants::BEST_SCORE, value); }
int Prefs::spriteOrder() const { return accessor().GetInt(PrefConstants::SPRITE_ORDER); }
void Prefs::SetSpriteOrder(int value) { accessor().SetInt(PrefConstants::SPRITE_ORDER, value); }
std::string Prefs::gameData() const { return accessor().GetString(PrefConstants::GAME_DATA); }
void Prefs::SetGameData(std::string_view value) { accessor().SetString(PrefConstants::GAME_DATA, value); }

}  // namespace Morvet
