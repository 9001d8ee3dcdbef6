#include "ShowcaseScene.h"

#include <cmath>
#include <memory>

#include "content/ContentSprites.h"
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "sim/map/GameMapBuilder.h"
#include "sim/map/MapCatalog.h"
#include "view/map/MapArt.h"

namespace arena {
namespace {

using platform::Vec2;
using platform::Vec3;

constexpr const char* kCharacters[] = {"pip", "bolt", "brick"};

// Builds a two-state machine steered by one bool: idle goes to run while "run" is set, and run
// goes back once it is cleared. The parameter name must match the one Runner sets, and the clips
// are looked up as the character name plus "_idle" or "_run". Each call makes a new controller.
std::shared_ptr<const platform::AnimatorController> CharacterController(const Morvet::ContentSprites& sprites,
                                                                        const std::string& character) {
  auto c = std::make_shared<platform::AnimatorController>();
  c->parameters.push_back({"run", platform::AnimatorParameterType::Bool, 0});
  c->states.push_back(
      {"idle", sprites.Clip(character + "_idle"), 1, {{"run", {{"run", platform::ConditionMode::If}}}}});
  c->states.push_back(
      {"run", sprites.Clip(character + "_run"), 1, {{"idle", {{"run", platform::ConditionMode::IfNot}}}}});
  c->defaultState = "idle";
  return c;
}

// Runs back and forth around its start, resting now and then, standing on
// the ground under it.
class Runner : public platform::Component {
 public:
  float speed = 3, range = 2.5f, phase = 0;

  // Drops the character onto the ground before it moves. The ray starts one unit above the spawn
  // point, so ground level with the point is still found, and ignores triggers, which are nothing
  // to stand on. With no hit within 30 units the character keeps its height. Only x changes later,
  // so the height found here lasts for the whole run.
  void Start() override {
    auto& physics = context().Get<platform::PhysicsWorld>();
    Vec3 p = transform().position();
    platform::QueryFilter solidOnly;
    solidOnly.includeTriggers = false;
    if (auto hit = physics.Raycast(p.xy() + Vec2{0, 1}, {0, -1}, 30, solidOnly))
      transform().SetPosition({p.x, hit->point.y, p.z});
    home_ = transform().position().x;
  }
  void Update() override {
    float t = static_cast<float>(time().time) + phase;
    // A five second cycle: 3.5 s running, 1.5 s resting. With phase 2.1 the first rest begins at
    // 1.4 s and ends at 2.9 s.
    bool running = std::fmod(t, 5.0f) < 3.5f;
    auto* animator = gameObject().GetComponent<platform::Animator>();
    if (animator) animator->SetBool("run", running);
    if (!running) return;
    Vec3 p = transform().position();
    p.x += dir_ * speed * time().deltaTime;
    // The direction is chosen by the side of home the character is on, not by negating it. A
    // character still out of range on the next frame therefore keeps heading home instead of
    // turning back and forth on the spot.
    if (std::fabs(p.x - home_) > range) dir_ = p.x > home_ ? -1.0f : 1.0f;
    transform().SetPosition(p);
    if (auto* r = gameObject().GetComponent<platform::SpriteRenderer>()) r->flipX = dir_ < 0;
  }

 private:
  float home_ = 0, dir_ = 1;
};

// Moves the HUD's bars so their fills are seen changing.
class HudPulse : public platform::Component {
 public:
  platform::Ref<platform::Image> bar, radial;
  // The bar swings between 0.15 and 0.95; the radial image starts again every 4 seconds. Both
  // references are checked each frame, so a missing image is skipped.
  void Update() override {
    float t = static_cast<float>(time().time);
    if (auto* b = bar.Get()) b->SetFillAmount(0.55f + 0.4f * std::sin(t));
    if (auto* r = radial.Get()) r->SetFillAmount(std::fmod(t * 0.25f, 1.0f) + 0.05f);
  }
};

// Both anchors sit on one point, so size is the real size and does not stretch with the parent,
// and pos is the offset from that point to the pivot. Anchor and pivot {0, 1} with pos {20, -20}
// put the top left corner 20 right of and 20 below the parent's.
platform::GameObject* UiObject(platform::World& world, const char* name, platform::Transform* parent, Vec2 anchor,
                               Vec2 pivot, Vec2 pos, Vec2 size) {
  auto* o = platform::CreateUIObject(world, name, parent);
  auto* rt = o->GetComponent<platform::RectTransform>();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return o;
}

platform::Text* AddText(platform::GameObject* o, std::string text, int size, platform::TextAlignment align) {
  auto* t = o->AddComponent<platform::Text>();
  t->text = std::move(text);
  t->fontSize = size;
  t->alignment = align;
  // Text is no raycast target, so the label lying over the play button does not come between the
  // pointer and the button's image.
  t->raycastTarget = false;
  return t;
}

void BuildHud(platform::World& world, const Morvet::ContentSprites& sprites, const std::string& mapName, int players) {
  auto* canvas = platform::CreateCanvas(world, "HUD");
  auto* root = &canvas->transform();
  auto* panel = UiObject(world, "Panel", root, {0, 1}, {0, 1}, {20, -20}, {470, 190});
  auto* panelImage = panel->AddComponent<platform::Image>();
  panelImage->sprite = sprites.Get("ui/panel_dark");
  // Without the sprite the panel falls back to a half transparent black, which keeps the text on
  // it readable.
  if (panelImage->sprite.empty()) panelImage->color = {0, 0, 0, 0.5f};

  auto* title = UiObject(world, "Title", &panel->transform(), {0, 1}, {0, 1}, {20, -14}, {430, 40});
  AddText(title,
          "<color=#ffd24a><b>" + mapName + "</b></color>  <color=#7fdcff>" + std::to_string(players) +
              "</color> players  <color=red>live</color>",
          28, platform::TextAlignment::UpperLeft);

  auto* arabic = UiObject(world, "Arabic", &panel->transform(), {0, 1}, {0, 1}, {20, -58}, {430, 40});
  auto* at = AddText(arabic, "مرحبا أيها <color=#7fdcff>اللاعبون</color> 8", 26, platform::TextAlignment::UpperLeft);
  at->rightToLeft = true;
  const auto& fonts = Morvet::DataCarrier::Of(world.context()).fontbase;
  // The third font entry is used only when it exists and was found; otherwise the text keeps its
  // default font. A face other than the first is added after a "#", so face 1 gives the path
  // followed by "#1".
  if (fonts.size() > 2 && fonts[2].found())
    at->font = fonts[2].file.string() + (fonts[2].faceIndex ? "#" + std::to_string(fonts[2].faceIndex) : "");

  auto* frame = UiObject(world, "HealthBar", &panel->transform(), {0, 1}, {0, 1}, {20, -110}, {300, 32});
  frame->AddComponent<platform::Image>()->sprite = sprites.Get("ui/bar_frame");
  // Inset by 4 on each side of the 300 by 32 frame, which leaves 292 by 24.
  auto* fill = UiObject(world, "Fill", &frame->transform(), {0, 0}, {0, 0}, {4, 4}, {292, 24});
  auto* fillImage = fill->AddComponent<platform::Image>();
  fillImage->sprite = sprites.Get("ui/bar_fill_health");
  // HudPulse drives the fill amount, which needs the Filled image type.
  fillImage->type = platform::ImageType::Filled;
  auto* heart = UiObject(world, "Heart", &panel->transform(), {0, 1}, {0, 1}, {330, -104}, {44, 44});
  heart->AddComponent<platform::Image>()->sprite = sprites.Get("ui/heart");
  auto* grenade = UiObject(world, "Cooldown", &panel->transform(), {0, 1}, {0, 1}, {390, -100}, {56, 56});
  auto* radial = grenade->AddComponent<platform::Image>();
  radial->sprite = sprites.Get("ui/grenade");
  radial->type = platform::ImageType::Filled;
  radial->fillMethod = platform::FillMethod::Radial360;
  radial->fillOrigin = static_cast<int>(platform::FillOrigin::Top);
  auto* status = UiObject(world, "Status", &panel->transform(), {0, 1}, {0, 1}, {20, -150}, {430, 30});
  AddText(status, "<i>Kills</i> <b>12</b>   <color=#9aff7a>+250</color> coins", 20, platform::TextAlignment::UpperLeft);

  auto* button = UiObject(world, "PlayButton", root, {1, 0}, {1, 0}, {-30, 30}, {220, 80});
  auto* bi = button->AddComponent<platform::Image>();
  bi->sprite = sprites.Get("ui/button_green_normal");
  if (bi->sprite.empty()) bi->color = {0.2f, 0.7f, 0.3f, 1};
  button->AddComponent<platform::Button>()->onClick.Add([] { platform::log::Info("showcase: play pressed"); });
  auto* label = UiObject(world, "Label", &button->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 4}, {200, 70});
  AddText(label, "<b>PLAY</b>", 34, platform::TextAlignment::MiddleCenter);

  // Added last, because it needs both images to exist.
  auto* pulse = canvas->AddComponent<HudPulse>();
  pulse->bar = fillImage;
  pulse->radial = radial;
}

}  // namespace

namespace {

struct ShowcaseOptions {
  int map = 0;
  int characters = 8;
};

const platform::SettingsTable<ShowcaseOptions> kShowcaseSettings{
    "showcase",
    {{"showcase.map", &ShowcaseOptions::map, 0, 15, "catalogue index of the map the Showcase scene shows"},
     {"showcase.characters", &ShowcaseOptions::characters, 0, 32, "characters running about in the Showcase scene"}}};

}  // namespace

void DeclareShowcaseSettings() { kShowcaseSettings.Declare(); }

void RegisterShowcaseScene(platform::Context& ctx) {
  ctx.scenes().Register(kShowcaseScene, [](platform::World& world) {
    platform::Context& ctx = world.context();
    ShowcaseOptions options;
    kShowcaseSettings.Apply(ctx.Get<platform::Settings>(), options);
    const auto& resources = ctx.Get<platform::Resources>();
    ctx.Get<platform::SortingLayers>().Set({"Background", "Ground", "Default", "Characters", "Foreground"});
    Morvet::ContentSprites sprites = Morvet::ContentSprites::Load(resources);

    Morvet::MapCatalog catalog = Morvet::MapCatalog::Load(resources);
    const int index = options.map;
    Morvet::GameMapLoad load = catalog.LoadMap(resources, index);
    for (auto& e : load.errors) platform::log::Error("showcase: ", e);

    auto* cameraObject = world.CreateObject("Main Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<platform::Camera>();
    std::string mapName = load.ok() ? load.map.displayName : "no map";
    std::string theme = Morvet::ThemeForMap(mapName);

    if (load.ok()) {
      const Morvet::GameMapData& map = load.map;
      Morvet::BuildGameMap(world, map);
      int tiles = Morvet::BuildMapArt(world, map, sprites, theme);
      platform::log::Info("showcase: map \"", map.displayName, "\" with ", tiles, " tiles (", theme, ")");
      // Frame the playing area, a little inside its edges.
      Vec2 half = map.bounds;
      camera->orthographicSize = std::max(4.0f, std::min(half.y, half.x / (16.0f / 9.0f)) * 1.0f);
      cameraObject->transform().localPosition = {map.boundOffset.x, map.boundOffset.y, -10};

      const int count = options.characters;
      for (int i = 0; i < count && !map.playerSpawnPoints.empty(); ++i) {
        std::string who = kCharacters[i % 3];
        Vec3 spawn = map.playerSpawnPoints[static_cast<std::size_t>(i) % map.playerSpawnPoints.size()];
        auto* c = world.CreateObject("Character " + std::to_string(i));
        c->transform().localPosition = {spawn.x + static_cast<float>(i / 4) * 1.5f, spawn.y, 0};
        c->transform().localScale = {1.4f, 1.4f, 1};
        auto* r = c->AddComponent<platform::SpriteRenderer>();
        r->sortingLayerName = "Characters";
        r->sortingOrder = i;
        // The second four wear a tint.
        if (i >= 4) r->color = platform::Color{0.75f + 0.25f * static_cast<float>(i % 2), 0.8f, 1.0f, 1};
        c->AddComponent<platform::Animator>()->SetController(CharacterController(sprites, who));
        auto* run = c->AddComponent<Runner>();
        run->phase = static_cast<float>(i) * 0.7f;
        run->speed = 2.5f + 0.3f * static_cast<float>(i % 3);
      }
    } else {
      platform::log::Error("showcase: cannot load map ", index);
    }

    Morvet::BuildMapBackgrounds(world, sprites, theme);
    BuildHud(world, sprites, mapName, options.characters);
  });
}

}  // namespace arena
