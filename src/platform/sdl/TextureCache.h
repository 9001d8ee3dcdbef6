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

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
  // An SVG picture rasterised at exactly `w` x `h` pixels (its own shape to
  // a pixel) with its colours and alpha multiplied by `tint`, for a picture
  // drawn unrotated at that size and tint: its copy is then a plain blit, where a scaled or
  // tinted one works on every pixel (the cost of drawing on the CPU). A path
  // keeps up to kExactVariants such rasters; a new one is made at once while
  // there is room, else it replaces the least recently drawn once asked for
  // kSteadyAsks times in a row, so a picture whose drawn size or tint keeps
  // changing (a zoom, a pulse, a fade) is drawn from Get's textures
  // meanwhile. nullptr for other pictures, sizes out of range and variants
  // not steady yet.
  const Entry* GetExact(const std::string& path, Vec2 pixelSize, int w, int h, Color tint = Color::White());
  static constexpr int kSteadyAsks = 20;
  static constexpr std::size_t kExactVariants = 4;
  bool Has(const std::string& path) const { return entries_.count(path) != 0; }
  // Files read so far (hits do not count).
  int loads() const { return loads_; }
  std::size_t size() const { return entries_.size(); }
  // Drops every texture (after the renderer is reset).
  void Clear();

 private:
  Entry Load(const std::string& path, Vec2 pixelSize, float scale);
  // At `scale` times the nominal size, or at width x height when given.
  Entry Rasterise(const std::string& file, Vec2 nominal, float scale);
  // `base`'s picture at w x h (of the document's shape), channels times tint (0xAARRGGBB).
  Entry RasteriseExact(const Entry& base, Vec2 document, int w, int h, std::uint32_t tint);
  void MakeTexture(Entry& e, SDL_Surface* surface);

  SDL_Renderer* renderer_;
  const Resources& resources_;
  float rasterScale_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::map<std::string, Entry, std::less<>> scaled_;  // SVG at other scales, by path@scale
  struct Variant {
    int w = 0, h = 0;
    std::uint32_t tint = 0;  // 0xAARRGGBB
    bool operator==(const Variant&) const = default;
  };
  struct ExactRaster {
    Variant variant;
    Entry entry;
    std::uint64_t lastUsed = 0;
  };
  struct Exact {
    Vec2 document;  // the SVG document's own size (0: not read yet, negative: unreadable)
    std::vector<ExactRaster> rasters;
    Variant asked;  // the last variant asked for without a raster, and how often in a row
    int asks = 0;
  };
  std::map<std::string, Exact, std::less<>> exact_;
  std::uint64_t exactUses_ = 0;
  int loads_ = 0;
};

}  // namespace platform
