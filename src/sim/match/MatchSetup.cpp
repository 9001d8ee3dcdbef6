#include "sim/match/MatchSetup.h"

#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "platform/settings/SettingsTable.h"
#include "sim/bots/AIController.h"
#include "sim/bots/BotSpawner.h"
#include "sim/character/MapFixtures.h"
#include "sim/combat/CombatBlueprints.h"
#include "sim/map/GameMapBuilder.h"
#include "sim/map/MapCatalog.h"
#include "sim/match/GameManager.h"
#include "sim/online/MatchReconnect.h"
#include "sim/online/OnlineSettings.h"

namespace Morvet {

namespace {

using Row = platform::SettingsTable<GameManager>::Row;

const platform::SettingsTable<GameManager>& MatchSettings() {
  static const platform::SettingsTable<GameManager> table{
      "match",
      {
          Row{"match.gameLength", &GameManager::gameLength, 10, 3600, "match length in seconds"},
          Row{"match.preparationTime", &GameManager::preparationTime, 0, 60,
              "countdown in seconds once everyone is ready"},
          Row{"match.readyTimeout", &GameManager::readyTimeout, 1, 600,
              "seconds to wait for everyone to load before starting without them"},
          Row{"match.maxRefusedClaims", &GameManager::maxRefusedClaims, 0, 100000,
              "claims the referee refuses a participant before removing it from the room"},
          Row{"match.judgePlaces", &GameManager::judgePlaces,
              "the referee also judges hits' range and line of sight and the moves characters make"},
          Row{"match.respawnTime", &GameManager::respawnTime, 0, 60, "seconds from death to respawn"},
          Row{"match.invulnerabilityDuration", &GameManager::invulnerabilityDuration, 0, 30,
              "seconds a character is invulnerable after spawning"},
          Row{"match.multikillDuration", &GameManager::multikillDuration, 0.1, 30,
              "seconds within which kills chain into a multikill"},
          Row{"match.showEnemyHealth", &GameManager::showEnemyHealth, "floating health bars over opponents too"},
          Row{"match.allowHurtingSelf", &GameManager::allowHurtingSelf, "own explosions hurt their thrower"},
          Row{"match.deadZone", &GameManager::deadZone, "falling into the map's dead zone kills"},
          Row{"match.coinsPerKill", &GameManager::coinsPerKill, 0, 1000,
              "coins a match pays for each of the local player's kills"},
          Row{"match.playerPrefab", &GameManager::playerPrefab, "blueprint of the character"},
      }};
  return table;
}

}  // namespace

void DeclareMatchRuleSettings() {
  DeclareBotSettings();
  MatchSettings().Declare();
}

std::vector<KillData> LoadMultikillTable(const platform::Resources& resources, const std::string& path) {
  std::vector<KillData> table;
  auto text = resources.LoadText(path);
  if (!text) return table;
  try {
    auto doc = nlohmann::json::parse(*text);
    for (auto& e : doc.at("multiKillMessages")) {
      KillData k;
      k.notify = e.value("notify", true);
      k.message = e.value("message", std::string());
      k.bonusScore = e.value("bonusScore", 0);
      table.push_back(k);
    }
  } catch (const std::exception& e) {
    platform::log::Error(path, ": cannot read the multikill table: ", e.what());
    table.clear();
  }
  return table;
}

void ApplyMatchSettings(platform::Context& ctx, GameManager& gm) {
  MatchSettings().Apply(ctx.Get<platform::Settings>(), gm);
}

void PrepareMatchSimulation(platform::Context& ctx) {
  DeclareMatchRuleSettings();
  RegisterMapFixtureBlueprint(ctx.world());
}

GameManager* BuildMatchSimulation(platform::Context& ctx, platform::World& world) {
  const auto& resources = ctx.Get<platform::Resources>();
  MapCatalog catalog = MapCatalog::Load(resources);
  for (auto& e : catalog.errors()) platform::log::Error(e);
  platform::GameObject* mapsRoot = world.CreateObject("Maps");
  std::vector<GameMap*> built = BuildCatalogMaps(world, resources, catalog, &mapsRoot->transform());
  platform::GameObject* manager = world.CreateObject("GameManager");
  GameManager* gm = manager->AddComponent<GameManager>();
  ApplyReconnectSettings(ctx, *manager->AddComponent<MatchReconnect>());
  ApplyMatchSettings(ctx, *gm);
  gm->multiKillMessages = LoadMultikillTable(resources);
  for (std::size_t i = 0; i < built.size(); ++i) {
    if (built[i]) AttachMapFixtures(*built[i], static_cast<int>(i));
    gm->maps.emplace_back(built[i]);
  }
  InstallCombat(ctx, world, *gm);
  RegisterBotSpawnerBlueprint(world);
  return gm;
}

}  // namespace Morvet
