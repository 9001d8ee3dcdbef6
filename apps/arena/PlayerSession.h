#pragma once
// Playing as a player: the scenes a player goes through ("MainMenu" with the
// connector, "LoadingScreen", the game scene) and the session that drives a
// headless run — it presses find match in the menu, reports each finished
// match as one JSON line, adds the coin reward to the preference store,
// returns to the menu, and ends the program after the requested number of
// matches (exit 0) or when the service is lost (exit 3).
#include <string>

namespace platform {
class Context;
}

namespace arena {

struct PlayerOptions {
  bool findMatch = false;  // press find match once connected (again after every match)
  bool autopilot = false;  // the local character is driven by the bot brain
  int matches = 0;         // stop after this many matches (0: keep playing)
  std::string reportFile;  // append one JSON line per finished match
};

inline constexpr const char* kMenuScene = "MainMenu";

// Registers the player's scenes and starts the session.
void SetUpPlayer(platform::Context& ctx, const PlayerOptions& options);

}  // namespace arena
