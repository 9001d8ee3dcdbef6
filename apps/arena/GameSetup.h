#pragma once
// Builds one game client: its context, settings, content root and scenes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PlayerSession.h"
#include "ServiceConnection.h"
#include "platform/core/Context.h"

namespace arena {

inline constexpr std::string_view kDefaultScene = "Sandbox";

struct GameOptions {
  bool headless = true;
  std::string scene;
  std::string content;
  std::string dataDir;
  std::vector<std::string> settingsFiles;
  std::vector<std::string> assignments;
  long long seed = -1;  // < 0: from the clock
  // Playing as a player: the service connection and the player's scenes
  // ("MainMenu", "LoadingScreen", the game scene) are set up.
  bool player = false;
  ServiceOptions service;
  PlayerOptions play;
};

// $XDG_CONFIG_HOME/arena/settings.conf (or ~/.config/...): read at start when
// present.
std::string UserSettingsFile();

// Declares every subsystem's settings table (for parsing and --help).
void DeclareSettings();

// A ready client that starts in options.scene; nullptr with a message when an
// option is wrong (unknown scene, bad setting).
std::unique_ptr<platform::Context> CreateClient(const GameOptions& options, std::string* error);

}  // namespace arena
