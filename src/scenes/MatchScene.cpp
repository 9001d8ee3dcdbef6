#include "scenes/MatchScene.h"

#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/settings/SettingsTable.h"
#include "scenes/CombatBlueprints.h"
#include "scenes/MatchHudBuilder.h"
#include "sim/bots/AIController.h"
#include "sim/bots/BotSpawner.h"
#include "sim/character/MapFixtures.h"
#include "sim/match/GameManager.h"
#include "sim/match/GameMapBuilder.h"
#include "sim/match/MapCatalog.h"
#include "view/character/CharacterPresentation.h"
#include "view/character/MapFixtureLooks.h"
#include "view/device/KeepScreenAwake.h"

namespace Morvet {

namespace {

using Row = platform::SettingsTable<GameManager>::Row;

const platform::SettingsTable<GameManager>& MatchSettings() {
  static const platform::SettingsTable<GameManager> table{
      "match",
      {
          Row{"match.gameLength", &GameManager::gameLength, 120, 10, 3600, "match length in seconds"},
          Row{"match.preparationTime", &GameManager::preparationTime, 3, 0, 60,
              "countdown in seconds once everyone is ready"},
          Row{"match.respawnTime", &GameManager::respawnTime, 5, 0, 60, "seconds from death to respawn"},
          Row{"match.invulnerabilityDuration", &GameManager::invulnerabilityDuration, 3.0f, 0, 30,
              "seconds a character is invulnerable after spawning"},
          Row{"match.multikillDuration", &GameManager::multikillDuration, 3.0f, 0.1, 30,
              "seconds within which kills chain into a multikill"},
          Row{"match.showEnemyHealth", &GameManager::showEnemyHealth, false, "floating health bars over opponents too"},
          Row{"match.damagePopups", &GameManager::damagePopups, true, "damage numbers over hit characters"},
          Row{"match.allowHurtingSelf", &GameManager::allowHurtingSelf, false, "own explosions hurt their thrower"},
          Row{"match.deadZone", &GameManager::deadZone, true, "falling into the map's dead zone kills"},
          Row{"match.doCamShakesOnDamage", &GameManager::doCamShakesOnDamage, true,
              "the camera shakes when the local player is hurt"},
          Row{"match.camShakeAmount", &GameManager::camShakeAmount, 0.3f, 0, 5, "strength of that shake"},
          Row{"match.camShakeDuration", &GameManager::camShakeDuration, 0.1f, 0, 2,
              "duration of that shake in seconds"},
          Row{"match.playerPrefab", &GameManager::playerPrefab, std::string("Player"), "blueprint of the character"},
      }};
  return table;
}

}  // namespace

void DeclareMatchSettings() {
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

void RegisterMatchScene(platform::Context& ctx, const std::string& sceneName) {
  DeclareMatchSettings();
  RegisterMapFixtureBlueprint(ctx.world());
  ctx.scenes().Register(sceneName, [&ctx](platform::World& world) {
    const auto& resources = ctx.Get<platform::Resources>();
    MapCatalog catalog = MapCatalog::Load(resources);
    for (auto& e : catalog.errors()) platform::log::Error(e);
    platform::GameObject* mapsRoot = world.CreateObject("Maps");
    std::vector<GameMap*> built = BuildCatalogMaps(world, resources, catalog, &mapsRoot->transform());
    platform::GameObject* manager = world.CreateObject("GameManager");
    manager->AddComponent<KeepScreenAwake>();
    GameManager* gm = manager->AddComponent<GameManager>();
    manager->AddComponent<CharacterPresentation>()->gm = gm;
    ApplyMatchSettings(ctx, *gm);
    gm->multiKillMessages = LoadMultikillTable(resources);
    for (std::size_t i = 0; i < built.size(); ++i) {
      if (built[i]) AttachMapFixtures(*built[i], static_cast<int>(i));
      if (built[i]) DressMapFixtures(*built[i]);
      gm->maps.emplace_back(built[i]);
    }
    InstallCombat(ctx, world, *gm);
    RegisterBotSpawnerBlueprint(world);
    BuildMatchHud(world, *gm);
  });
}

}  // namespace Morvet
