// The match HUD's layout on wide and tall windows: no touch control
// overlaps another, the pause button or the HUD's boxes, all stay on the
// screen, and the in-match menu's parts do not touch, in a left-to-right and
// a right-to-left language.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/LayoutDirection.h"
#include "platform/ui/RectTransform.h"
#include "scenes/MatchHudBuilder.h"
#include "sim/match/GameManager.h"
#include "view/camera/CameraController.h"
#include "view/hud/UIManager.h"

namespace {

// Searches depth first below `t`, not `t` itself, and takes the first match. A name used twice
// under the HUD would therefore measure whichever comes first. Returns null when no descendant has
// the name.
platform::RectTransform* Named(platform::Transform& t, const std::string& name) {
  for (platform::Transform* c : t.children()) {
    if (c->gameObject().name == name) return c->gameObject().GetComponent<platform::RectTransform>();
    if (platform::RectTransform* found = Named(*c, name)) return found;
  }
  return nullptr;
}

// The comparisons are strict, so boxes that share just an edge do not overlap: 0 to 10 and 10 to
// 20 fail on 10 < 10.
bool Overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

TEST(HudLayoutTest, TouchControlsAndTheMenuOverlapNothingOnWideAndTallScreens) {
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  platform::ContextScope scope{ctx};
  Morvet::RegisterHudBlueprints(ctx.world());
  auto* gm = ctx.world().CreateObject("GameManager")->AddComponent<Morvet::GameManager>();
  Morvet::UIManager* ui = Morvet::BuildMatchHud(ctx.world(), *gm);
  platform::GameObject* hud = ctx.world().Find("HUD");
  ASSERT_NE(hud, nullptr);

  const char* controls[] = {"MoveStick", "AimStick", "Jump", "Melee", "Grenade", "Emotes", "EmoteList", "Scoreboard"};
  const char* others[] = {"Menu", "WeaponHud", "Grenades", "Leaderboard", "Timer", "Messages"};
  struct Shape {
    int w, h;
  } shapes[] = {{1280, 720}, {450, 800}, {2340, 1080}, {1080, 2340}, {1024, 768}, {768, 1024}};
  for (const bool rightToLeft : {false, true}) {
    // Mirrored, with the touch controls on (the layout they share the bottom with).
    ctx.Get<platform::UiLayoutDirection>().rightToLeft = rightToLeft;
    if (rightToLeft) ui->ControlsChanged(true);
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + (rightToLeft ? " right to left" : ""));
      ctx.Get<platform::Screen>().Resize(shape.w, shape.h);
      ctx.Tick(0.02f);
      const platform::Rect screen{{0, 0}, {static_cast<float>(shape.w), static_cast<float>(shape.h)}};
      std::vector<std::pair<std::string, platform::Rect>> placed;
      for (const char* name : controls) {
        platform::RectTransform* rt = Named(hud->transform(), name);
        ASSERT_NE(rt, nullptr) << name;
        placed.emplace_back(name, rt->ScreenRect());
      }
      const std::size_t touchCount = placed.size();
      for (const char* name : others) {
        platform::RectTransform* rt = Named(hud->transform(), name);
        ASSERT_NE(rt, nullptr) << name;
        placed.emplace_back(name, rt->ScreenRect());
      }
      for (std::size_t i = 0; i < placed.size(); ++i) {
        const platform::Rect& r = placed[i].second;
        EXPECT_TRUE(screen.Contains(r.min) && screen.Contains(r.max())) << placed[i].first << " leaves the screen";
        // Every touch control against everything; the HUD's own boxes among themselves too.
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
          if (i < touchCount || j >= touchCount) {
            EXPECT_FALSE(Overlap(r, placed[j].second)) << placed[i].first << " overlaps " << placed[j].first;
          }
        }
      }
      // The in-match menu: its title and buttons inside it, none touching another.
      platform::RectTransform* menu = Named(hud->transform(), "MenuPanel");
      ASSERT_NE(menu, nullptr);
      const platform::Rect box = menu->ScreenRect();
      std::vector<std::pair<std::string, platform::Rect>> parts;
      for (platform::Transform* child : menu->transform().children())
        parts.emplace_back(child->gameObject().name,
                           child->gameObject().GetComponent<platform::RectTransform>()->ScreenRect());
      ASSERT_EQ(parts.size(), 5u);
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const platform::Rect& r = parts[i].second;
        EXPECT_TRUE(box.Contains(r.min) && box.Contains(r.max())) << parts[i].first << " leaves the menu";
        for (std::size_t j = i + 1; j < parts.size(); ++j)
          EXPECT_FALSE(Overlap(r, parts[j].second)) << parts[i].first << " overlaps " << parts[j].first;
      }
    }
  }
}

TEST(HudLayoutTest, InARightToLeftLanguageTheHudMirrorsAndTheThumbControlsKeepTheirSides) {
  // Without touch controls every box stands at the other side; the sticks and
  // buttons never move, and the overlays that follow the characters neither.
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  platform::ContextScope scope{ctx};
  Morvet::RegisterHudBlueprints(ctx.world());
  auto* gm = ctx.world().CreateObject("GameManager")->AddComponent<Morvet::GameManager>();
  Morvet::UIManager* ui = Morvet::BuildMatchHud(ctx.world(), *gm);
  platform::GameObject* hud = ctx.world().Find("HUD");
  ASSERT_NE(hud, nullptr);
  ctx.Get<platform::Screen>().Resize(1280, 720);
  ui->ControlsChanged(false);
  ctx.Tick(0.02f);
  const char* mirrored[] = {"Leaderboard", "Menu", "Messages", "Scoreboard", "WeaponHud", "Grenades", "hud_kills"};
  const char* kept[] = {"MoveStick", "AimStick", "Jump", "Melee", "Emotes", "HitMark"};
  auto rectOf = [&](const char* name) {
    platform::RectTransform* rt = Named(hud->transform(), name);
    EXPECT_NE(rt, nullptr) << name;
    return rt ? rt->ScreenRect() : platform::Rect{};
  };
  std::vector<platform::Rect> before;
  for (const char* name : mirrored) before.push_back(rectOf(name));
  for (const char* name : kept) before.push_back(rectOf(name));

  ctx.Get<platform::UiLayoutDirection>().rightToLeft = true;
  ctx.Tick(0.02f);
  std::size_t i = 0;
  for (const char* name : mirrored) {
    const platform::Rect r = rectOf(name), was = before[i++];
    EXPECT_NEAR(r.min.x, 1280 - was.max().x, 1e-3f) << name << " stands at the other side";
    EXPECT_NEAR(r.min.y, was.min.y, 1e-3f) << name;
  }
  for (const char* name : kept) EXPECT_EQ(rectOf(name), before[i++]) << name << " keeps its side";

  // The touch controls' layout is fitted around the thumbs: with them the
  // play-time HUD keeps its sides, the scoreboard's columns still mirror.
  ui->ControlsChanged(true);
  i = 0;
  for (const char* name : mirrored) {
    const platform::Rect r = rectOf(name), was = before[i++];
    if (std::string(name) == "hud_kills") EXPECT_NEAR(r.min.x, 1280 - was.max().x, 1e-3f) << name;
    else EXPECT_EQ(r, was) << name << " keeps its side beside the touch controls";
  }
}

TEST(HudLayoutTest, OnATallScreenTheCameraKeepsTheFloorAboveTheTouchControls) {
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  platform::ContextScope scope{ctx};
  Morvet::RegisterHudBlueprints(ctx.world());
  auto* gm = ctx.world().CreateObject("GameManager")->AddComponent<Morvet::GameManager>();
  Morvet::UIManager* ui = Morvet::BuildMatchHud(ctx.world(), *gm);
  ASSERT_NE(ui, nullptr);
  ui->mobileControlsPanel->SetActive(true);
  platform::GameObject* hud = ctx.world().Find("HUD");
  ASSERT_NE(hud, nullptr);
  struct Shape {
    int w, h;
    float lo, hi;
  } shapes[] = {{450, 800, 0.2f, 0.45f}, {1080, 2340, 0.1f, 0.45f}, {1280, 720, 0, 0}, {2340, 1080, 0, 0}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    ctx.Get<platform::Screen>().Resize(shape.w, shape.h);
    ctx.Tick(0.02f);
    const float cover = ui->TouchCoverFraction();
    EXPECT_GE(cover, shape.lo);
    EXPECT_LE(cover, shape.hi);
    // The highest control's top lies inside the covered part.
    float top = 0;
    for (const char* name : {"MoveStick", "AimStick", "Jump", "Melee"})
      top = std::max(top, Named(hud->transform(), name)->ScreenRect().max().y);
    if (shape.lo > 0) {
      EXPECT_NEAR(cover, top / static_cast<float>(shape.h), 0.01f);
    }
  }
  ui->mobileControlsPanel->SetActive(false);
  ctx.Tick(0.02f);
  EXPECT_EQ(ui->TouchCoverFraction(), 0.0f) << "without touch controls nothing is covered";

  // On any screen the weapon box, while it shows, covers the bottom up to its
  // top: the camera then keeps the floor (and a pit in it) above the box.
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    ctx.Get<platform::Screen>().Resize(shape.w, shape.h);
    ui->weaponHudPanel->SetActive(true);
    ctx.Tick(0.02f);
    ui->weaponHudPanel->SetActive(true);  // a frame without a character hides it again
    const float top = Named(hud->transform(), "WeaponHud")->ScreenRect().max().y / static_cast<float>(shape.h);
    EXPECT_GT(top, 0.05f);
    EXPECT_NEAR(ui->BottomCoverFraction(), top, 0.01f);
    ui->weaponHudPanel->SetActive(false);
    EXPECT_EQ(ui->BottomCoverFraction(), 0.0f);
  }
}

TEST(CameraClampTest, TheFollowGoalKeepsTheCharacterAboveTheCover) {
  // View 20 tall, the bottom 30 % covered: the centre at most (0.5 - 0.3 - 0.08) x 20 = 2.4 above.
  EXPECT_FLOAT_EQ(Morvet::KeepAboveCover(15, 10, 20, 0.3f), 12.4f) << "an aim above pulled it up";
  // The goal is 1 above the character at 10, within the 2.4 allowed.
  EXPECT_FLOAT_EQ(Morvet::KeepAboveCover(11, 10, 20, 0.3f), 11) << "close enough stays";
  // The limit works upwards only, so a goal 5 below the character is left as it is.
  EXPECT_FLOAT_EQ(Morvet::KeepAboveCover(5, 10, 20, 0.3f), 5) << "looking down stays";
  // The same goal that was pulled down to 12.4 in the first check.
  EXPECT_FLOAT_EQ(Morvet::KeepAboveCover(15, 10, 20, 0), 15) << "nothing covered";
}

// Half the view is 4.5 tall, so the centre may normally move between -5.5 and 5.5. A sink of 2
// lowers just the bottom limit, to -7.5.
TEST(CameraClampTest, ASinkLowersOnlyTheFloor) {
  const platform::Vec2 bounds{20, 10}, offset{10, 0}, view{16, 9};
  EXPECT_FLOAT_EQ(Morvet::ClampToMapBounds({10, -40}, view, bounds, offset, 2).y, -7.5f);
  EXPECT_FLOAT_EQ(Morvet::ClampToMapBounds({10, 40}, view, bounds, offset, 2).y, 5.5f);
  // Below the usual limit of -5.5 but above the lowered one, so it passes unchanged.
  EXPECT_FLOAT_EQ(Morvet::ClampToMapBounds({10, -6}, view, bounds, offset, 2).y, -6);
}

}  // namespace
