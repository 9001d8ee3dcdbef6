/*
 * Turns the sprite manifest into lookup maps for sprites, animations, themes, cosmetics, the item
 * catalogue and characters. Load reads the sections in a fixed order, sprites first, because
 * animation frames are resolved to sprites while loading. Cosmetic and character lists keep names
 * instead, and these are resolved through Get when asked for. Nested objects are flattened to keys
 * joined by a slash, so one string finds a piece. Unknown names give empty results or a fallback,
 * so callers need no error path.
 */
#include "content/ContentSprites.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace Morvet {
namespace {

constexpr const char* kManifest = "sprites/manifest.json";
constexpr const char* kEmpty = "empty";

// An entry that is not a string becomes an empty name instead of being dropped, so the entries
// after it keep their index: ["a", 3, "b"] has "b" at index 2, as in the manifest.
std::vector<std::string> Names(const nlohmann::json& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const auto& n : list) out.push_back(n.is_string() ? n.get<std::string>() : std::string());
  return out;
}

}  // namespace

const ContentSprites& ContentSprites::Of(platform::Context& ctx) {
  // The type is local to this function, so the context keeps this slot apart from other slots of
  // the same name.
  struct Slot {
    explicit Slot(platform::Context& c) : sprites(Load(c.Get<platform::Resources>())) {}
    ContentSprites sprites;
  };
  return ctx.Get<Slot>().sprites;  // made on the client's first use
}

ContentSprites ContentSprites::Load(const platform::Resources& resources) {
  ContentSprites m;
  auto text = resources.LoadText(kManifest);
  if (!text) return m;
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    platform::log::Error("sprites: ", kManifest, " is not valid JSON");
    return m;
  }
  // The parse above does not throw, but value() does when a key holds the wrong type, such as a
  // string for "ppu". One such entry ends the loading: what was read before it stays, and the rest
  // of its section and the later sections are left out.
  try {
    if (auto it = doc.find("sprites"); it != doc.end() && it->is_object()) {
      for (auto& [name, e] : it->items()) {
        if (!e.is_object()) continue;
        platform::Sprite s;
        s.path = e.value("file", std::string());
        s.pixelsPerUnit = e.value("ppu", 100.0f);
        auto size = e.value("size", std::vector<float>{});
        auto pivot = e.value("pivot", std::vector<float>{});
        // The size must be set before the pivot, which is divided by it. The vertical axis is
        // flipped on the way: with size [64, 64], a pivot of [32, 48] becomes (0.5, 0.25). A list
        // without exactly two numbers leaves the sprite's default.
        if (size.size() == 2) s.pixelSize = {size[0], size[1]};
        // The manifest's pivot is in pixels from the top-left corner.
        if (pivot.size() == 2 && s.pixelSize.x > 0 && s.pixelSize.y > 0)
          s.pivot = {pivot[0] / s.pixelSize.x, 1 - pivot[1] / s.pixelSize.y};
        // "nine_slice": [left, top, right, bottom] in the picture's pixels.
        if (auto slice = e.value("nine_slice", std::vector<float>{}); slice.size() == 4)
          s.border = {std::max(0.0f, slice[0]), std::max(0.0f, slice[1]), std::max(0.0f, slice[2]),
                      std::max(0.0f, slice[3])};
        m.sprites_[name] = s;
        // Zero is not stored, since Parallax already answers 0 for a name it does not find.
        if (const float parallax = e.value("parallax", 0.0f); parallax != 0) m.parallax_[name] = parallax;
      }
    }
    if (auto it = doc.find("animations"); it != doc.end() && it->is_object()) {
      for (auto& [name, a] : it->items()) {
        if (!a.is_object() || !a.contains("frames") || !a["frames"].is_array()) continue;
        // Read apart from the clip's rate below, because the defaults differ: without "fps" the
        // clip runs at 12, but no duration is stored and AnimationSeconds gives the caller's
        // fallback. With 8 frames at 16 the duration is 0.5 seconds. The zero check also prevents
        // a division by zero.
        const float fps = a.value("fps", 0.0f);
        if (fps > 0) m.animationSeconds_[name] = static_cast<float>(a["frames"].size()) / fps;
        platform::AnimationClip clip;
        clip.fps = a.value("fps", 12.0f);
        clip.loop = a.value("loop", true);
        // Frames are copied as sprites, so the sprites section must already be loaded. An unknown
        // name still adds an empty sprite and keeps its time in the clip; an entry that is not a
        // string adds none.
        for (const auto& f : a["frames"])
          if (f.is_string()) clip.frames.push_back(m.Get(f.get<std::string>()));
        m.clips_[name] = std::move(clip);
      }
    }
    if (auto it = doc.find("themes"); it != doc.end() && it->is_object()) {
      for (auto& [theme, t] : it->items()) {
        if (!t.is_object()) continue;
        // One level of nesting is flattened: {"backgrounds": {"far": "x"}} is stored under
        // "backgrounds/far". Anything deeper is skipped.
        for (auto& [piece, v] : t.items()) {
          if (v.is_string()) m.themes_[theme][piece] = v.get<std::string>();
          if (v.is_object())
            for (auto& [sub, sv] : v.items())
              if (sv.is_string()) m.themes_[theme][piece + "/" + sub] = sv.get<std::string>();
        }
      }
    }
    if (auto it = doc.find("cosmetics"); it != doc.end() && it->is_object()) {
      // The two excluded keys are arrays too, but they are not sprite lists and are read
      // separately below.
      for (auto& [name, list] : it->items())
        if (list.is_array() && name != "pupil_anchors" && name != "layer_order") m.cosmeticLists_[name] = Names(list);
      m.layerOrder_ = Names(it->value("layer_order", nlohmann::json::array()));
      for (const auto& a : it->value("pupil_anchors", nlohmann::json::array()))
        if (a.is_array() && a.size() == 2 && a[0].is_number() && a[1].is_number())
          m.pupilAnchors_.push_back({a[0].get<float>(), a[1].get<float>()});
    }
    if (auto it = doc.find("catalogue"); it != doc.end() && it->is_object()) {
      for (auto& [name, list] : it->items()) {
        if (!list.is_array()) continue;
        // Taking the reference creates the list, even when no entry qualifies. Missing or mistyped
        // fields get defaults, and a price must be a whole number: 12.5 is read as 0.
        auto& items = m.catalogue_[name];
        for (const auto& e : list)
          if (e.is_object())
            items.push_back(
                {e.contains("icon") && e["icon"].is_string() ? e["icon"].get<std::string>() : "",
                 e.contains("itemType") && e["itemType"].is_string() ? e["itemType"].get<std::string>() : "",
                 e.contains("price") && e["price"].is_number_integer() ? e["price"].get<int>() : 0});
      }
    }
    if (auto it = doc.find("characters"); it != doc.end() && it->is_array()) {
      for (const auto& c : *it) {
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) continue;
        const std::string name = c["name"].get<std::string>();
        // Sorts a character's fields by type: arrays become lists, strings become pieces, and
        // objects become pieces under joined keys such as "hands/back". Other types are ignored.
        for (auto& [key, v] : c.items()) {
          if (v.is_array()) m.characterLists_[name][key] = Names(v);
          if (v.is_string()) m.characterPieces_[name][key] = v.get<std::string>();
          if (v.is_object())
            for (auto& [sub, sv] : v.items())
              if (sv.is_string()) m.characterPieces_[name][key + "/" + sub] = sv.get<std::string>();
        }
        // The first idle frame of the rig gives the resting legs.
        if (auto rig = c.find("rig"); rig != c.end() && rig->is_object()) {
          const auto& idle = rig->value("idle", nlohmann::json::object());
          const auto& frames = idle.value("frames", nlohmann::json::array());
          if (!frames.empty() && frames[0].is_object()) {
            // Runs after the loop above, so a string in the frame replaces a top-level piece with
            // the same key. Number pairs become resting points: "hand_back": [40, 60] is returned
            // by RestingPoint as (40, 60).
            for (auto& [key, v] : frames[0].items()) {
              if (v.is_string()) m.characterPieces_[name][key] = v.get<std::string>();
              if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
                m.restingPoints_[name][key] = {v[0].get<float>(), v[1].get<float>()};
            }
          }
        }
      }
    }
  } catch (const nlohmann::json::exception& e) {
    // The sections loaded so far are still returned, so a partly wrong manifest gives part of its
    // pictures.
    platform::log::Error("sprites: ", kManifest, ": ", e.what());
  }
  return m;
}

const std::vector<CatalogueItem>& ContentSprites::CatalogueList(const std::string& list) const {
  static const std::vector<CatalogueItem> none;
  auto it = catalogue_.find(list);
  return it == catalogue_.end() ? none : it->second;
}

platform::Sprite ContentSprites::Get(const std::string& name) const {
  // Tested before the map, so this name shows nothing even when the manifest gives it a file.
  if (name == kEmpty) return {};
  auto it = sprites_.find(name);
  return it == sprites_.end() ? platform::Sprite{} : it->second;
}

std::string ContentSprites::File(const std::string& name) const {
  // Unlike Get, this makes no exception for "empty": a listed file is returned for it as well.
  auto it = sprites_.find(name);
  if (it != sprites_.end() && !it->second.path.empty()) return it->second.path;
  return "sprites/" + name + ".svg";
}

platform::AnimationClip ContentSprites::Clip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? platform::AnimationClip{} : it->second;
}

std::string ContentSprites::ThemePiece(const std::string& theme, const std::string& piece) const {
  auto t = themes_.find(theme);
  if (t == themes_.end()) return {};
  auto p = t->second.find(piece);
  return p == t->second.end() ? std::string() : p->second;
}

float ContentSprites::Parallax(const std::string& name) const {
  auto it = parallax_.find(name);
  return it == parallax_.end() ? 0 : it->second;
}

float ContentSprites::AnimationSeconds(const std::string& animation, float fallback) const {
  auto it = animationSeconds_.find(animation);
  return it == animationSeconds_.end() ? fallback : it->second;
}

std::vector<platform::Sprite> ContentSprites::CosmeticList(const std::string& list) const {
  std::vector<platform::Sprite> out;
  // Each name gives one sprite, blank if unknown, so an index into the result matches the index in
  // the manifest's list.
  if (auto it = cosmeticLists_.find(list); it != cosmeticLists_.end())
    for (const auto& n : it->second) out.push_back(Get(n));
  return out;
}

std::vector<platform::Sprite> ContentSprites::CharacterList(const std::string& character,
                                                            const std::string& list) const {
  std::vector<platform::Sprite> out;
  auto c = characterLists_.find(character);
  if (c == characterLists_.end()) return out;
  if (auto it = c->second.find(list); it != c->second.end())
    for (const auto& n : it->second) out.push_back(Get(n));
  return out;
}

std::optional<platform::Vec2> ContentSprites::RestingPoint(const std::string& character,
                                                           const std::string& point) const {
  auto c = restingPoints_.find(character);
  // An unknown point is told apart from a real point at (0, 0), which the callers could not do
  // with a plain vector.
  if (c == restingPoints_.end()) return std::nullopt;
  auto it = c->second.find(point);
  if (it == c->second.end()) return std::nullopt;
  return it->second;
}

std::string ContentSprites::CharacterPiece(const std::string& character, const std::string& path) const {
  auto c = characterPieces_.find(character);
  if (c == characterPieces_.end()) return {};
  auto it = c->second.find(path);
  return it == c->second.end() ? std::string() : it->second;
}

std::vector<std::string> ContentSprites::DrawingLayerOrder() const {
  if (!layerOrder_.empty()) return layerOrder_;
  return {"cosmetic", "hairback", "hand_back", "legs",   "body", "eye",      "pupil",  "pupiltwo",
          "mouth",    "mask",     "glasses",   "hairup", "hat",  "extrahat", "weapon", "hand_front"};
}

int HeldItemSortingOrder(const ContentSprites& sprites, int baseSortingOrder) {
  // The position in the list is the offset from the base. In the built-in order "weapon" is at
  // index 14, so a base of 6 gives 20. An order without "weapon" puts the item above all its
  // layers: 5 layers give 11.
  const auto order = sprites.DrawingLayerOrder();
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == "weapon") return baseSortingOrder + static_cast<int>(i);
  return baseSortingOrder + static_cast<int>(order.size());
}

}  // namespace Morvet
