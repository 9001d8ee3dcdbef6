#include "scenes/MenuShapes.h"

#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "scenes/MenuBuilder.h"
#include "view/menu/MenuOrientation.h"
#include "view/shop/WeaponShop.h"

namespace Morvet {

namespace {

platform::RectTransform* FindRect(platform::Transform& t, std::string_view name) {
  for (platform::Transform* c : t.children()) {
    if (c->gameObject().name == name) return c->gameObject().GetComponent<platform::RectTransform>();
    if (platform::RectTransform* found = FindRect(*c, name)) return found;
  }
  return nullptr;
}

// The panel of the overlay `name`; nullptr when the menu has none.
platform::Transform* OverlayPanel(MenuBuilder& ui, std::string_view name) {
  for (platform::GameObject* o : ui.overlays())
    if (o->name == name) return o->transform().Find("Panel");
  return nullptr;
}

// Upright, the shop, the character list and the customisation take the tall
// canvas's height in one column instead of the wide panel scaled down (its
// tiles, tabs and buttons then fell to a third of their size). Their buttons
// grow to stay easy to touch.
void LayOutScreensUpright(MenuBuilder& ui, MenuOrientation& shapes) {
  using Place = MenuOrientation::Place;
  constexpr platform::Vec2 kCentreAnchor{0.5f, 0.5f};
  constexpr platform::Vec2 kTallPanel{690, 1220};
  constexpr platform::Vec2 kTallFace{kTallPanel.x - 64, kTallPanel.y - 64};
  const Place close{kCentreAnchor, {0, -560}, {260, 76}};
  auto place = [&](platform::Transform* panel, std::string_view name, Place p) {
    if (panel) shapes.Upright(FindRect(*panel, name), p);
  };
  auto column = [&](platform::Transform* panel) {
    if (!panel) return;
    shapes.Upright(panel->gameObject().GetComponent<platform::RectTransform>(), {kCentreAnchor, {0, 0}, kTallPanel});
    place(panel, "Face", {kCentreAnchor, {0, 0}, kTallFace});
    place(panel, "Header", {kCentreAnchor, {0, 555}, {600, 50}});
    place(panel, "Close", close);
  };

  // The shop: the weapons two to a row, the chosen one's stats under them.
  if (platform::Transform* shop = OverlayPanel(ui, "Shop")) {
    column(shop);
    place(shop, "Purse", {kCentreAnchor, {0, 490}, {220, 50}});
    for (int i = 0;; ++i) {
      platform::RectTransform* tile = FindRect(*shop, "Weapon" + std::to_string(i));
      if (!tile) break;
      shapes.Upright(tile, {kCentreAnchor, {i % 2 == 0 ? -140.0f : 140.0f, 345 - 188.0f * (i / 2)}, {250, 170}});
    }
    place(shop, "Stats", {kCentreAnchor, {0, -395}, {620, 116}});
    for (WeaponShop* weapons : shop->gameObject().world().FindObjectsOfType<WeaponShop>(true))
      weapons->shapes = &shapes;
  }

  // The character list: the fighters one above another.
  if (platform::Transform* characters = OverlayPanel(ui, "CharacterSelection")) {
    column(characters);
    place(characters, "Characters", {kCentreAnchor, {0, -5}, {300, 1040}});
    shapes.Stack(FindRect(*characters, "Characters"), 8);
  }

  // The customisation: the tabs in two rows, the preview beside the colour
  // wheel, the items under them.
  if (platform::Transform* customise = OverlayPanel(ui, "Customise")) {
    column(customise);
    for (int i = 0;; ++i) {
      platform::RectTransform* tab = FindRect(*customise, "Tab" + std::to_string(i));
      if (!tab) break;
      shapes.Upright(tab, {kCentreAnchor, {-260 + 130.0f * (i % 5), 480 - 92.0f * (i / 5)}, {100, 84}});
    }
    place(customise, "Preview", {kCentreAnchor, {-170, 130}, {300, 400}});
    place(customise, "ColourWheel", {kCentreAnchor, {170, 130}, {300, 400}});
    place(customise, "Random", {kCentreAnchor, {-170, -110}, {240, 64}});
    place(customise, "Slots", {kCentreAnchor, {0, -330}, {4 * 122, 3 * 122}});
  }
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
  LayOutScreensUpright(ui, *shapes);
  for (platform::GameObject* o : ui.overlays())
    if (platform::Transform* panel = o->transform().Find("Panel"))
      shapes->FitPanel(panel->gameObject().GetComponent<platform::RectTransform>());
}

}  // namespace Morvet
