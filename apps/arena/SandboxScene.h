#pragma once
// "Sandbox": a small physics scene for trying the engine headless — boxes
// fall onto a platform and come to rest; the scene logs where they settle.
namespace platform {
class Context;
}

namespace arena {
void DeclareSandboxSettings();
void RegisterSandboxScene(platform::Context& ctx);
}  // namespace arena
