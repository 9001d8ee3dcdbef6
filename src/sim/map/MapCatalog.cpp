#include "sim/map/MapCatalog.h"

#include <set>

#include <nlohmann/json.hpp>

#include "platform/resources/Resources.h"

namespace Morvet {

MapCatalog MapCatalog::Load(const platform::Resources& resources, std::string_view path) {
  auto text = resources.LoadText(path);
  if (!text) {
    MapCatalog c;
    c.errors_.push_back(std::string(path) + ": map list not found or unreadable under " + resources.root().string());
    return c;
  }
  return Parse(*text, path);
}

MapCatalog MapCatalog::Parse(std::string_view json, std::string_view file) {
  MapCatalog c;
  std::string where(file);
  auto slash = where.find_last_of('/');
  c.folder_ = slash == std::string::npos ? "" : where.substr(0, slash + 1);
  auto fail = [&](const std::string& message) { c.errors_.push_back(where + ": " + message); };

  auto doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    fail("is not valid JSON");
    return c;
  }
  auto maps = doc.is_object() ? doc.find("maps") : doc.end();
  if (!doc.is_object() || maps == doc.end() || !maps->is_array()) {
    fail("needs a \"maps\" array");
    return c;
  }
  std::set<std::string> files;
  for (std::size_t i = 0; i < maps->size(); ++i) {
    const auto& m = (*maps)[i];
    auto str = [&](const char* key) {
      auto it = m.is_object() ? m.find(key) : m.end();
      return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    MapEntry e{str("file"), str("name")};
    std::string entry = "entry " + std::to_string(i);
    if (e.file.empty()) fail(entry + " has no \"file\"");
    else if (e.name.empty()) fail(entry + " (" + e.file + ") has no \"name\"");
    else if (!files.insert(e.file).second) fail(entry + " lists " + e.file + " a second time");
    else c.entries_.push_back(std::move(e));
  }
  if (c.entries_.empty() && c.errors_.empty()) fail("lists no maps");
  return c;
}

std::vector<std::string> MapCatalog::names() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.name);
  return out;
}

std::string MapCatalog::PathOf(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return {};
  return folder_ + entries_[static_cast<std::size_t>(index)].file;
}

GameMapLoad MapCatalog::LoadMap(const platform::Resources& resources, int index) const {
  std::string path = PathOf(index);
  if (path.empty()) {
    GameMapLoad out;
    out.errors.push_back("map index " + std::to_string(index) + " is outside the map list (" +
                         std::to_string(entries_.size()) + " maps)");
    return out;
  }
  return LoadGameMap(resources, path);
}

}  // namespace Morvet
