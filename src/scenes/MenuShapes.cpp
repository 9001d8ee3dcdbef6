#include "scenes/MenuShapes.h"

#include <string_view>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "scenes/MenuBuilder.h"
#include "view/menu/MenuOrientation.h"

namespace Morvet {

namespace {

platform::RectTransform* FindRect(platform::Transform& t, std::string_view name) {
  for (platform::Transform* c : t.children()) {
    if (c->gameObject().name == name) return c->gameObject().GetComponent<platform::RectTransform>();
    if (platform::RectTransform* found = FindRect(*c, name)) return found;
  }
  return nullptr;
}

}  // namespace

void LayOutForEveryShape(MenuBuilder& ui, platform::GameObject* canvas) {
  auto* shapes = canvas->world().CreateObject("MenuOrientation")->AddComponent<MenuOrientation>();
  shapes->canvas = canvas->GetComponent<platform::Canvas>();
  platform::Transform& root = canvas->transform();
  using Place = MenuOrientation::Place;
  constexpr platform::Vec2 kCentreAnchor{0.5f, 0.5f};
  // Upright, the emblem and the name rise into the tall canvas's top half,
  // the side buttons narrow to stay inside, and the status line moves under
  // the top bar, clear of the bottom buttons.
  struct Upright {
    const char* name;
    Place place;
  };
  for (const Upright& u : {
           Upright{"Emblem", {kCentreAnchor, {0, 340}, {384, 216}}},
           Upright{"ForceGround", {kCentreAnchor, {0, 280}, {360, 360}}},
           Upright{"NameCaption", {kCentreAnchor, {0, 170}, {360, 32}}},
           Upright{"PlayerName", {kCentreAnchor, {0, 130}, {360, 52}}},
           Upright{"ChosenCharacter", {kCentreAnchor, {-270, -40}, {130, 130}}},
           Upright{"Shop", {kCentreAnchor, {267, -40}, {150, 84}}},
           Upright{"Customise", {kCentreAnchor, {267, -136}, {150, 64}}},
           Upright{"ConnectionStatus", {{0.5f, 1}, {0, -110}, {680, 36}}},
       })
    shapes->Upright(FindRect(root, u.name), u.place);
  for (platform::GameObject* o : ui.overlays())
    if (platform::Transform* panel = o->transform().Find("Panel"))
      shapes->FitPanel(panel->gameObject().GetComponent<platform::RectTransform>());
}

}  // namespace Morvet
