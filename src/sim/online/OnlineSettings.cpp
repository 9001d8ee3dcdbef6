#include "sim/online/OnlineSettings.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "sim/match/MapCatalog.h"
#include "sim/online/Connector.h"

namespace Morvet {

void DeclareOnlineSettings() {
  platform::SettingsRegistry::Declare(
      "online",
      {
          {"online.requiredPlayers", 6, 1, 64, "participants (people and bots) of a public room this client creates"},
          {"online.createBots", true, 0, 1, "the master client of a waiting public room adds bots"},
          {"online.startCreatingBotsAfter", 3.0f, 0, 600, "seconds in a new public room before bots start coming"},
          {"online.minBotCreationTime", 1.0f, 0, 600, "shortest gap in seconds between two bots"},
          {"online.maxBotCreationTime", 4.0f, 0, 600, "longest gap in seconds between two bots"},
          {"online.botPrefixes", std::string("Ace,Blaze,Dash,Echo,Flint,Jinx,Nova,Pixel,Rook,Vex"), 0, 0,
           "bot name stems, comma-separated (at least one)"},
          {"online.botHatCount", 11, 0, 1000, "hats a bot draws from when the menu has no item catalogue"},
          {"online.region", std::string("eu"), 0, 0, "region asked for at connection (eu, us, asia, ru, za)"},
          {"online.gameScene", std::string("Game"), 0, 0, "scene loaded for a complete room"},
      });
}

const std::vector<std::string>& MenuRegionCodes() {
  static const std::vector<std::string> codes{"eu", "us", "asia", "ru", "za"};
  return codes;
}

bool IsMenuRegion(const std::string& code) {
  const auto& codes = MenuRegionCodes();
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    const auto first = item.find_first_not_of(" \t");
    const auto last = item.find_last_not_of(" \t");
    if (first != std::string::npos) out.push_back(item.substr(first, last - first + 1));
    start = end + 1;
  }
  return out;
}

void ApplyOnlineSettings(platform::Context& ctx, Connector& c) {
  const auto& s = ctx.Get<platform::Settings>();
  c.requiredPlayers = s.Int("online.requiredPlayers");
  c.createBots = s.Bool("online.createBots");
  c.startCreatingBotsAfter = s.Float("online.startCreatingBotsAfter");
  c.minBotCreationTime = s.Float("online.minBotCreationTime");
  c.maxBotCreationTime = s.Float("online.maxBotCreationTime");
  if (c.maxBotCreationTime < c.minBotCreationTime) {
    platform::log::Warn("online: maxBotCreationTime is below minBotCreationTime; using the minimum for both");
    c.maxBotCreationTime = c.minBotCreationTime;
  }
  c.botPrefixes = SplitList(s.String("online.botPrefixes"));
  if (c.botPrefixes.empty()) {
    platform::log::Warn("online: botPrefixes lists no name stem; bots are called \"Bot\"");
    c.botPrefixes = {"Bot"};
  }
  c.fallbackHatCount = s.Int("online.botHatCount");
  c.gameSceneName = s.String("online.gameScene");
  MapCatalog catalog = MapCatalog::Load(ctx.Get<platform::Resources>());
  for (auto& e : catalog.errors()) platform::log::Error(e);
  c.maps = catalog.names();
}

}  // namespace Morvet
