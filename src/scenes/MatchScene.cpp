#include "scenes/MatchScene.h"

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "scenes/CharacterBlueprint.h"
#include "scenes/MatchHudBuilder.h"
#include "sim/match/GameManager.h"
#include "sim/match/MatchSetup.h"
#include "view/character/CharacterPresentation.h"
#include "view/character/MapFixtureLooks.h"
#include "view/combat/CombatDressers.h"
#include "view/device/KeepScreenAwake.h"
#include "view/effects/EffectBlueprints.h"
#include "view/effects/EffectPlayer.h"
#include "view/hud/MatchViewSettings.h"

namespace Morvet {

void DeclareMatchSettings() {
  DeclareMatchRuleSettings();
  DeclareMatchViewSettings();
}

void RegisterMatchScene(platform::Context& ctx, const std::string& sceneName) {
  DeclareMatchSettings();
  PrepareMatchSimulation(ctx);
  DressCombatBlueprints(ctx, ctx.world(), kCharacterBlueprint);
  ctx.scenes().Register(sceneName, [&ctx](platform::World& world) {
    GameManager* gm = BuildMatchSimulation(ctx, world);
    platform::GameObject& manager = gm->gameObject();
    manager.AddComponent<KeepScreenAwake>();
    auto* presentation = manager.AddComponent<CharacterPresentation>();
    presentation->effects = InstallEffects(ctx, world);
    presentation->damagePopups = ReadMatchViewSettings(ctx).damagePopups;
    for (platform::Ref<GameMap>& map : gm->maps)
      if (GameMap* m = map.Get()) DressMapFixtures(*m);
    BuildMatchHud(world, *gm);
  });
}

}  // namespace Morvet
