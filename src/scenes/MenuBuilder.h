#pragma once
// The menu scene's widget factory: nodes, pictures, localized labels, buttons
// with their sounds, sliders, overlays and choice buttons, as the menu screens
// are built from them.
#include <functional>
#include <string>

#include "content/ContentSprites.h"
#include "localization/Localize.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "view/menu/AudioController.h"
#include "view/menu/ToggleImageButtonSing.h"

namespace Morvet {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

inline constexpr Vec2 kCentre{0.5f, 0.5f};
inline constexpr Color kShade{0, 0, 0, 0.6f};
inline constexpr Color kCaption{0.93f, 0.95f, 1, 1};

// Small widget factory for one scene build.
class MenuBuilder {
 public:
  MenuBuilder(platform::World& w, const ContentSprites& sprites) : w_(w), sprites_(sprites) {}

  platform::AudioClipPtr click;
  platform::Ref<AudioController> audio;

  GameObject* Node(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 anchor = kCentre) {
    GameObject* o = platform::CreateUIObject(w_, name, &parent->transform());
    auto* rt = o->GetComponent<platform::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
  }
  GameObject* Fill(GameObject* parent, const std::string& name) {
    GameObject* o = platform::CreateUIObject(w_, name, &parent->transform());
    o->GetComponent<platform::RectTransform>()->Stretch();
    return o;
  }
  platform::Image* Picture(GameObject* o, const std::string& sprite, Color colour = Color::White()) {
    auto* i = o->AddComponent<platform::Image>();
    i->sprite = sprites_.Get(sprite);
    i->type = platform::ImageType::Sliced;
    i->color = colour;
    return i;
  }
  // A label showing the localized text of `key` (or a fixed text when key is empty).
  platform::Text* Label(GameObject* o, const std::string& key, int fontSize,
                        platform::TextAlignment align = platform::TextAlignment::MiddleCenter) {
    auto* t = o->AddComponent<platform::Text>();
    t->fontSize = fontSize;
    t->alignment = align;
    t->color = kCaption;
    t->raycastTarget = false;
    if (!key.empty()) o->AddComponent<Localization::Localize>()->localizationKey = key;
    return t;
  }
  platform::Text* Label(GameObject* parent, const std::string& name, const std::string& key, Vec2 pos, Vec2 size,
                        int fontSize, Vec2 anchor = kCentre,
                        platform::TextAlignment align = platform::TextAlignment::MiddleCenter) {
    return Label(Node(parent, name, pos, size, anchor), key, fontSize, align);
  }
  platform::Button* Button(GameObject* parent, const std::string& name, const std::string& colour,
                           const std::string& key, Vec2 pos, Vec2 size, std::function<void()> onClick,
                           Vec2 anchor = kCentre) {
    GameObject* o = Node(parent, name, pos, size, anchor);
    Picture(o, "ui/button_" + colour + "_normal");
    auto* b = o->AddComponent<platform::Button>();
    if (!key.empty()) Label(Fill(o, "Label"), key, static_cast<int>(size.y * 0.42f));
    Bind(*b, std::move(onClick));
    return b;
  }
  platform::Button* IconButton(GameObject* parent, const std::string& name, const std::string& icon, Vec2 pos,
                               Vec2 size, std::function<void()> onClick, Vec2 anchor = kCentre) {
    GameObject* o = Node(parent, name, pos, size, anchor);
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
    else if (name == "OpenSettings" || name == "Characters" || name == "HowToPlay")
      pick = [](const AudioController& c) { return c.popup; };
    b.onClick.Add([a = audio, c = click, pick, fn = std::move(onClick)] {
      if (AudioController* controller = a.Get()) {
        platform::AudioClipPtr clip = pick(*controller);
        controller->PlaySound(clip ? clip : c);
      }
      if (fn) fn();
    });
  }
  platform::Slider* Slider(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    GameObject* o = Node(parent, name, pos, size);
    Picture(o, "ui/slider_track");
    auto* s = o->AddComponent<platform::Slider>();
    GameObject* fill = Fill(o, "Fill");
    Picture(fill, "ui/bar_fill_yellow")->raycastTarget = false;
    GameObject* handle = Node(o, "Handle", {0, 0}, {size.y * 1.4f, size.y * 1.4f});
    Picture(handle, "ui/slider_handle")->raycastTarget = false;
    s->fillRect = fill->GetComponent<platform::RectTransform>();
    s->handleRect = handle->GetComponent<platform::RectTransform>();
    s->SetRange(0, 1);
    return s;
  }
  // A hidden full-screen layer that shades the menu, with a panel in its middle.
  GameObject* Overlay(GameObject* canvas, const std::string& name, Vec2 panelSize, GameObject** panel) {
    GameObject* o = Fill(canvas, name);
    o->AddComponent<platform::Image>()->color = kShade;
    *panel = Node(o, "Panel", {0, 0}, panelSize);
    Picture(*panel, "ui/panel_dark");
    o->SetActive(false);
    return o;
  }
  ToggleImageButtonSing* Choice(GameObject* parent, const std::string& name, const std::string& key,
                                const std::string& caption, Vec2 pos, Vec2 size, std::function<void()> onClick) {
    GameObject* o = Node(parent, name, pos, size);
    platform::Image* img = Picture(o, "ui/tab_inactive");
    auto* b = o->AddComponent<platform::Button>();
    platform::Text* t = Label(Fill(o, "Label"), key, 20);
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
  const ContentSprites& sprites() const { return sprites_; }

 private:
  platform::World& w_;
  const ContentSprites& sprites_;
};

// Shows or hides a layer that stays active (its widgets start with the scene).
inline void ShowSheet(const platform::Ref<GameObject>& sheet, bool on) {
  GameObject* o = sheet.Get();
  if (!o) return;
  if (auto* g = o->GetComponent<platform::CanvasGroup>()) {
    g->alpha = on ? 1.0f : 0.0f;
    g->interactable = on;
    g->blocksRaycasts = on;
  }
}

// A choice button goes on when pressed; pressing the one that is on keeps it on.
inline void PressChoice(const platform::Ref<ToggleImageButtonSing>& b) {
  if (ToggleImageButtonSing* t = b.Get(); t && !t->Active()) t->Click();
}

}  // namespace Morvet
