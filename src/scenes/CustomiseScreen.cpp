#include "scenes/CustomiseScreen.h"

#include <array>
#include <memory>
#include <string>

#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/settings/Settings.h"
#include "scenes/CharacterBlueprint.h"
#include "scenes/MenuBuilder.h"
#include "scenes/ShopScreen.h"
#include "view/customise/CharacterCustomizer.h"
#include "view/customise/ColorWheelControl.h"
#include "view/customise/CustomiseMenuManager.h"
#include "view/customise/ItemDatabase.h"
#include "view/customise/PreviewMirror.h"

namespace Morvet {

using platform::GameObject;
using platform::Vec2;

namespace {

constexpr Vec2 kPanel{1180, 660};
constexpr int kColumns = 4;
// Slots are 112 wide, so this step leaves a gap of 10 between them.
constexpr float kSlotStep = 122;
// The preview character stands far from anything else of the scene.
constexpr platform::Vec3 kPreviewPlace{1000, 1000, 0};

// The tabs in MenuChange order, with their captions and the catalogue kind
// whose first item is their icon.
struct Tab {
  // The caption's text key, passed to the label as it is.
  const char* key;
  CosmeticType kind;
};
// The position in this array is the number given to MenuChange and to the switch in
// ApplyTabColour. Moving an entry without changing both would pair a caption with the wrong items
// or colour.
constexpr std::array<Tab, 10> kTabs{{{"custom_bodies", CosmeticType::Body},
                                     {"custom_eyes", CosmeticType::Eyes},
                                     {"custom_mouths", CosmeticType::Mouths},
                                     {"custom_ears", CosmeticType::Ears},
                                     {"custom_hair", CosmeticType::Hairs},
                                     {"custom_glasses", CosmeticType::Glasses},
                                     {"custom_masks", CosmeticType::Masks},
                                     {"custom_hats", CosmeticType::Hat},
                                     {"custom_extras", CosmeticType::Cosmetics},
                                     {"custom_pupils", CosmeticType::Pupils}}};

// What a tab does besides showing its kind: which carried colour the wheel
// edits, and whether the wheel is shown at all.
void ApplyTabColour(CharacterCustomizer& cc, ColorWheelControl& wheel, int tab) {
  const DataCarrier& carried = DataCarrier::Of(cc.context());
  switch (tab) {
    case 0:
      wheel.ItemChange(0);
      cc.ColorChack(false);
      break;
    case 1:
      wheel.ItemChange(1);
      cc.ColorChack(false);
      break;
    case 7: wheel.ItemChange(3); break;  // MenuChange shows the hat colour and checks the hat
    case 9:
      // The wheel is pointed at the pupil colour before the carried colour is picked; the other
      // way round, the pick would apply to whichever colour the previous tab had selected.
      wheel.ItemChange(2);
      wheel.PickColor(carried.pupilColor);
      cc.ColorChack(false);
      break;
    default:
      if (GameObject* w = cc.ColorW.Get()) w->SetActive(false);  // no colour for this kind
      break;
  }
}

}  // namespace

void BuildCustomiseScreen(MenuBuilder& ui, GameObject* canvas) {
  platform::World& w = canvas->world();
  platform::Context& ctx = w.context();
  if (!w.HasBlueprint(kCharacterBlueprint)) RegisterCharacterBlueprint(w);
  GameObject* controls = ui.Fill(canvas, "CustomiseButton");

  GameObject* panel = nullptr;
  GameObject* layer = ui.Overlay(ui.ScreensCanvas(), "Customise", kPanel, &panel);
  ui.Face(panel, kPanel);
  auto* cc = layer->AddComponent<CharacterCustomizer>();
  auto* tabs = layer->AddComponent<CustomiseMenuManager>();
  platform::Ref<CharacterCustomizer> ccRef(cc);
  ui.Label(panel, "Header", "custom_header", {0, 292}, {600, 50}, 34);

  // ---- the preview ----
  GameObject* handler = w.CreateObject("PreviewHandler");
  handler->transform().localPosition = kPreviewPlace;
  cc->playerPreviewHandler = handler;
  GameObject* stage = ui.Node(panel, "Preview", {-410, 10}, {300, 430});
  ui.Picture(stage, "ui/panel_dark");
  GameObject* mirrorNode = ui.Node(stage, "Character", {0, 10}, {280, 380});
  auto* mirror = mirrorNode->AddComponent<PreviewMirror>();
  mirror->target = handler;
  mirror->unitsToCanvas = 230;
  ui.Button(panel, "Random", "blue", "custom_random", {-410, -255}, {220, 54}, [ccRef] {
    if (CharacterCustomizer* c = ccRef.Get()) c->RandCust();
  });

  // ---- the grid ----
  GameObject* grid = ui.Node(panel, "Slots", {-30, -30}, {kColumns * kSlotStep, 3 * kSlotStep});
  cc->slotHandler = grid;
  cc->slotPrefab = [&w, sprites = &ui.sprites(), audio = ui.audio, click = ui.click](platform::Transform& parent,
                                                                                     int index) {
    MenuBuilder b(w, *sprites);
    b.audio = audio;
    b.click = click;
    const Vec2 at{(static_cast<float>(index % kColumns) - (kColumns - 1) / 2.0f) * kSlotStep,
                  kSlotStep - static_cast<float>(index / kColumns) * kSlotStep};
    GameObject* o = b.Node(&parent.gameObject(), "Slot" + std::to_string(index), at, {112, 112});
    b.Picture(o, "ui/slot");
    auto* slot = o->AddComponent<InventorySlot>();
    slot->iconImage = b.Picture(b.Node(o, "Icon", {0, 10}, {80, 80}), "");
    slot->iconImage->type = platform::ImageType::Simple;
    slot->iconImage->preserveAspect = true;
    slot->iconImage->raycastTarget = false;
    GameObject* check = b.Node(o, "Check", {38, 38}, {34, 34});
    b.Picture(check, "ui/check")->raycastTarget = false;
    check->SetActive(false);
    slot->check = check;
    GameObject* coin = b.Node(o, "Coin", {-22, -40}, {20, 20});
    b.Picture(coin, "ui/coin")->raycastTarget = false;
    slot->coin = coin;
    slot->price = b.Label(o, "Price", "", {12, -40}, {60, 24}, 16, kCentre, platform::TextAlignment::MiddleLeft);
    slot->price->color = kInk;
    platform::Ref<InventorySlot> self(slot);
    b.Bind(*o->AddComponent<platform::Button>(), [self] {
      if (InventorySlot* s = self.Get()) s->Select();
    });
    return slot;
  };

  // ---- the colour wheel ----
  GameObject* wheelPanel = ui.Node(panel, "ColourWheel", {415, -20}, {300, 420});
  ui.Picture(wheelPanel, "ui/panel_dark");
  ui.Label(wheelPanel, "Caption", "custom_colour", {0, 170}, {260, 40}, 26);
  GameObject* wheelNode = ui.Node(wheelPanel, "Wheel", {0, -10}, {250, 250});
  ui.Picture(wheelNode, "ui/colour_wheel_ring")->type = platform::ImageType::Simple;
  auto* wheel = wheelNode->AddComponent<ColorWheelControl>();
  wheel->RectTrans = wheelNode->GetComponent<platform::RectTransform>();
  // The wheel's points are colours of its picture, which a mirrored layout
  // does not flip: its selectors keep their sides.
  wheel->RectTrans->direction = platform::LayoutDirection::LeftToRight;
  wheel->cc = cc;
  GameObject* square = ui.Node(wheelNode, "Square", {0, 0}, {125, 125});
  wheel->mat = ui.Picture(square, "ui/colour_wheel_inner");
  wheel->mat->type = platform::ImageType::Simple;
  wheel->mat->raycastTarget = false;
  platform::Image* shade = ui.Picture(ui.Fill(square, "Shade"), "ui/colour_wheel_shade");
  shade->type = platform::ImageType::Simple;
  shade->raycastTarget = false;
  for (const char* name : {"Selector_Out", "Selector_In"}) {
    GameObject* s = ui.Node(wheelNode, name, {0, 0}, {32, 32});
    ui.Picture(s, "ui/colour_selector")->raycastTarget = false;
    (name[9] == 'O' ? wheel->SelectorOut : wheel->SelectorIn) = s->GetComponent<platform::RectTransform>();
  }
  cc->ColorWheel = wheel;
  cc->ColorW = wheelPanel;

  // ---- the tabs ----
  const ItemDatabase& items = ItemDatabase::Of(ctx);
  auto pressTab = std::make_shared<std::function<void(int)>>();
  for (int i = 0; i < static_cast<int>(kTabs.size()); ++i) {
    const Tab& t = kTabs[static_cast<std::size_t>(i)];
    GameObject* o = ui.Node(panel, std::string("Tab") + std::to_string(i), {-477 + i * 106.0f, 228}, {100, 84});
    platform::Image* back = ui.Picture(o, "ui/tab_inactive");
    auto* toggle = o->AddComponent<ToggleImageButton>();
    toggle->imageComp = back;
    toggle->active = ui.sprites().Get("ui/tab_active");
    toggle->inactive = ui.sprites().Get("ui/tab_inactive");
    const CosmeticList& kind = items.List(t.kind);
    platform::Image* icon = ui.Picture(ui.Node(o, "Icon", {0, 12}, {48, 48}), "");
    icon->type = platform::ImageType::Simple;
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    icon->sprite = kind.size() > 1 ? kind[1]->icon : kind.empty() ? platform::Sprite{} : kind[0]->icon;
    toggle->imageTwo = icon;
    toggle->activeTwo = toggle->inactiveTwo = icon->sprite;
    ui.Label(o, "Caption", t.key, {0, -26}, {96, 24}, 15)->color = kInk;
    tabs->menu.emplace_back(toggle);
    ui.Bind(*o->AddComponent<platform::Button>(), [pressTab, i] { (*pressTab)(i); });
  }
  platform::Ref<CustomiseMenuManager> tabsRef(tabs);
  platform::Ref<ColorWheelControl> wheelRef(wheel);
  *pressTab = [tabsRef, ccRef, wheelRef](int i) {
    CustomiseMenuManager* m = tabsRef.Get();
    CharacterCustomizer* c = ccRef.Get();
    ColorWheelControl* wh = wheelRef.Get();
    if (!m || !c || !wh) return;
    m->Uncheck();
    if (ToggleImageButton* t = m->menu[static_cast<std::size_t>(i)].Get()) t->TrueClick();
    c->MenuChange(i);
    ApplyTabColour(*c, *wh, i);
  };

  cc->getCoinsPopup = BuildGetCoinsPopup(ui, layer);
  TakeOffUnownedCosmetics(ctx);

  platform::Ref<GameObject> layerRef(layer);
  ui.Button(panel, "Close", "red", "menu_close", {470, -292}, {180, 50}, [layerRef] {
    if (GameObject* o = layerRef.Get()) o->SetActive(false);
  });
  auto open = [layerRef, ccRef, pressTab] {
    if (GameObject* o = layerRef.Get()) o->SetActive(true);
    if (CharacterCustomizer* c = ccRef.Get()) c->Open();
    (*pressTab)(0);
  };
  ui.Button(controls, "Customise", "orange", "menu_customize", {280, -136}, {170, 64}, open);
  if (ReadMenuScreenSettings(ctx.Get<platform::Settings>()).openScreen == "customise") open();
}

}  // namespace Morvet
