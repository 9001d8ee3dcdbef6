#pragma once
// Textures of sprite pictures by resource path, loaded once per renderer.
// PNG files load as they are; SVG files are rasterised at the sprite's pixel
// size (their own size when the sprite does not give one) times
// `rasterScale` times the scale they are drawn at, rounded up to a power of
// two (1/4 to 4), so a picture drawn larger than its nominal size stays sharp
// and one drawn much smaller is not shrunk from a large texture. A sprite name
// of the manifest ("pickups/coin", a path under sprites/ without extension)
// is found there too. A path that does not resolve or load is logged once
// and remembered as missing.
#include <SDL.h>

#include <map>
#include <string>

#include "platform/core/Math.h"

namespace platform {

class Resources;

class TextureCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;  // nullptr: missing
    int width = 0, height = 0;       // of the texture
    Vec2 nominalSize;                // the picture's own size in pixels
    bool vector = false;             // an SVG document (rasterised per scale)
    bool opaque = false;             // no transparent pixel: drawn without blending at full alpha
    std::string file;
  };

  TextureCache(SDL_Renderer* renderer, const Resources& resources, float rasterScale = 1);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture for `path`, loading it on first use; `pixelSize` (0: unknown)
  // is the nominal size of SVG rasterisation and `drawScale` the drawn size
  // over the nominal one. Never null; check entry.texture.
  const Entry& Get(const std::string& path, Vec2 pixelSize = {}, float drawScale = 1);
  bool Has(const std::string& path) const { return entries_.count(path) != 0; }
  // Files read so far (hits do not count).
  int loads() const { return loads_; }
  std::size_t size() const { return entries_.size(); }
  // Drops every texture (after the renderer is reset).
  void Clear();

 private:
  Entry Load(const std::string& path, Vec2 pixelSize, float scale);
  Entry Rasterise(const std::string& file, Vec2 nominal, float scale);
  void MakeTexture(Entry& e, SDL_Surface* surface);

  SDL_Renderer* renderer_;
  const Resources& resources_;
  float rasterScale_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::map<std::string, Entry, std::less<>> scaled_;  // SVG at other scales, by path@scale
  int loads_ = 0;
};

}  // namespace platform
