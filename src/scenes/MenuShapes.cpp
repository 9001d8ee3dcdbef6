#include "scenes/MenuShapes.h"

#include <string>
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
  // Upright, the settings become one column: wide, their rows ran to both
  // sides and the whole sheet was only scaled down until its text was small.
  if (platform::RectTransform* settings = FindRect(root, "Settings")) {
    platform::Transform& sheet = settings->transform();
    const Upright column[] = {
        {"Panel", {kCentreAnchor, {0, 0}, {700, 1160}}},
        {"Header", {kCentreAnchor, {0, 530}, {600, 50}}},
        {"MusicCaption", {kCentreAnchor, {-150, 450}, {300, 40}}},
        {"MusicOnOff", {kCentreAnchor, {250, 450}, {56, 56}}},
        {"MusicVolume", {kCentreAnchor, {0, 395}, {560, 22}}},
        {"SfxCaption", {kCentreAnchor, {-150, 330}, {300, 40}}},
        {"SfxVolume", {kCentreAnchor, {0, 275}, {560, 22}}},
        {"LanguageCaption", {kCentreAnchor, {-150, 205}, {300, 40}}},
        {"LanguageName", {kCentreAnchor, {150, 205}, {260, 40}}},
        {"RegionCaption", {kCentreAnchor, {-150, -115}, {300, 40}}},
        {"FrameRate", {kCentreAnchor, {-280, -320}, {44, 44}}},
        {"FrameRateCaption", {kCentreAnchor, {-140, -320}, {200, 40}}},
        {"PrivacyPolicy", {kCentreAnchor, {0, -400}, {360, 54}}},
        {"Close", {kCentreAnchor, {0, -490}, {200, 54}}},
    };
    for (const Upright& u : column) shapes->Upright(FindRect(sheet, u.name), u.place);
    // The language and region choices three to a row.
    auto grid = [&](const std::string& prefix, float top) {
      for (int i = 0;; ++i) {
        platform::RectTransform* choice = FindRect(sheet, prefix + std::to_string(i));
        if (!choice) break;
        shapes->Upright(choice, {kCentreAnchor, {-210 + 210.0f * (i % 3), top - 60.0f * (i / 3)}, {190, 50}});
      }
    };
    grid("Language", 140);
    grid("Region", -175);
  }
  for (platform::GameObject* o : ui.overlays())
    if (platform::Transform* panel = o->transform().Find("Panel"))
      shapes->FitPanel(panel->gameObject().GetComponent<platform::RectTransform>());
}

}  // namespace Morvet
