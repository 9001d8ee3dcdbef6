// The game. With --headless it runs its frame loop without a window (tests,
// soak runs, bot matches); a scene is chosen by name.
#include <cstdio>
#include <string>

#include "GameSetup.h"
#include "platform/app/CommandLine.h"
#include "platform/app/FrameLoop.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/settings/Settings.h"

using namespace platform;

int main(int argc, char** argv) {
  CommandLine cli({
      {"help", "", "show this help and the settings, then exit"},
      {"headless", "", "run without a window (no display or audio needed)"},
      {"scene", "NAME", "scene to start in (default: " + std::string(arena::kDefaultScene) + ")"},
      {"frames", "N", "stop after N frames"},
      {"frame-rate", "FPS", "target frames per second (default 60; 0 = as fast as possible, 1/60 s per frame)"},
      {"seed", "S", "seed of the random source (default: from the clock)"},
      {"content", "DIR", "content folder (maps, data, tables, sprites, sounds)"},
      {"data-dir", "DIR", "folder of the preference store (default: the per-user data folder)"},
      {"settings", "FILE", "read settings from FILE (name = value lines)"},
      {"set", "NAME=VALUE", "override one setting (repeatable; see the list below)"},
  });
  arena::DeclareSettings();
  std::string error;
  if (!cli.Parse(argc, argv, &error)) {
    std::fprintf(stderr, "arena: %s\nTry 'arena --help'.\n", error.c_str());
    return 2;
  }
  if (cli.Has("help")) {
    std::printf("%s\nSettings (--set NAME=VALUE):%s\n", cli.Usage("arena", "The arena shooter.").c_str(),
                SettingsRegistry::HelpText().c_str());
    return 0;
  }

  long long frames = -1, frameRate = 60, seed = -1;
  if (!cli.IntValue("frames", 0, 1LL << 40, frames, &error) ||
      !cli.IntValue("frame-rate", 0, 1000, frameRate, &error) ||
      !cli.IntValue("seed", 0, 1LL << 62, seed, &error)) {
    std::fprintf(stderr, "arena: %s\n", error.c_str());
    return 2;
  }

  arena::GameOptions options;
  options.headless = cli.Has("headless");
  options.scene = cli.Value("scene").value_or(std::string(arena::kDefaultScene));
  options.content = cli.Value("content").value_or("");
  options.dataDir = cli.Value("data-dir").value_or("");
  options.settingsFiles = cli.Values("settings");
  options.assignments = cli.Values("set");
  options.seed = seed;

  if (!options.headless) log::Warn("arena: this build has no window yet; running headless");
  InstallStopSignals();
  std::unique_ptr<Context> ctx = arena::CreateClient(options, &error);
  if (!ctx) {
    std::fprintf(stderr, "arena: %s\n", error.c_str());
    return 2;
  }
  FrameLoopOptions loop;
  loop.maxFrames = frames;
  loop.frameRate = static_cast<int>(frameRate);
  std::int64_t ran = RunFrames(*ctx, loop);
  log::Info("arena: stopped after ", ran, " frames");
  return ctx->exitCode();
}
