#pragma once
// The match's presentation settings: damage numbers over hit characters and
// the camera shake when the local player is hurt. They change what is shown
// only, never the match (its rules are the match manager's settings).
namespace platform {
class Context;
}

namespace Morvet {

struct MatchViewSettings {
  bool damagePopups = true;
  bool doCamShakesOnDamage = true;
  float camShakeAmount = 0.3f;
  float camShakeDuration = 0.1f;
};

// Declares the settings ("match.damagePopups", ...) for --help and --set.
void DeclareMatchViewSettings();
// The current values of `ctx`'s settings.
MatchViewSettings ReadMatchViewSettings(platform::Context& ctx);

}  // namespace Morvet
