#include "view/customise/MenuPortrait.h"

#include "persistence/DataCarrier.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "sim/character/PlayerController.h"
#include "view/character/CharacterPresentation.h"
#include "view/dressing/CosmeticsManager.h"

namespace Morvet {

PlayerController* CreatePreviewCharacter(platform::World& w, const std::string& blueprint,
                                         platform::GameObject& handler) {
  if (!w.HasBlueprint(blueprint)) {
    platform::log::Error("preview character: no blueprint \"", blueprint, "\"");
    return nullptr;
  }
  PlayerController* pc = nullptr;
  {
    // Marked as a preview before it wakes: no physics, no network, no match.
    platform::World::ConstructionScope scope(w);
    platform::GameObject* o = w.Instantiate(blueprint, handler.transform().position(), 0, &handler.transform());
    pc = o ? o->GetComponent<PlayerController>() : nullptr;
    if (pc) pc->forPreview = true;
  }
  if (!pc) return nullptr;
  pc->SetAsPreview();
  DressBody(*pc);
  return pc;
}

std::vector<float> MenuPortrait::Selections() const {
  const DataCarrier& d = DataCarrier::Of(context());
  const Cosmetics c = CarriedCosmetics(context());
  return {static_cast<float>(d.chosenCharacter),
          static_cast<float>(c.hat),
          static_cast<float>(c.bodys),
          static_cast<float>(c.eye),
          static_cast<float>(c.pupil),
          static_cast<float>(c.mouth),
          static_cast<float>(c.hair),
          static_cast<float>(c.glasses),
          static_cast<float>(c.mask),
          static_cast<float>(c.cosmetic),
          d.bodyColorPicked ? 1.0f : 0.0f,
          d.selectedColor.r,
          d.selectedColor.g,
          d.selectedColor.b,
          d.eyeColor.r,
          d.eyeColor.g,
          d.eyeColor.b,
          d.hatColor.r,
          d.hatColor.g,
          d.hatColor.b};
}

void MenuPortrait::LateUpdate() {
  std::vector<float> now = Selections();
  if (preview_ && now == shownSelections_) return;
  platform::GameObject* handler = previewHandler.Get();
  if (!handler) return;
  const bool newCharacter = !preview_ || shownSelections_.empty() || now.front() != shownSelections_.front();
  shownSelections_ = std::move(now);
  if (newCharacter) {
    if (PlayerController* old = preview_.Get()) world().Destroy(&old->gameObject());
    preview_ = CreatePreviewCharacter(world(), playerPrefab, *handler);
  }
  PlayerController* pc = preview_.Get();
  CosmeticsManager* dress = pc ? pc->GetComponent<CosmeticsManager>() : nullptr;
  // Dressed without saving: the menu's unsaved selections stay unsaved.
  if (dress) dress->Dress(CarriedCosmetics(context()));
  if (platform::Image* icon = plainIcon.Get()) icon->SetEnabled(!dress);
}

}  // namespace Morvet
