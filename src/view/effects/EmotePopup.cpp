#include "view/effects/EmotePopup.h"

#include <algorithm>
#include <cmath>

#include "content/HudSprites.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/character/PlayerController.h"
#include "sim/data/Emotes.h"
#include "view/hud/FloatingBar.h"

namespace Morvet {

using platform::Vec3;

void EmotePopup::Start() {
  Hide();
  // Read only once, so the owner has to be set before Start runs; SpawnEmotePopup sets it right
  // after creating the bubble.
  if (PlayerController* pc = owner.Get()) isOurOwn = pc->isPlayerOurs();
}

void EmotePopup::Hide() {
  if (platform::GameObject* root = rootFlipper.Get()) root->SetActive(false);
}

// Does not check the cooldown itself; a caller that wants it respected must ask isReady() first.
void EmotePopup::Show(int emoteID) {
  if (emoteID < 0 || emoteID >= static_cast<int>(emotes.size())) {
    platform::log::Warn("EmotePopup: emote ", emoteID, " is not one of the ", emotes.size(), " emotes; ignored");
    return;
  }
  if (platform::GameObject* root = rootFlipper.Get()) {
    // Switched off first so that a bubble that is already open is activated anew too.
    root->SetActive(false);
    root->SetActive(true);
  }
  if (platform::Animator* a = anim.Get(); a && a->HasParameter("close")) a->SetBool("close", false);
  if (platform::SpriteRenderer* r = emoteRend.Get()) r->sprite = emotes[emoteID];
  // By default the cooldown of 2 seconds ends before the duration of 3, so a second emote can
  // arrive while the first is still open.
  curCD = coolDown;
  // A close already pending from an earlier show still comes at its time.
  Invoke("DoneShow", duration, [this] { DoneShow(); });
}

void EmotePopup::DoneShow() {
  if (platform::Animator* a = anim.Get(); a && a->HasParameter("close")) a->SetBool("close", true);
  // With the defaults the root goes dark 3.25 seconds after the show.
  Invoke("Hide", closeTime, [this] { Hide(); });
}

float EmotePopup::BubbleHeight(const PlayerController& character) const {
  const float wanted = character.transform().position().y + followOffset.y;
  // The name tag and health bar are drawn over the scene: the bubble stands
  // clear above them, so they never cover it.
  float barTop = 0;
  const platform::Camera* cam = platform::Camera::main(world());
  const platform::GameObject* root = rootFlipper.Get();
  const auto* bubble = root ? root->GetComponent<platform::SpriteRenderer>() : nullptr;
  if (!cam || !bubble || !FloatingBarTop(character, barTop)) return wanted;
  const platform::Sprite& s = bubble->sprite;
  const float below = s.pixelsPerUnit > 0 ? s.pixelSize.y * s.pivot.y / s.pixelsPerUnit : 0;
  const float clear = cam->ScreenToWorldPoint({0, barTop, 0}).y + below * std::abs(root->transform().localScale.y);
  return std::max(wanted, clear + kBubbleGap);
}

void EmotePopup::Update() {
  platform::GameObject* root = rootFlipper.Get();
  PlayerController* pc = owner.Get();
  // The bubble is not parented to its character; it goes with it.
  if (hadOwner_ && !pc) {
    world().Destroy(&gameObject());
    return;
  }
  hadOwner_ = pc != nullptr;
  if (pc && root && root->activeSelf()) {
    const Vec3 at = pc->transform().position();
    const float flip = root->transform().localScale.x;
    transform().SetPosition({at.x + followOffset.x * flip, BubbleHeight(*pc), at.z});
    if (!isOurOwn) {
      if (platform::Camera* cam = platform::Camera::main(world())) {
        const Vec3 screen = cam->WorldToScreenPoint(at);
        const float width = static_cast<float>(context().Get<platform::Screen>().width);
        root->transform().localScale = screen.x < (width - screenBound.x) * 0.5f ? Vec3{1, 1, 1} : Vec3{-1, 1, 1};
      }
      if (platform::SpriteRenderer* r = emoteRend.Get()) {
        r->flipX = root->transform().localScale.x > 0;
        // Upright art stays upright: turned over only under a root that is.
        r->flipY = root->transform().localScale.y < 0;
      }
    }
  }
  if (curCD > 0) curCD -= time().deltaTime;
}

void RegisterEmotePopupBlueprint(platform::World& world) {
  if (world.HasBlueprint(kEmotePopupBlueprint)) return;
  world.RegisterBlueprint(kEmotePopupBlueprint, [](platform::World& w) {
    platform::GameObject* object = w.CreateObject("EmotePopup");
    auto* popup = object->AddComponent<EmotePopup>();
    platform::GameObject* root = w.CreateObject("Root", &object->transform());
    const ContentSprites& sprites = ContentSprites::Of(w.context());
    auto* bubble = root->AddComponent<platform::SpriteRenderer>();
    bubble->sprite = HudSprite(sprites, "ui/panel", {96, 96});
    bubble->sortingOrder = 50;
    platform::GameObject* picture = w.CreateObject("Emote", &root->transform());
    picture->transform().localPosition = {0, 0, -0.01f};
    auto* rend = picture->AddComponent<platform::SpriteRenderer>();
    rend->sortingOrder = 51;
    popup->rootFlipper = root;
    popup->emoteRend = rend;
    for (const char* name : kEmoteNames) popup->emotes.push_back(HudSprite(sprites, std::string("emotes/") + name));
    return object;
  });
}

EmotePopup* SpawnEmotePopup(PlayerController& character) {
  platform::World& world = character.world();
  RegisterEmotePopupBlueprint(world);
  platform::GameObject* object = world.Instantiate(kEmotePopupBlueprint, character.transform().position());
  EmotePopup* popup = object ? object->GetComponent<EmotePopup>() : nullptr;
  if (!popup) return nullptr;
  // The link is stored on the bubble alone; EmotePopupOf finds the way back by searching for it.
  popup->owner = &character;
  return popup;
}

EmotePopup* EmotePopupOf(PlayerController& character) {
  for (EmotePopup* popup : character.world().FindObjectsOfType<EmotePopup>(true))
    if (popup->owner.Get() == &character) return popup;
  return nullptr;
}

}  // namespace Morvet
