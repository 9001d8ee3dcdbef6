#include "sim/online/OnlineSettings.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/settings/SettingsTable.h"
#include "sim/map/MapCatalog.h"
#include "sim/online/Connector.h"
#include "sim/online/MatchReconnect.h"

namespace Morvet {

namespace {

// Shared by the table row and the lookup in GameSceneName, which finds the row by this name.
constexpr const char* kGameSceneSetting = "online.gameScene";

using Row = platform::SettingsTable<Connector>::Row;

const platform::SettingsTable<Connector>& ConnectorSettings() {
  static const platform::SettingsTable<Connector> table{
      "online",
      {
          Row{"online.requiredPlayers", &Connector::requiredPlayers, 1, 64,
              "participants (people and bots) of a public room this client creates"},
          Row{"online.createBots", &Connector::createBots, "the master client of a waiting public room adds bots"},
          Row{"online.startCreatingBotsAfter", &Connector::startCreatingBotsAfter, 0, 600,
              "seconds in a new public room before bots start coming"},
          Row{"online.minBotCreationTime", &Connector::minBotCreationTime, 0, 600,
              "shortest gap in seconds between two bots"},
          Row{"online.maxBotCreationTime", &Connector::maxBotCreationTime, 0, 600,
              "longest gap in seconds between two bots"},
          Row{"online.botPrefixes", &Connector::botPrefixes, "bot name stems, comma-separated (at least one)"},
          Row{"online.botHatCount", &Connector::fallbackHatCount, 0, 1000,
              "hats a bot draws from when the menu has no item catalogue"},
          Row{kGameSceneSetting, &Connector::gameSceneName, "scene loaded for a complete room"},
      }};
  return table;
}

const platform::SettingsTable<ConnectionSettings>& ConnectionSettingsTable() {
  static const platform::SettingsTable<ConnectionSettings> table{
      "online",
      {
          {"online.region", &ConnectionSettings::fixedRegion, "region asked for at connection (eu, us, asia, ru, za)"},
      }};
  return table;
}

const platform::SettingsTable<MatchReconnect>& ReconnectSettings() {
  static const platform::SettingsTable<MatchReconnect> table{
      "online",
      {
          {"online.reconnectAttempts", &MatchReconnect::attempts, 1, 100,
           "tries to reach the room service again after losing it in a match"},
          {"online.reconnectFirstAfter", &MatchReconnect::firstTryAfter, 0, 600,
           "seconds from losing the room service in a match to the first try"},
          {"online.reconnectEvery", &MatchReconnect::betweenAttempts, 0, 600,
           "seconds from a failed try to reach the room service to the next"},
          {"online.reconnectTimeout", &MatchReconnect::tryTimeout, 0.5, 60,
           "seconds a try waits for the room service's answer"},
      }};
  return table;
}

}  // namespace

void DeclareOnlineSettings() {
  ConnectorSettings().Declare();
  ConnectionSettingsTable().Declare();
  ReconnectSettings().Declare();
}

void ApplyReconnectSettings(platform::Context& ctx, MatchReconnect& reconnect) {
  ReconnectSettings().Apply(ctx.Get<platform::Settings>(), reconnect);
}

std::string GameSceneName(platform::Context& ctx) {
  const platform::Settings& settings = ctx.Get<platform::Settings>();
  for (const auto& row : ConnectorSettings().rows())
    if (row.def.name == kGameSceneSetting) {
      // A value that was set wins over the row's default, so with nothing set the result is
      // "Game". If no row matches or the value is not text, the function returns an empty string.
      const platform::SettingValue v =
          settings.IsSet(row.def.name) ? settings.Value(row.def.name) : row.def.defaultValue;
      if (const auto* scene = std::get_if<std::string>(&v)) return *scene;
    }
  return {};
}

void ApplyConnectionSettings(platform::Context& ctx, ConnectionSettings& stored) {
  ConnectionSettingsTable().Apply(ctx.Get<platform::Settings>(), stored);
}

// The order also matches Connector::ServerList: index 2 is "asia" in both.
const std::vector<std::string>& MenuRegionCodes() {
  static const std::vector<std::string> codes{"eu", "us", "asia", "ru", "za"};
  return codes;
}

// The comparison is exact, so "EU" is not accepted.
bool IsMenuRegion(const std::string& code) {
  const auto& codes = MenuRegionCodes();
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void ApplyOnlineSettings(platform::Context& ctx, Connector& c) {
  ConnectorSettings().Apply(ctx.Get<platform::Settings>(), c);
  // Each row checks only its own range of 0 to 600, so the pair can still arrive reversed. A
  // minimum of 5 with the default maximum of 4 gives 5 for both, and bots then come at a steady 5
  // seconds.
  if (c.maxBotCreationTime < c.minBotCreationTime) {
    platform::log::Warn("online: maxBotCreationTime is below minBotCreationTime; using the minimum for both");
    c.maxBotCreationTime = c.minBotCreationTime;
  }
  // CreateABot adds no bot at all without a stem, so the list must not stay empty.
  if (c.botPrefixes.empty()) {
    platform::log::Warn("online: botPrefixes lists no name stem; bots are called \"Bot\"");
    c.botPrefixes = {"Bot"};
  }
  // Catalogue errors are logged and do not stop the menu. Rooms carry a map as an index into these
  // names, so their order has to agree between clients.
  MapCatalog catalog = MapCatalog::Load(ctx.Get<platform::Resources>());
  for (auto& e : catalog.errors()) platform::log::Error(e);
  c.maps = catalog.names();
}

}  // namespace Morvet
