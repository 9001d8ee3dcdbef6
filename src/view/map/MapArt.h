#pragma once
// Pictures for a map's solid ground, made from the map data with a theme's
// tiles until maps carry art layers of their own: boxes are filled with
// one-unit tiles (the top row with the grass or edge piece, thin boxes as
// platforms with left, middle and right pieces, tall narrow ones as walls),
// polygons with the tiles whose centres lie inside them, and chains with
// thin platform pieces along each segment.
#include <string>

#include "sim/map/GameMapData.h"

namespace platform {
class Transform;
class World;
}  // namespace platform

namespace Morvet {

class ContentSprites;

// Theme of a map by its name ("Foundry" -> "industrial"); unknown names
// take the first theme.
std::string ThemeForMap(const std::string& displayName);

// Creates "MapArt" under `parent` with one sprite renderer per tile, on the
// sorting layer "Ground" (order -5, so they also sit behind characters
// when the scene has no such layer). Returns the number of tiles.
int BuildMapArt(platform::World& world, const Morvet::GameMapData& map, const Morvet::ContentSprites& sprites,
                const std::string& theme, platform::Transform* parent = nullptr);

// Creates the theme's background layers (far, mid, near) under `parent`, on
// the sorting layer "Background" behind everything else; they follow the
// main camera and cover its view.
void BuildMapBackgrounds(platform::World& world, const Morvet::ContentSprites& sprites, const std::string& theme,
                         platform::Transform* parent = nullptr);

}  // namespace Morvet
