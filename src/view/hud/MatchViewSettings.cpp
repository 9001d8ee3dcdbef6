#include "view/hud/MatchViewSettings.h"

#include "platform/core/Context.h"
#include "platform/settings/SettingsTable.h"

namespace Morvet {

namespace {

using Row = platform::SettingsTable<MatchViewSettings>::Row;

const platform::SettingsTable<MatchViewSettings>& Table() {
  static const platform::SettingsTable<MatchViewSettings> table{
      "match",
      {
          Row{"match.damagePopups", &MatchViewSettings::damagePopups, "damage numbers over hit characters"},
          Row{"match.doCamShakesOnDamage", &MatchViewSettings::doCamShakesOnDamage,
              "the camera shakes when the local player is hurt"},
          Row{"match.camShakeAmount", &MatchViewSettings::camShakeAmount, 0, 5, "strength of that shake"},
          Row{"match.camShakeDuration", &MatchViewSettings::camShakeDuration, 0, 2,
              "duration of that shake in seconds"},
      }};
  return table;
}

}  // namespace

void DeclareMatchViewSettings() { Table().Declare(); }

MatchViewSettings ReadMatchViewSettings(platform::Context& ctx) {
  MatchViewSettings settings;
  Table().Apply(ctx.Get<platform::Settings>(), settings);
  return settings;
}

}  // namespace Morvet
