#include "scenes/ShopScreen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsTable.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "scenes/CharacterBlueprint.h"
#include "scenes/MenuBuilder.h"
#include "sim/data/CharacterData.h"
#include "sim/data/CombatData.h"
#include "sim/online/Connector.h"
#include "view/customise/MenuPortrait.h"
#include "view/customise/PreviewMirror.h"
#include "view/menu/SampleMainMenu.h"
#include "view/shop/CharacterSelector.h"
#include "view/shop/WeaponShop.h"

namespace Morvet {

namespace {
// The portrait's character stands far from anything else of the scene (and
// from the customisation screen's preview).
constexpr platform::Vec3 kPortraitPlace{2000, 1000, 0};
}  // namespace

using platform::GameObject;
using platform::Vec2;
using ObjectRef = platform::Ref<GameObject>;

namespace {

constexpr const char* kShopData = "data/shop.json";
constexpr platform::TextAlignment kLeft = platform::TextAlignment::MiddleLeft;

// A price tag's picture carries its coin at the left, and a price reads as a
// number: it keeps its sides in a right-to-left language.
void KeepLeftToRight(GameObject* o) {
  o->GetComponent<platform::RectTransform>()->direction = platform::LayoutDirection::LeftToRight;
}
// Slider ranges of the stats (the strongest weapon fills each).
constexpr float kMaxDamage = 120, kMaxAmmo = 60, kMaxFireRate = 15;

// The price texts per shop index from the shop data; a missing file or entry
// leaves "?", which sells nothing.
std::vector<std::string> LoadPrices(platform::Context& ctx) {
  // Every slot starts as "?", so a list shorter than the shop leaves its tail unsold, and entries
  // past kShopWeapons are ignored.
  std::vector<std::string> prices(kShopWeapons, "?");
  const auto text = ctx.Get<platform::Resources>().LoadText(kShopData);
  if (!text) {
    platform::log::Error("Shop: ", kShopData, " is missing; no weapon is for sale");
    return prices;
  }
  // Numbers and strings both work: [100, "250"] gives the texts "100" and "250". Bad JSON, a
  // missing key or a value that is not a list throws before the first price is written, so all
  // stay "?".
  try {
    const auto doc = nlohmann::json::parse(*text);
    const auto& list = doc.at("weaponPrices");
    for (std::size_t i = 0; i < prices.size() && i < list.size(); ++i)
      prices[i] = list[i].is_string() ? list[i].get<std::string>() : list[i].dump();
  } catch (const std::exception& e) {
    platform::log::Error("Shop: ", kShopData, ": ", e.what(), "; no weapon is for sale");
  }
  return prices;
}

// Does nothing when the object is gone, so button handlers can call it without a check of their
// own.
void SetShown(const ObjectRef& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}

// Damage, ammo and fire rate: a caption, a read-only slider and its number
// in each row.
void StatRows(MenuBuilder& ui, GameObject* parent, std::array<platform::Ref<platform::Slider>*, 3> sliders,
              std::array<platform::Ref<platform::Text>*, 3> numbers) {
  // Keys, ranges and both arrays of targets share the index k, so callers must pass their fields
  // in the order damage, ammo, fire rate. The targets are pointers to the caller's Refs, filled in
  // as each row is made.
  const char* keys[3] = {"shop_damage", "shop_ammo", "shop_fire_rate"};
  const float max[3] = {kMaxDamage, kMaxAmmo, kMaxFireRate};
  for (std::size_t k = 0; k < 3; ++k) {
    // Rows sit at y 32, 0 and -32 around the parent's centre.
    const float y = 32 - 32.0f * static_cast<float>(k);
    ui.Label(parent, "Caption", keys[k], {-150, y}, {160, 30}, 20, kCentre, kLeft);
    platform::Slider* s = ui.Slider(parent, "Value", {40, y}, {180, 14});
    // Replaces the 0 to 1 range that the builder's Slider sets, so a raw stat can be used as the
    // slider value.
    s->SetRange(0, max[k]);
    s->interactable = false;
    *sliders[k] = s;
    *numbers[k] = ui.Label(parent, "Number", "", {175, y}, {70, 30}, 20, kCentre, kLeft);
  }
}

void BuildCharacterList(MenuBuilder& ui, GameObject* canvas, SampleMainMenu& menu, CharacterSelector& selector) {
  GameObject* panel = nullptr;
  GameObject* layer = ui.Overlay(canvas, "CharacterSelection", {1000, 540}, &panel);
  ui.Face(panel, {1000, 540});
  ui.Label(panel, "Header", "character_header", {0, 225}, {700, 50}, 32);
  GameObject* list = ui.Node(panel, "Characters", {0, 0}, {960, 360});
  auto* row = list->AddComponent<platform::LayoutGroup>(platform::LayoutAxis::Horizontal);
  row->spacing = 24;
  row->padding = {36, 36, 0, 0};
  row->controlChildCrossSize = false;
  row->crossAlignment = platform::LayoutAlignment::Center;
  selector.content = list;
  selector.itemPrefab = [&w = canvas->world(), sprites = &ui.sprites(), audio = ui.audio,
                         click = ui.click](platform::Transform& parent) {
    MenuBuilder b(w, *sprites);
    b.audio = audio;
    b.click = click;
    GameObject* entry = b.Node(&parent.gameObject(), "Character", {0, 0}, {280, 340});
    b.Picture(entry, "ui/panel");
    auto* item = entry->AddComponent<CharacterSelectorItem>();
    GameObject* check = b.Node(entry, "Check", {108, 138}, {40, 40});
    b.Picture(check, "ui/check")->raycastTarget = false;
    check->SetActive(false);
    item->check = check;
    item->icon = b.Picture(b.Node(entry, "Icon", {0, 100}, {120, 120}), "");
    item->icon->type = platform::ImageType::Simple;
    item->icon->preserveAspect = true;
    item->nameText = b.Label(entry, "Name", "", {0, 22}, {240, 36}, 26);
    item->nameText->color = kInk;
    auto bar = [&](const char* key, float y, const char* fill) {
      b.Label(entry, "Caption", key, {-60, y}, {130, 28}, 18, kCentre, kLeft)->color = kInk;
      GameObject* frame = b.Node(entry, "Bar", {60, y}, {120, 16});
      b.Picture(frame, "ui/bar_frame");
      platform::Image* f = b.Picture(b.Fill(frame, "Fill"), fill);
      f->type = platform::ImageType::Filled;
      f->fillMethod = platform::FillMethod::Horizontal;
      return f;
    };
    item->hp = bar("character_health", -22, "ui/bar_fill_health");
    item->ms = bar("character_speed", -52, "ui/bar_fill_yellow");
    b.Label(entry, "WeaponCaption", "character_weapon", {-40, -88}, {170, 28}, 16, kCentre, kLeft)->color = kInk;
    item->startingWeaponIcon = b.Picture(b.Node(entry, "Weapon", {80, -88}, {80, 32}), "");
    item->startingWeaponIcon->type = platform::ImageType::Simple;
    item->startingWeaponIcon->preserveAspect = true;
    platform::Ref<CharacterSelectorItem> self(item);
    b.Button(entry, "Select", "green", "character_select", {0, -135}, {200, 48}, [self] {
      if (CharacterSelectorItem* i = self.Get()) i->Select();
    });
    return item;
  };
  ui.Button(panel, "Close", "red", "menu_close", {0, -230}, {200, 50}, [l = ObjectRef(layer)] { SetShown(l, false); });
  menu.characterSelectionPanel = layer;
}

}  // namespace

GameObject* BuildGetCoinsPopup(MenuBuilder& ui, GameObject* canvas) {
  GameObject* coinsPanel = nullptr;
  GameObject* getCoins = ui.Overlay(canvas, "GetCoinsPopup", {560, 260}, &coinsPanel);
  ui.Face(coinsPanel, {560, 260});
  ui.Picture(ui.Node(coinsPanel, "Coins", {0, 60}, {80, 80}), "ui/coin_stack");
  ui.Label(coinsPanel, "Message", "shop_not_enough_coins", {0, -15}, {520, 50}, 26);
  ui.Button(coinsPanel, "Ok", "green", "menu_ok", {0, -85}, {200, 54},
            [g = ObjectRef(getCoins)] { SetShown(g, false); });
  return getCoins;
}

namespace {

void BuildShop(MenuBuilder& ui, GameObject* canvas, SampleMainMenu& menu, WeaponShop& shop, GameObject** shopLayer) {
  platform::Context& ctx = canvas->world().context();
  const CharacterCatalog& characters = CharacterCatalog::Of(ctx);
  const CombatCatalog& combat = CombatCatalog::Of(ctx);
  const std::vector<std::string> prices = LoadPrices(ctx);

  GameObject* panel = nullptr;
  GameObject* layer = ui.Overlay(canvas, "Shop", {1160, 660}, &panel);
  ui.Face(panel, {1160, 660});
  *shopLayer = layer;
  ui.Label(panel, "Header", "shop_header", {0, 290}, {600, 50}, 34);
  GameObject* purse = ui.Node(panel, "Purse", {430, 290}, {220, 50});
  ui.Picture(purse, "ui/panel_dark");
  ui.Picture(ui.Node(purse, "CoinIcon", {-76, 0}, {36, 36}), "ui/coin");
  menu.coinsmain = ui.Label(purse, "Coins", "", {24, 0}, {140, 44}, 26, kCentre, kLeft);
  menu.coinsmain->richText = true;

  platform::Ref<WeaponShop> s(&shop);
  for (int i = 0; i < kShopWeapons; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::string id = k < characters.startingWeapons.size() ? characters.startingWeapons[k] : std::string();
    if (const WeaponData* w = combat.FindWeapon(id)) {
      shop.weaponNames[k] = w->name;
      shop.damage[k] = w->damage;
      shop.ammo[k] = w->ammo;
      shop.firerate[k] = std::round(static_cast<double>(w->rateOfFire) * 1000) / 1000;  // 0.9f reads 0.9
      shop.weaponimg[k] = ui.sprites().Get(w->sprite);
    }
    const Vec2 at{-405 + (i % 4) * 270.0f, 170 - (i / 4) * 190.0f};
    GameObject* tile = ui.Node(panel, "Weapon" + std::to_string(i), at, {250, 170});
    ui.Picture(tile, "ui/slot");
    auto* button = tile->AddComponent<platform::Button>();
    ui.Bind(*button, [s, i] {
      if (WeaponShop* w = s.Get()) {
        w->ShowStat(i);
        w->BuyingItem(i);
      }
    });
    platform::Image* picture = ui.Picture(ui.Node(tile, "Picture", {0, 22}, {190, 80}), "");
    picture->sprite = shop.weaponimg[k];
    picture->type = platform::ImageType::Simple;
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    platform::Text* name = ui.Label(tile, "Name", "", {0, -40}, {230, 30}, 20);
    name->text = shop.weaponNames[k];
    name->color = kInk;
    GameObject* price = ui.Node(tile, "Price", {0, -70}, {150, 34});
    KeepLeftToRight(price);
    ui.Picture(price, "ui/price_tag")->raycastTarget = false;
    ui.Picture(ui.Node(price, "Coin", {-50, 0}, {26, 26}), "ui/coin")->raycastTarget = false;
    shop.Pricelist[k] = ui.Label(price, "Amount", "", {16, 0}, {100, 30}, 20, kCentre, kLeft);
    shop.Pricelist[k]->text = prices[k];
    shop.Pricelist[k]->richText = true;
    shop.pricepanel[k] = price;
    GameObject* check = ui.Node(tile, "Check", {-100, 60}, {40, 40});
    ui.Picture(check, "ui/check")->raycastTarget = false;
    check->SetActive(false);
    shop.checkmarks[k] = check;
    shop.statsPlaces[k] = {std::clamp(at.x, -250.0f, 250.0f), -235};
  }

  // The stats of the weapon shown, below the grid.
  GameObject* stats = ui.Node(panel, "Stats", {0, -235}, {620, 116});
  ui.Picture(stats, "ui/panel_dark");
  shop.Stats = stats->GetComponent<platform::RectTransform>();
  shop.WeaponName = ui.Label(stats, "Name", "", {-200, 0}, {200, 40}, 22);
  GameObject* rows = ui.Node(stats, "Rows", {120, 0}, {380, 116});
  StatRows(ui, rows, {&shop.dmg, &shop.amm, &shop.fr}, {&shop.Dmg, &shop.Amm, &shop.Fr});
  ui.Button(panel, "Close", "red", "menu_close", {470, -290}, {180, 50},
            [l = ObjectRef(layer)] { SetShown(l, false); });

  // The purchase popup, over the shop.
  GameObject* buyPanel = nullptr;
  GameObject* buying = ui.Overlay(canvas, "BuyingPopup", {620, 440}, &buyPanel);
  ui.Face(buyPanel, {620, 440});
  shop.buyHead = ui.Label(buyPanel, "Header", "", {0, 180}, {580, 44}, 28);
  shop.weaponSelected = ui.Picture(ui.Node(buyPanel, "Picture", {0, 100}, {240, 100}), "");
  shop.weaponSelected->type = platform::ImageType::Simple;
  shop.weaponSelected->preserveAspect = true;
  GameObject* price = ui.Node(buyPanel, "Price", {0, 20}, {180, 40});
  KeepLeftToRight(price);
  ui.Picture(price, "ui/price_tag");
  ui.Picture(ui.Node(price, "Coin", {-60, 0}, {30, 30}), "ui/coin");
  shop.PriceSelected = ui.Label(price, "Amount", "", {16, 0}, {120, 34}, 24, kCentre, kLeft);
  shop.PriceSelected->richText = true;
  GameObject* buyRows = ui.Node(buyPanel, "Stats", {0, -70}, {360, 110});
  StatRows(ui, buyRows, {&shop.buydmg, &shop.buyamm, &shop.buyfr}, {&shop.buyDmg, &shop.buyAmm, &shop.buyFr});
  // A bought weapon is used up by the first custom game started with it.
  ui.Label(buyPanel, "KeptUntil", "shop_kept_until_custom", {0, -136}, {560, 22}, 16);
  ObjectRef buyingRef(buying);
  ui.Button(buyPanel, "Buy", "green", "shop_yes", {-120, -175}, {200, 54}, [s, buyingRef] {
    SetShown(buyingRef, false);
    if (WeaponShop* w = s.Get()) w->Buy();
  });
  ui.Button(buyPanel, "Cancel", "red", "shop_no", {120, -175}, {200, 54}, [buyingRef] { SetShown(buyingRef, false); });
  shop.BuyingPopup = buying;

  shop.GetCoinsPopup = BuildGetCoinsPopup(ui, canvas);
}

const platform::SettingsTable<MenuScreenSettings>& ScreenSettings() {
  static const platform::SettingsTable<MenuScreenSettings> table{
      "frontend",
      {
          {"frontend.dailyReward", &MenuScreenSettings::dailyReward, 0, 1000000,
           "coins one claim of the daily reward gives"},
          {"frontend.openScreen",
           &MenuScreenSettings::openScreen,
           {"", "characters", "shop", "shop-buy", "customise", "reward"},
           "screen shown when the menu opens: characters, shop, shop-buy (with the purchase popup), customise or "
           "reward (empty: none)"},
      }};
  return table;
}

}  // namespace

void DeclareMenuScreenSettings() { ScreenSettings().Declare(); }

// Starts from a default-made struct and lets the table write the settings over it; the result is a
// copy that later changes to the settings do not reach.
MenuScreenSettings ReadMenuScreenSettings(const platform::Settings& settings) {
  MenuScreenSettings out;
  ScreenSettings().Apply(settings, out);
  return out;
}

void BuildCharacterAndShopScreens(MenuBuilder& ui, GameObject* canvas, SampleMainMenu& menu, Connector* connector) {
  platform::World& w = canvas->world();
  platform::Context& ctx = w.context();

  GameObject* logic = w.CreateObject("CharacterSelector");
  auto* shop = logic->AddComponent<WeaponShop>();
  auto* selector = logic->AddComponent<CharacterSelector>();
  selector->characters = PlayableCharacters(ctx);
  selector->weapons = CharacterCatalog::Of(ctx).startingWeapons;
  selector->weaponshop = shop;
  selector->mainMenu = &menu;
  selector->hatCount = static_cast<int>(ui.sprites().CosmeticList("hatSprites").size());
  if (connector) connector->characterSelector = selector;

  // The menu's own controls sit on the menu's canvas; the screens on the
  // screens' canvas above it.
  GameObject* controls = ui.Fill(canvas, "CharacterAndShopButtons");
  GameObject* screens = ui.ScreensCanvas();
  BuildCharacterList(ui, screens, menu, *selector);
  GameObject* shopLayer = nullptr;
  BuildShop(ui, screens, menu, *shop, &shopLayer);

  ObjectRef list(menu.characterSelectionPanel.Get()), shopRef(shopLayer);
  // The chosen character's icon, which also opens the list.
  GameObject* frame = ui.Node(controls, "ChosenCharacter", {-280, -40}, {130, 130});
  ui.Picture(frame, "ui/panel_dark");
  ui.Bind(*frame->AddComponent<platform::Button>(), [list] { SetShown(list, true); });
  menu.characterIconPresenter = ui.Picture(ui.Node(frame, "Icon", {0, 0}, {110, 110}), "characters/pip/icon");
  menu.characterIconPresenter->type = platform::ImageType::Simple;
  menu.characterIconPresenter->preserveAspect = true;
  menu.characterIconPresenter->raycastTarget = false;
  // The portrait in its place: the character in the player's cosmetics and
  // colours (the plain icon shows while there is none).
  if (!w.HasBlueprint(kCharacterBlueprint)) RegisterCharacterBlueprint(w);
  GameObject* portraitPlace = w.CreateObject("PortraitHandler");
  portraitPlace->transform().localPosition = kPortraitPlace;
  GameObject* portraitNode = ui.Node(frame, "Portrait", {0, 0}, {110, 110});
  auto* mirror = portraitNode->AddComponent<PreviewMirror>();
  mirror->target = portraitPlace;
  mirror->unitsToCanvas = 95;
  auto* portrait = portraitNode->AddComponent<MenuPortrait>();
  portrait->previewHandler = portraitPlace;
  portrait->plainIcon = menu.characterIconPresenter;
  ui.Button(controls, "Characters", "orange", "menu_characters", {0, -218}, {340, 60},
            [list] { SetShown(list, true); });
  ui.Button(controls, "Shop", "orange", "menu_shop", {280, -40}, {170, 84}, [shopRef] { SetShown(shopRef, true); });

  const std::string open = ReadMenuScreenSettings(ctx.Get<platform::Settings>()).openScreen;
  if (open == "characters") SetShown(list, true);
  if (open == "shop" || open == "shop-buy") SetShown(shopRef, true);
  if (open == "shop-buy") {  // the purchase popup of the shotgun
    shop->ShowStat(4);
    shop->BuyingItem(4);
  }
}

}  // namespace Morvet
