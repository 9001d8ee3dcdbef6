#pragma once
// The list of playable maps, in the order the room property "map" indexes
// them (the menu's map names and the match scene's maps share this order).
// Read from the content file maps/maps.json:
//   {"maps": [{"file": "foundry.tmj", "name": "Foundry"}, ...]}
#include <string>
#include <string_view>
#include <vector>

#include "sim/map/GameMapData.h"

namespace platform {
class Resources;
}

namespace Morvet {

struct MapEntry {
  std::string file;  // relative to the maps folder
  std::string name;  // shown in the menu and the lobby
};

class MapCatalog {
 public:
  static constexpr std::string_view kDefaultPath = "maps/maps.json";

  // Reads the catalogue; problems are kept in errors(), never thrown.
  static MapCatalog Load(const platform::Resources& resources, std::string_view path = kDefaultPath);
  // Reads catalogue text; `file` names it in errors.
  static MapCatalog Parse(std::string_view json, std::string_view file);

  const std::vector<MapEntry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  // The display names in order (the menu's list of map names).
  std::vector<std::string> names() const;
  const std::vector<std::string>& errors() const { return errors_; }
  bool ok() const { return errors_.empty(); }

  // Content path of map `index` ("maps/" + its file), empty when out of range.
  std::string PathOf(int index) const;
  // Loads map `index`; an index outside the catalogue gives an error.
  GameMapLoad LoadMap(const platform::Resources& resources, int index) const;

 private:
  std::string folder_;  // of the catalogue file, with a trailing '/'
  std::vector<MapEntry> entries_;
  std::vector<std::string> errors_;
};

}  // namespace Morvet
