#pragma once
// The connector's values a host or tester sets without rebuilding
// ("online.requiredPlayers", bot timings, bot name stems, region, ...).
#include <string>
#include <vector>

namespace platform {
class Context;
}

namespace Morvet {

class Connector;
class MatchReconnect;
struct ConnectionSettings;

// Declares the "online.*" settings table (for --help and --set).
void DeclareOnlineSettings();
// Applies the table to a connector (also sets its map names from the catalogue).
void ApplyOnlineSettings(platform::Context& ctx, Connector& connector);
// Applies the reconnection values ("online.reconnect*") to a match's reconnection.
void ApplyReconnectSettings(platform::Context& ctx, MatchReconnect& reconnect);
// The scene a complete room loads ("online.gameScene").
std::string GameSceneName(platform::Context& ctx);
// Applies "online.region" to the stored connection settings.
void ApplyConnectionSettings(platform::Context& ctx, ConnectionSettings& stored);
// The region codes the menu offers, in button order.
const std::vector<std::string>& MenuRegionCodes();
// True for one of MenuRegionCodes.
bool IsMenuRegion(const std::string& code);

}  // namespace Morvet
