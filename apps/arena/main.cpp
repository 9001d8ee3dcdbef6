// The game. With --headless it runs its frame loop without a window (tests,
// soak runs, bot matches); a scene is chosen by name.
#include <cstdio>
#include <string>

#include "GameSetup.h"
#include "InputScriptRun.h"
#include "ShowcaseScene.h"
#include "WindowMode.h"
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
      {"fullscreen", "", "start the window in fullscreen (F11 or Alt+Enter toggles it)"},
      {"no-vsync", "", "do not wait for the display's refresh"},
      {"renderer", "auto|accelerated|software",
       "how the window is drawn (default auto: accelerated, unless the GL found draws on the CPU)"},
      {"screenshot", "FILE", "write the last of --frames N frames (default 60) to a PNG file"},
      {"scene", "NAME",
       "scene to start in (default: " + std::string(arena::kDefaultScene) + " headless, " + arena::kMenuScene +
           " in a window)"},
      {"frames", "N", "stop after N frames"},
      {"frame-stats", "SECONDS", "log the frame rate, work per frame and CPU use every SECONDS"},
      {"frame-rate", "FPS", "target frames per second (default 60; 0 = as fast as possible, 1/60 s per frame)"},
      {"seed", "S", "seed of the random source (default: from the clock)"},
      {"content", "DIR", "content folder (maps, data, tables, sprites, sounds)"},
      {"data-dir", "DIR", "folder of the preference store (default: the per-user data folder)"},
      {"settings", "FILE", "read settings from FILE (name = value lines)"},
      {"set", "NAME=VALUE", "override one setting (repeatable; see the list below)"},
      // Playing as a player (any of these starts in the menu scene):
      {"server", "HOST:PORT",
       "room service to play on, ws://HOST:PORT over WebSocket (default: the region table, else the embedded service)"},
      {"region", "R", "region asked for (default: the setting online.region)"},
      {"name", "N", "nickname shown to the others"},
      {"find-match", "", "press find match once connected (again after every match)"},
      {"autopilot", "", "the local character is driven by the bot brain instead of input"},
      {"matches", "K", "play K matches in a row, returning to the menu in between, then exit"},
      {"report", "FILE", "after each match append one JSON line with its results to FILE"},
      {"create-game", "map=M,size=N,bots=B",
       "create a custom game (map index or name, room size, bots true/false) once connected and press start "
       "once the room is complete (at once with bots)"},
      {"join-game", "NAME", "join the custom game NAME as soon as the lobby lists it"},
      {"say", "TEXT", "post TEXT once in the room's chat"},
      {"browse", "", "open the custom-game browser once connected"},
      {"input-script", "FILE", "play the timed input events of FILE (see docs/input-script.md)"},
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

  long long frames = -1, frameRate = 60, seed = -1, matches = 0, statsSeconds = 0;
  if (!cli.IntValue("frames", 0, 1LL << 40, frames, &error) ||
      !cli.IntValue("frame-stats", 1, 3600, statsSeconds, &error) ||
      !cli.IntValue("matches", 1, 1000000, matches, &error) ||
      !cli.IntValue("frame-rate", 0, 1000, frameRate, &error) || !cli.IntValue("seed", 0, 1LL << 62, seed, &error)) {
    std::fprintf(stderr, "arena: %s\n", error.c_str());
    return 2;
  }

  arena::GameOptions options;
  options.headless = cli.Has("headless");
  // The window opens on the main menu; headless runs default to the sandbox.
  options.scene = cli.Value("scene").value_or(
      std::string(options.headless ? arena::kDefaultScene : std::string_view(arena::kMenuScene)));
  options.content = cli.Value("content").value_or("");
  options.dataDir = cli.Value("data-dir").value_or("");
  options.settingsFiles = cli.Values("settings");
  options.assignments = cli.Values("set");
  options.seed = seed;
  options.service.server = cli.Value("server").value_or("");
  options.service.region = cli.Value("region").value_or("");
  options.service.nickname = cli.Value("name").value_or("");
  options.play.findMatch = cli.Has("find-match");
  options.play.autopilot = cli.Has("autopilot");
  options.play.matches = static_cast<int>(matches);
  options.play.reportFile = cli.Value("report").value_or("");
  options.play.createGame = cli.Value("create-game").value_or("");
  options.play.joinGame = cli.Value("join-game").value_or("");
  options.play.say = cli.Value("say").value_or("");
  options.play.browse = cli.Has("browse");
  if (cli.Has("create-game") && options.play.createGame.empty()) {
    std::fprintf(stderr, "arena: --create-game wants map=M,size=N,bots=B\n");
    return 2;
  }
  for (const char* o : {"server", "region", "name", "find-match", "autopilot", "matches", "report", "create-game",
                        "join-game", "say", "browse"})
    options.player = options.player || cli.Has(o);
  if (options.player && !cli.Has("scene")) options.scene = arena::kMenuScene;
  options.player = options.player || options.scene == arena::kMenuScene;

  if (options.headless && cli.Has("screenshot")) {
    std::fprintf(stderr, "arena: --screenshot needs a window (drop --headless)\n");
    return 2;
  }
  arena::LoadedInputScript script;
  if (auto file = cli.Value("input-script")) {
    if (!arena::LoadInputScript(*file, options.headless, script, &error)) {
      std::fprintf(stderr, "arena: %s\n", error.c_str());
      return 2;
    }
  }
  InstallStopSignals();
  std::unique_ptr<Context> ctx = arena::CreateClient(options, &error);
  if (!ctx) {
    std::fprintf(stderr, "arena: %s\n", error.c_str());
    return 2;
  }
  if (!options.headless) {
    arena::WindowOptions window;
    window.fullscreen = cli.Has("fullscreen");
    window.vsync = !cli.Has("no-vsync");
    const std::string renderer = cli.Value("renderer").value_or("auto");
    if (renderer == "accelerated") window.renderer = platform::RendererChoice::Accelerated;
    else if (renderer == "software") window.renderer = platform::RendererChoice::Software;
    else if (renderer != "auto") {
      std::fprintf(stderr, "arena: --renderer wants auto, accelerated or software\n");
      return 2;
    }
    window.screenshot = cli.Value("screenshot").value_or("");
    window.maxFrames = !window.screenshot.empty() && frames < 0 ? 60 : frames;
    window.frameRate = static_cast<int>(frameRate);
    window.statsSeconds = static_cast<double>(statsSeconds);
    window.script = &script;
    return arena::RunWindowed(*ctx, window);
  }
  if (script.loaded) arena::PlayInputScript(*ctx, script, nullptr, nullptr);
  FrameLoopOptions loop;
  loop.maxFrames = frames;
  loop.frameRate = static_cast<int>(frameRate);
  loop.statsSeconds = static_cast<double>(statsSeconds);
  std::int64_t ran = RunFrames(*ctx, loop);
  log::Info("arena: stopped after ", ran, " frames");
  return ctx->exitCode();
}
