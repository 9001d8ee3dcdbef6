#include "GameSetup.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "SandboxScene.h"
#include "ShowcaseScene.h"
#include "localization/ClientStartup.h"
#include "persistence/GameData.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#ifndef __EMSCRIPTEN__
#include "referee/RefereeService.h"
#endif
#include "scenes/MainMenuScene.h"
#include "scenes/MatchScene.h"
#include "sim/online/OnlineSettings.h"
#include "view/device/Platform.h"

namespace arena {

std::string UserSettingsFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // A variable that is set but empty counts as unset. Without XDG_CONFIG_HOME the path is
  // $HOME/.config/arena/settings.conf; without either the result is empty and CreateClient skips
  // the user's file.
  std::filesystem::path base = xdg && *xdg     ? std::filesystem::path(xdg)
                               : home && *home ? std::filesystem::path(home) / ".config"
                                               : std::filesystem::path();
  return base.empty() ? std::string() : (base / "arena" / "settings.conf").string();
}

void DeclareSettings() {
  DeclareSandboxSettings();
  DeclareShowcaseSettings();
  Morvet::DeclareStartupSettings();
  Morvet::DeclareMatchSettings();
  Morvet::DeclareOnlineSettings();
  Morvet::DeclareFrontendSettings();
  Morvet::Platform::DeclareControlSettings();
  DeclareServiceSettings();
#ifndef __EMSCRIPTEN__
  referee::DeclareRefereeSettings();  // the embedded service's
#endif
}

std::unique_ptr<platform::Context> CreateClient(const GameOptions& options, std::string* error) {
  platform::ContextOptions co;
  co.name = "arena";
  co.seed = options.seed >= 0 ? static_cast<std::uint64_t>(options.seed)
                              : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  auto ctx = std::make_unique<platform::Context>(co);

  auto& settings = ctx->Get<platform::Settings>();
  // The user's settings file first; files and --set given on the command line
  // override it.
  std::vector<std::string> files;
  if (auto user = UserSettingsFile(); !user.empty()) files.push_back(user);
  files.insert(files.end(), options.settingsFiles.begin(), options.settingsFiles.end());
  for (auto& file : files) {
    std::vector<std::string> errors;
    if (!settings.LoadFile(file, &errors)) {
      if (error) *error = errors.empty() ? "cannot read " + file : errors.front();
      return nullptr;
    }
  }
  for (auto& a : options.assignments) {
    if (!settings.SetAssignment(a, error)) return nullptr;
  }
  if (!options.content.empty()) ctx->Get<platform::Resources>().SetRoot(options.content);

  // The preference store in the data folder, the fonts, the carried
  // selections and the language (first opening or load).
  Morvet::StartupOptions startup;
  startup.dataDir = options.dataDir;
  Morvet::StartClient(*ctx, startup);
  // The game data (coins of matches, ...) is loaded now and kept for the session.
  Morvet::GameData::Ins(*ctx);

  RegisterSandboxScene(*ctx);
  RegisterShowcaseScene(*ctx);
  if (options.player) {
    if (!AttachServiceConnection(*ctx, options.service, error)) return nullptr;
    if (!SetUpPlayer(*ctx, options.play, error)) return nullptr;
  }

  if (!ctx->scenes().Has(options.scene)) {
    if (error) *error = "no scene named \"" + options.scene + "\"";
    return nullptr;
  }
  ctx->scenes().LoadScene(options.scene);
  platform::log::Info("arena: starting in scene \"", options.scene, "\"", options.headless ? " (headless)" : "");
  return ctx;
}

}  // namespace arena
