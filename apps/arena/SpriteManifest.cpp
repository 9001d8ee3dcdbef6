#include "SpriteManifest.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace arena {

SpriteManifest SpriteManifest::Load(const platform::Resources& resources, const std::string& path) {
  SpriteManifest m;
  auto text = resources.LoadText(path);
  if (!text) return m;
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    platform::log::Error("sprites: ", path, " is not valid JSON");
    return m;
  }
  // Sections that are missing or of the wrong kind read as empty.
  auto section = [&](const char* key, nlohmann::json::value_t kind) {
    auto it = doc.find(key);
    return it != doc.end() && it->type() == kind ? *it : nlohmann::json(kind);
  };
  const nlohmann::json spriteTable = section("sprites", nlohmann::json::value_t::object);
  const nlohmann::json animationTable = section("animations", nlohmann::json::value_t::object);
  const nlohmann::json themeTable = section("themes", nlohmann::json::value_t::object);
  try {
    for (auto& [name, e] : spriteTable.items()) {
      Entry entry;
      platform::Sprite& s = entry.sprite;
      s.path = e.value("file", std::string());
      s.pixelsPerUnit = e.value("ppu", 100.0f);
      auto size = e.value("size", std::vector<float>{0, 0});
      auto pivot = e.value("pivot", std::vector<float>{});
      if (size.size() == 2) s.pixelSize = {size[0], size[1]};
      // The manifest's pivot is in pixels from the top-left corner.
      if (pivot.size() == 2 && s.pixelSize.x > 0 && s.pixelSize.y > 0)
        s.pivot = {pivot[0] / s.pixelSize.x, 1 - pivot[1] / s.pixelSize.y};
      entry.parallax = e.value("parallax", 0.0f);
      m.sprites_[name] = std::move(entry);
    }
    for (auto& [name, a] : animationTable.items()) {
      platform::AnimationClip clip;
      clip.fps = a.value("fps", 12.0f);
      clip.loop = a.value("loop", true);
      if (auto frames = a.find("frames"); frames != a.end() && frames->is_array())
        for (auto& f : *frames)
          if (f.is_string()) clip.frames.push_back(m.Get(f.get<std::string>()));
      m.clips_[name] = std::move(clip);
    }
    for (auto& [theme, t] : themeTable.items()) {
      for (auto& [piece, v] : t.items()) {
        if (v.is_string()) m.themes_[theme][piece] = v.get<std::string>();
        if (v.is_object())
          for (auto& [sub, sv] : v.items())
            if (sv.is_string()) m.themes_[theme][piece + "/" + sub] = sv.get<std::string>();
      }
    }
  } catch (const nlohmann::json::exception& e) {
    platform::log::Error("sprites: ", path, ": ", e.what());
  }
  return m;
}

platform::Sprite SpriteManifest::Get(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? platform::Sprite{} : it->second.sprite;
}

platform::AnimationClip SpriteManifest::Clip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? platform::AnimationClip{} : it->second;
}

std::string SpriteManifest::ThemePiece(const std::string& theme, const std::string& piece) const {
  auto t = themes_.find(theme);
  if (t == themes_.end()) return {};
  auto p = t->second.find(piece);
  return p == t->second.end() ? std::string() : p->second;
}

float SpriteManifest::Parallax(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? 0 : it->second.parallax;
}

}  // namespace arena
