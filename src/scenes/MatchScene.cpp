#include "scenes/MatchScene.h"

#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "scenes/CombatBlueprints.h"
#include "scenes/MatchHudBuilder.h"
#include "sim/bots/AIController.h"
#include "sim/bots/BotSpawner.h"
#include "sim/character/MapFixtures.h"
#include "sim/match/GameManager.h"
#include "sim/match/GameMapBuilder.h"
#include "sim/match/MapCatalog.h"
#include "view/character/CharacterPresentation.h"
#include "view/device/KeepScreenAwake.h"

namespace Morvet {

void DeclareMatchSettings() {
  DeclareBotSettings();
  platform::SettingsRegistry::Declare(
      "match", {
                   {"match.gameLength", 120, 10, 3600, "match length in seconds"},
                   {"match.preparationTime", 3, 0, 60, "countdown in seconds once everyone is ready"},
                   {"match.respawnTime", 5, 0, 60, "seconds from death to respawn"},
                   {"match.invulnerabilityDuration", 3.0f, 0, 30, "seconds a character is invulnerable after spawning"},
                   {"match.multikillDuration", 3.0f, 0.1, 30, "seconds within which kills chain into a multikill"},
                   {"match.showEnemyHealth", false, 0, 1, "floating health bars over opponents too"},
                   {"match.damagePopups", true, 0, 1, "damage numbers over hit characters"},
                   {"match.allowHurtingSelf", false, 0, 1, "own explosions hurt their thrower"},
                   {"match.deadZone", true, 0, 1, "falling into the map's dead zone kills"},
                   {"match.doCamShakesOnDamage", true, 0, 1, "the camera shakes when the local player is hurt"},
                   {"match.camShakeAmount", 0.3f, 0, 5, "strength of that shake"},
                   {"match.camShakeDuration", 0.1f, 0, 2, "duration of that shake in seconds"},
                   {"match.playerPrefab", std::string("Player"), 0, 0, "blueprint of the character"},
               });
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
  const auto& s = ctx.Get<platform::Settings>();
  gm.gameLength = s.Int("match.gameLength");
  gm.preparationTime = s.Int("match.preparationTime");
  gm.respawnTime = s.Int("match.respawnTime");
  gm.invulnerabilityDuration = s.Float("match.invulnerabilityDuration");
  gm.multikillDuration = s.Float("match.multikillDuration");
  gm.showEnemyHealth = s.Bool("match.showEnemyHealth");
  gm.damagePopups = s.Bool("match.damagePopups");
  gm.allowHurtingSelf = s.Bool("match.allowHurtingSelf");
  gm.deadZone = s.Bool("match.deadZone");
  gm.doCamShakesOnDamage = s.Bool("match.doCamShakesOnDamage");
  gm.camShakeAmount = s.Float("match.camShakeAmount");
  gm.camShakeDuration = s.Float("match.camShakeDuration");
  gm.playerPrefab = s.String("match.playerPrefab");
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
      gm->maps.emplace_back(built[i]);
    }
    InstallCombat(ctx, world, *gm);
    RegisterBotSpawnerBlueprint(world);
    BuildMatchHud(world, *gm);
  });
}

}  // namespace Morvet
