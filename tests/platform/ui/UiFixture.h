#pragma once
// A client with a 1280x720 screen, a canvas of the same reference size (one
// canvas unit per pixel), a scripted input source and helpers to place
// widgets and click them.
#include <memory>
#include <string>

#include "platform/core/Context.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"

namespace platform::testing {

struct UiFixture {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  std::shared_ptr<ScriptedInputSource> src = std::make_shared<ScriptedInputSource>();
  GameObject* canvas = nullptr;

  UiFixture() {
    ctx.Get<Screen>().Resize(1280, 720);
    ctx.Get<Input>().SetSource(src);
    canvas = CreateCanvas(ctx.world(), "Canvas", {1280, 720});
  }
  UIEventSystem& events() { return ctx.Get<UIEventSystem>(); }

  // A centre-anchored element at `pos` from its parent's centre.
  GameObject* Element(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    GameObject* o = CreateUIObject(ctx.world(), name, &(parent ? parent : canvas)->transform());
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
  }
  // An element with an Image (which catches pointers) and component T.
  template <class T>
  T* Widget(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    GameObject* o = Element(name, pos, size, parent);
    o->AddComponent<Image>();
    return o->AddComponent<T>();
  }

  void Frame() { ctx.Tick(0.016f); }
  void MouseDown(Vec2 p) {
    src->MoveMouse(p);
    src->Press(MouseButton::Left);
    Frame();
  }
  void MouseTo(Vec2 p) {
    src->MoveMouse(p);
    Frame();
  }
  void MouseUp(Vec2 p) {
    src->MoveMouse(p);
    src->Release(MouseButton::Left);
    Frame();
  }
  void Click(Vec2 p) {
    MouseDown(p);
    MouseUp(p);
  }
};

}  // namespace platform::testing
