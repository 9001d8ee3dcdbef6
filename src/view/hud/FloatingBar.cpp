#include "view/hud/FloatingBar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Weapon.h"
#include "sim/match/GameManager.h"

namespace Morvet {

namespace {

// The bars of one client, in the order they were made.
struct LiveBars {
  std::vector<FloatingBar*> bars;
};

}  // namespace

std::vector<platform::Vec2> KeepBarsApart(const std::vector<platform::Vec2>& wanted, platform::Vec2 size) {
  std::vector<platform::Vec2> placed = wanted;
  // Rows: bars at heights closer than a bar's height, however many links apart.
  std::vector<std::size_t> row(wanted.size());
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = i;
  auto rootOf = [&](std::size_t i) {
    while (row[i] != i) i = row[i] = row[row[i]];
    return i;
  };
  const float slack = size.y * 1e-3f;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    for (std::size_t j = i + 1; j < wanted.size(); ++j)
      if (std::abs(wanted[i].y - wanted[j].y) < size.y - slack) row[rootOf(j)] = rootOf(i);

  for (std::size_t r = 0; r < wanted.size(); ++r) {
    if (rootOf(r) != r) continue;
    // The row's bars left to right (participant order on one spot), gathered
    // into runs that stand side by side around their characters' mean x;
    // a run that reaches the one before it joins it.
    std::vector<std::size_t> bars;
    for (std::size_t i = 0; i < wanted.size(); ++i)
      if (rootOf(i) == r) bars.push_back(i);
    std::stable_sort(bars.begin(), bars.end(), [&](std::size_t a, std::size_t b) { return wanted[a].x < wanted[b].x; });
    struct Run {
      std::size_t first, count;
      float sumX;
      float centre() const { return sumX / static_cast<float>(count); }
      float left(float w) const { return centre() - w * static_cast<float>(count) / 2; }
      float right(float w) const { return centre() + w * static_cast<float>(count) / 2; }
    };
    std::vector<Run> runs;
    for (std::size_t k = 0; k < bars.size(); ++k) {
      runs.push_back({k, 1, wanted[bars[k]].x});
      while (runs.size() > 1 && runs[runs.size() - 2].right(size.x) > runs.back().left(size.x) + size.x * 1e-3f) {
        Run last = runs.back();
        runs.pop_back();
        runs.back().count += last.count;
        runs.back().sumX += last.sumX;
      }
    }
    for (const Run& run : runs)
      for (std::size_t k = 0; k < run.count; ++k)
        placed[bars[run.first + k]].x = run.left(size.x) + size.x * (static_cast<float>(k) + 0.5f);
  }
  return placed;
}

bool FloatingBarTop(const PlayerController& character, float& top) {
  for (FloatingBar* bar : character.context().Get<LiveBars>().bars) {
    if (bar->owner.Get() != &character || !bar->gameObject().activeInHierarchy()) continue;
    const auto* rect = bar->GetComponent<platform::RectTransform>();
    if (!rect) continue;
    top = rect->ScreenRect().max().y;
    return true;
  }
  return false;
}

void FloatingBar::Start() {
  context().Get<LiveBars>().bars.push_back(this);
  PlayerController* pc = owner.Get();
  if (!pc) return;
  const bool ours = pc->isPlayerOurs();
  if (platform::Text* name = playerNameText.Get()) {
    name->text = pc->playerInstance ? pc->playerInstance->playerName : std::string();
    name->color = ours ? nameTextColorOwner : platform::Color::White();
  }
  GameManager* g = gm.Get();
  // An opponent's health bar is destroyed, not hidden, unless the match shows enemy health.
  if (!ours && !(g && g->showEnemyHealth))
    if (platform::GameObject* hp = hpBarObj.Get()) world().Destroy(hp);
}

void FloatingBar::Update() {
  PlayerController* pc = owner.Get();
  // The return matters: pc may be null here, and everything below reads it.
  if (!pc || pc->isDead) {
    world().Destroy(&gameObject());
    return;
  }
  if (platform::Image* fill = hpFill.Get()) {
    const CharacterData* data = pc->characterData();
    // Dividing as floats keeps the fraction, so 30 of 120 fills 0.25. Without character data the
    // bar reads empty.
    fill->SetFillAmount(data ? static_cast<float>(pc->health) / static_cast<float>(data->maxHealth) : 0.0f);
  }
  if (platform::GameObject* shieldBar = shieldBarObj.Get(); shieldBar && shieldBar->activeSelf() != (pc->shield > 0))
    shieldBar->SetActive(pc->shield > 0);
  if (platform::Image* fill = shieldFill.Get())
    fill->SetFillAmount(static_cast<float>(pc->shield) / static_cast<float>(pc->maxShield));
  if (const Weapon* w = pc->curWeapon.Get())
    if (platform::Slider* gauge = rateOfFireIndicator.Get()) {
      // The gauge is for the local player only, and shows while curFR is below 1 with at least one
      // round left; an empty weapon hides it.
      const bool show = w->curFR < 1 && w->curAmmo >= 1 && pc->isPlayerOurs();
      if (gauge->gameObject().activeSelf() != show) gauge->gameObject().SetActive(show);
      gauge->SetValueWithoutNotify(w->curFR);
    }
}

// Does nothing if Start never ran and the bar was not in the list.
void FloatingBar::OnDestroy() { std::erase(context().Get<LiveBars>().bars, this); }

bool FloatingBar::WantedScreenPoint(platform::Vec2& at) {
  const PlayerController* pc = owner.Get();
  const platform::Camera* cam = platform::Camera::main(world());
  if (!pc || !cam) return false;
  // The offset is added in world space before projecting, so the gap on screen follows the
  // camera's view.
  const platform::Vec3 screen = cam->WorldToScreenPoint(pc->transform().position() + platform::Vec3{0, yOffset, 0});
  at = {screen.x, screen.y};
  return true;
}

void FloatingBar::LateUpdate() {
  auto* rect = GetComponent<platform::RectTransform>();
  platform::Vec2 own;
  if (!rect || !WantedScreenPoint(own)) return;
  // Every bar lays out all bars the same way and takes its own place.
  struct Entry {
    int id;
    platform::Vec2 at;
    bool self;
  };
  std::vector<Entry> entries;
  for (FloatingBar* bar : context().Get<LiveBars>().bars) {
    platform::Vec2 at;
    const PlayerController* pc = bar->owner.Get();
    // pc cannot be null for this bar, since WantedScreenPoint succeeded above.
    if (bar == this) entries.push_back({pc->playerID(), own, true});
    else if (pc && !pc->isDead && bar->gameObject().activeInHierarchy() && bar->WantedScreenPoint(at))
      entries.push_back({pc->playerID(), at, false});
  }
  // Lower ids are placed first and keep their spot; higher ids move up around them.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
  std::vector<platform::Vec2> wanted;
  for (const Entry& e : entries) wanted.push_back(e.at);
  const std::vector<platform::Vec2> placed = KeepBarsApart(wanted, rect->ScreenRect().size);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].self) rect->SetScreenPosition(placed[i]);
}

}  // namespace Morvet
