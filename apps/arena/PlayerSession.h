#pragma once
// Playing as a player: the scenes a player goes through ("MainMenu" with the
// connector, "LoadingScreen", the game scene) and the session that drives a
// headless run — it presses find match in the menu, reports each finished
// match as one JSON line, adds the coin reward to the preference store,
// returns to the menu, and ends the program after the requested number of
// matches (exit 0) or when the service is lost (exit 3; in a match only once
// going back into it failed). A window never closes for a lost service.
#include <string>
#include <vector>

namespace platform {
class Context;
}

namespace arena {

// A custom game to create: map index, room size and the bots option.
struct CustomGameOptions {
  int map = 0;
  int size = 2;
  bool bots = false;
};

struct PlayerOptions {
  bool findMatch = false;  // press find match once connected (again after every match)
  // "map=M,size=N,bots=B": create that custom game once connected (again
  // after every match) and press start once the room is complete.
  std::string createGame;
  std::string joinGame;    // join the custom game of this name as soon as it is listed
  std::string say;         // post this chat line once in a room
  bool browse = false;     // open the custom-game browser once connected
  bool autopilot = false;  // the local character is driven by the bot brain
  int matches = 0;         // stop after this many matches (0: keep playing)
  std::string reportFile;  // append one JSON line per finished match
  // The game shows in a window: a lost service leaves it open (the menu says
  // so and connects again) instead of ending the run.
  bool window = false;
};

inline constexpr const char* kMenuScene = "MainMenu";

// Reads "map=M,size=N,bots=B" (any order, each optional; M a map index or
// name of `maps`, B true/false/yes/no/1/0). False with a message otherwise.
bool ParseCustomGame(const std::string& text, const std::vector<std::string>& maps, CustomGameOptions& out,
                     std::string* error);

// Registers the player's scenes and starts the session; false with a message
// for a malformed --create-game.
bool SetUpPlayer(platform::Context& ctx, const PlayerOptions& options, std::string* error);

}  // namespace arena
