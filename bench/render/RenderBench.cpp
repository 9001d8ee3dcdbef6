// Frame times of the showcase scene (a map, N running characters, HUD) in a
// 1280x720 window, drawn by the SDL backend without vsync. Run it under Xvfb:
//   xvfb-run -s "-screen 0 1280x720x24" build/bench/render/arena-render-bench [--software | --accelerated]
// Prints the median and the 99th percentile of whole frames (logic, drawing,
// present), and of drawing one more frame (flushed, so the renderer's batched
// work is done) and presenting it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ShowcaseScene.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/settings/Settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 1200, characters = 8, warmup = 120;
  auto renderer = platform::RendererChoice::Automatic;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--software")) renderer = platform::RendererChoice::Software;
    else if (!std::strcmp(argv[i], "--accelerated")) renderer = platform::RendererChoice::Accelerated;
    else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--characters") && i + 1 < argc) characters = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: arena-render-bench [--software | --accelerated] [--frames N] [--characters N]\n");
      return 2;
    }
  }
  platform::log::SetMinLevel(platform::LogLevel::Warning);
  arena::DeclareShowcaseSettings();
  platform::Context ctx(platform::ContextOptions{"bench", 1, nullptr});
  std::string error;
  if (!ctx.Get<platform::Settings>().SetAssignment("showcase.characters=" + std::to_string(characters), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  arena::RegisterShowcaseScene(ctx);
  platform::SdlBackendOptions o;
  o.vsync = false;
  o.audio = false;
  o.renderer = renderer;
  auto backend = platform::SdlBackend::Create(ctx, o, &error);
  if (!backend) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  ctx.scenes().LoadScene(arena::kShowcaseScene);

  SDL_RendererInfo info{};
  SDL_GetRendererInfo(backend->renderer(), &info);
  std::vector<double> frameMs, drawMs, presentMs;
  int sprites = 0;
  for (int i = 0; i < warmup + frames; ++i) {
    auto t0 = Clock::now();
    ctx.Tick(1.0f / 60);  // the frame, including drawing and present
    auto t1 = Clock::now();
    backend->Render();  // drawing alone, into the back buffer again
    SDL_RenderFlush(backend->renderer());
    auto t2 = Clock::now();
    SDL_RenderPresent(backend->renderer());
    auto t3 = Clock::now();
    if (i < warmup) continue;
    auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    frameMs.push_back(ms(t1 - t0));
    drawMs.push_back(ms(t2 - t1));
    presentMs.push_back(ms(t3 - t2));
    sprites = backend->spritesDrawn();
  }
  std::printf("renderer %s (%s), video %s, %d characters, %d sprites drawn, %d frames\n", info.name,
              renderer == platform::RendererChoice::Software      ? "asked for software"
              : renderer == platform::RendererChoice::Accelerated ? "asked for accelerated"
                                                                  : "automatic",
              SDL_GetCurrentVideoDriver(), characters, sprites, frames);
  std::printf("frame  median %.3f ms  p99 %.3f ms\n", Percentile(frameMs, 0.5), Percentile(frameMs, 0.99));
  std::printf("draw   median %.3f ms  p99 %.3f ms\n", Percentile(drawMs, 0.5), Percentile(drawMs, 0.99));
  std::printf("present median %.3f ms  p99 %.3f ms\n", Percentile(presentMs, 0.5), Percentile(presentMs, 0.99));
  return 0;
}
