#pragma once
// The protected preference values of the game data, read and written through
// the client's protected accessor (digested keys, enciphered values).
#include <string>
#include <string_view>

namespace platform {
class Context;
class ProtectedPrefs;
}  // namespace platform

namespace Morvet {

class Prefs {
 public:
  explicit Prefs(platform::Context& ctx) : ctx_(&ctx) {}
  static Prefs& Of(platform::Context& ctx);

  // "is_first_time_in_game"; true when absent.
  bool IsFirstTime() const;
  void SetIsFirstTime(bool value);
  // "player_id", "player_name": empty when absent.
  std::string playerId() const;
  void SetPlayerId(std::string_view value);
  std::string playerName() const;
  void SetPlayerName(std::string_view value);
  // "best_score", "sprite_order": 0 when absent.
  int bestScore() const;
  void SetBestScore(int value);
  int spriteOrder() const;
  void SetSpriteOrder(int value);
  // "game_data_": the game-data document; empty when absent.
  std::string gameData() const;
  void SetGameData(std::string_view value);

 private:
  platform::ProtectedPrefs& accessor() const;
  platform::Context* ctx_;
};

}  // namespace Morvet
