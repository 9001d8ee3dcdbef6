#pragma once
// The widget factory the menu scene and its screens build with: nodes,
// pictures, labels, buttons that sound by kind, sliders, overlays and choice
// buttons on the menu canvas.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/ContentSprites.h"
#include "localization/Localize.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "view/menu/AudioController.h"
#include "view/menu/ToggleImageButtonSing.h"

namespace Morvet {

inline constexpr platform::Vec2 kCentre{0.5f, 0.5f};
inline constexpr platform::Color kShade{0, 0, 0, 0.6f};
inline constexpr platform::Color kCaption{0.93f, 0.95f, 1, 1};
inline constexpr platform::Color kPanelFace{0.13f, 0.16f, 0.26f, 1};
inline constexpr platform::Color kInk{0.16f, 0.18f, 0.26f, 1};  // text on light tiles

// Small widget factory for one scene build.
class MenuBuilder {
 public:
  MenuBuilder(platform::World& w, const ContentSprites& sprites) : w_(w), sprites_(sprites) {}

  platform::AudioClipPtr click;
  platform::Ref<AudioController> audio;

  platform::GameObject* Node(platform::GameObject* parent, const std::string& name, platform::Vec2 pos,
                             platform::Vec2 size, platform::Vec2 anchor = kCentre) {
    platform::GameObject* o = platform::CreateUIObject(w_, name, &parent->transform());
    auto* rt = o->GetComponent<platform::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
  }
  platform::GameObject* Fill(platform::GameObject* parent, const std::string& name) {
    platform::GameObject* o = platform::CreateUIObject(w_, name, &parent->transform());
    o->GetComponent<platform::RectTransform>()->Stretch();
    return o;
  }
  // A button's label: its whole face less a margin, so text never touches the rim.
  platform::GameObject* Caption(platform::GameObject* button) {
    platform::GameObject* o = Fill(button, "Label");
    o->GetComponent<platform::RectTransform>()->sizeDelta = {-16, -8};
    return o;
  }
  platform::Image* Picture(platform::GameObject* o, const std::string& sprite,
                           platform::Color colour = platform::Color::White()) {
    auto* i = o->AddComponent<platform::Image>();
    i->sprite = sprites_.Get(sprite);
    i->type = platform::ImageType::Sliced;
    i->color = colour;
    return i;
  }
  // A label showing the localized text of `key` (or a fixed text when key is empty).
  platform::Text* Label(platform::GameObject* o, const std::string& key, int fontSize,
                        platform::TextAlignment align = platform::TextAlignment::MiddleCenter) {
    auto* t = o->AddComponent<platform::Text>();
    t->fontSize = fontSize;
    t->alignment = align;
    t->color = kCaption;
    t->raycastTarget = false;
    if (!key.empty()) o->AddComponent<Localization::Localize>()->localizationKey = key;
    return t;
  }
  platform::Text* Label(platform::GameObject* parent, const std::string& name, const std::string& key,
                        platform::Vec2 pos, platform::Vec2 size, int fontSize, platform::Vec2 anchor = kCentre,
                        platform::TextAlignment align = platform::TextAlignment::MiddleCenter) {
    return Label(Node(parent, name, pos, size, anchor), key, fontSize, align);
  }
  platform::Button* Button(platform::GameObject* parent, const std::string& name, const std::string& colour,
                           const std::string& key, platform::Vec2 pos, platform::Vec2 size,
                           std::function<void()> onClick, platform::Vec2 anchor = kCentre) {
    platform::GameObject* o = Node(parent, name, pos, size, anchor);
    Picture(o, "ui/button_" + colour + "_normal");
    auto* b = o->AddComponent<platform::Button>();
    if (!key.empty()) Label(Caption(o), key, static_cast<int>(size.y * 0.42f));
    Bind(*b, std::move(onClick));
    return b;
  }
  platform::Button* IconButton(platform::GameObject* parent, const std::string& name, const std::string& icon,
                               platform::Vec2 pos, platform::Vec2 size, std::function<void()> onClick,
                               platform::Vec2 anchor = kCentre) {
    platform::GameObject* o = Node(parent, name, pos, size, anchor);
    Picture(o, icon);
    auto* b = o->AddComponent<platform::Button>();
    Bind(*b, std::move(onClick));
    return b;
  }
  // Runs `onClick` after the button's sound: the play sound for find match,
  // the close sound for buttons that close, the popup sound for those that
  // open a panel, the click for the others.
  void Bind(platform::Button& b, std::function<void()> onClick) {
    const std::string& name = b.gameObject().name;
    using Pick = platform::AudioClipPtr (*)(const AudioController&);
    Pick pick = [](const AudioController&) { return platform::AudioClipPtr{}; };
    if (name == "FindMatch") pick = [](const AudioController& c) { return c.play; };
    else if (name == "Close" || name == "Ok" || name == "Cancel" || name == "Leave")
      pick = [](const AudioController& c) { return c.close; };
    else if (name == "OpenSettings" || name == "Characters" || name == "HowToPlay" || name == "Shop" ||
             name == "Customise" || name == "Reward")
      pick = [](const AudioController& c) { return c.popup; };
    b.onClick.Add([a = audio, c = click, pick, fn = std::move(onClick)] {
      if (AudioController* controller = a.Get()) {
        platform::AudioClipPtr clip = pick(*controller);
        controller->PlaySound(clip ? clip : c);
      }
      if (fn) fn();
    });
  }
  platform::Slider* Slider(platform::GameObject* parent, const std::string& name, platform::Vec2 pos,
                           platform::Vec2 size) {
    platform::GameObject* o = Node(parent, name, pos, size);
    Picture(o, "ui/slider_track");
    auto* s = o->AddComponent<platform::Slider>();
    platform::GameObject* fill = Fill(o, "Fill");
    Picture(fill, "ui/bar_fill_yellow")->raycastTarget = false;
    platform::GameObject* handle = Node(o, "Handle", {0, 0}, {size.y * 1.4f, size.y * 1.4f});
    Picture(handle, "ui/slider_handle")->raycastTarget = false;
    s->fillRect = fill->GetComponent<platform::RectTransform>();
    s->handleRect = handle->GetComponent<platform::RectTransform>();
    s->SetRange(0, 1);
    return s;
  }
  // A hidden full-screen layer that shades the menu, with a panel in its middle.
  platform::GameObject* Overlay(platform::GameObject* canvas, const std::string& name, platform::Vec2 panelSize,
                                platform::GameObject** panel) {
    platform::GameObject* o = Fill(canvas, name);
    o->AddComponent<platform::Image>()->color = kShade;
    *panel = Node(o, "Panel", {0, 0}, panelSize);
    Picture(*panel, "ui/panel_dark");
    o->SetActive(false);
    overlays_.push_back(o);
    return o;
  }
  // Puts every overlay, in the order made, over the other controls of its
  // canvas (buttons made after a panel would otherwise be drawn over it).
  void RaiseOverlays() {
    for (platform::GameObject* o : overlays_) o->transform().SetAsLastSibling();
  }
  // Every overlay made, in order.
  const std::vector<platform::GameObject*>& overlays() const { return overlays_; }
  ToggleImageButtonSing* Choice(platform::GameObject* parent, const std::string& name, const std::string& key,
                                const std::string& caption, platform::Vec2 pos, platform::Vec2 size,
                                std::function<void()> onClick) {
    platform::GameObject* o = Node(parent, name, pos, size);
    platform::Image* img = Picture(o, "ui/tab_inactive");
    auto* b = o->AddComponent<platform::Button>();
    platform::Text* t = Label(Caption(o), key, 20);
    t->text = caption;
    t->color = ToggleImageButtonSing::kOffCaption;
    auto* toggle = o->AddComponent<ToggleImageButtonSing>();
    toggle->imageComp = img;
    toggle->active = sprites_.Get("ui/button_blue_normal");
    toggle->inactive = sprites_.Get("ui/tab_inactive");
    toggle->text = t;
    Bind(*b, std::move(onClick));
    return toggle;
  }
  // A panel's opaque face inside its rounded frame, made first so the
  // panel's content draws over it.
  platform::GameObject* Face(platform::GameObject* panel, platform::Vec2 panelSize) {
    platform::GameObject* o = Node(panel, "Face", {0, 0}, {panelSize.x - 64, panelSize.y - 64});
    o->AddComponent<platform::Image>()->color = kPanelFace;
    return o;
  }
  // The canvas of the menu's screens (character list, shop, customisation,
  // daily reward): drawn and hit above the menu's own canvas.
  platform::GameObject* ScreensCanvas() {
    if (platform::GameObject* o = w_.Find("ScreensCanvas")) return o;
    platform::GameObject* o = platform::CreateCanvas(w_, "ScreensCanvas", {1280, 720});
    o->GetComponent<platform::Canvas>()->sortingOrder = 10;
    return o;
  }
  const ContentSprites& sprites() const { return sprites_; }

 private:
  platform::World& w_;
  const ContentSprites& sprites_;
  std::vector<platform::GameObject*> overlays_;
};

}  // namespace Morvet
