/*
 * Resolves picture paths, loads the files and keeps the resulting SDL textures. Get loads a base
 * entry once for a path and, for vector pictures, adds rasters in power-of-two scale steps.
 * GetExact builds on that base to offer rasters of one precise size and tint, in a limited number
 * for each picture. Surfaces that become textures pass through MakeTexture, which frees them. The
 * cache owns its textures: entries handed out end with Clear, and an exact one may be replaced by
 * a later GetExact.
 */
#include "platform/sdl/TextureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace platform {
namespace {

bool IsSvg(const std::string& file) {
  if (file.size() < 4) return false;
  std::string ext = file.substr(file.size() - 4);
  // The parameter is unsigned char because tolower is not defined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

// The raster scale bucket: a power of two from 1/4 to 4.
float Bucket(float scale) {
  // Picks the first step that is not smaller than the scale, so a raster is shrunk rather than
  // enlarged up to the limit of 4: 1.3 gives 2. The small tolerance lets 1.0005 stay at 1.
  float b = 0.25f;
  while (b < scale - 1e-3f && b < 4) b *= 2;
  return b;
}

// An ARGB8888 surface (consumed) with its channels multiplied by tint (0xAARRGGBB).
SDL_Surface* Tinted(SDL_Surface* argb, std::uint32_t tint) {
  const std::uint32_t ta = tint >> 24 & 0xFF, tr = tint >> 16 & 0xFF, tg = tint >> 8 & 0xFF, tb = tint & 0xFF;
  // Adding 127 rounds the division to the nearest value. A tint byte of 255 leaves a channel as it
  // was, and 0 clears it.
  auto mul = [](std::uint32_t c, std::uint32_t t) { return (c * t + 127) / 255; };
  for (int y = 0; y < argb->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      const std::uint32_t p = row[x];
      row[x] = mul(p >> 24, ta) << 24 | mul(p >> 16 & 0xFF, tr) << 16 | mul(p >> 8 & 0xFF, tg) << 8 | mul(p & 0xFF, tb);
    }
  }
  return argb;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, const Resources& resources, float rasterScale)
    : renderer_(renderer), resources_(resources), rasterScale_(rasterScale > 0 ? rasterScale : 1) {}

// The SDL renderer must still exist at this point, because its textures are destroyed.
TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
  for (auto* table : {&entries_, &scaled_}) {
    for (auto& [path, e] : *table)
      if (e.texture) SDL_DestroyTexture(e.texture);
    table->clear();
  }
  for (auto& [path, x] : exact_)
    for (ExactRaster& r : x.rasters)
      if (r.entry.texture) SDL_DestroyTexture(r.entry.texture);
  exact_.clear();
}

// Null means that there is no exact raster for this request: the size is out of range, the picture
// is not a loaded vector, its shape differs, the slots are full and the request is not steady yet,
// or rasterising failed.
const TextureCache::Entry* TextureCache::GetExact(const std::string& path, Vec2 pixelSize, int w, int h, Color tint) {
  constexpr int kLargest = 4096;
  if (w < 1 || h < 1 || w > kLargest || h > kLargest) return nullptr;
  const Entry& base = Get(path, pixelSize);
  if (!base.vector || !base.texture) return nullptr;
  Exact& x = exact_[path];
  // Zero means the document has not been measured yet. A failed read stores -1, so the file is not
  // opened again on each call.
  if (x.document.x == 0) {
    // The document's own size gives its shape (the nominal size may not).
    SDL_Surface* own = IMG_Load(base.file.c_str());
    x.document = own ? Vec2{static_cast<float>(own->w), static_cast<float>(own->h)} : Vec2{-1, -1};
    if (own) SDL_FreeSurface(own);
  }
  // Only a size of the picture's own shape (to a pixel) is made exactly:
  // the raster covers it and loses at most a pixel at its edges.
  if (x.document.x <= 0 || x.document.y <= 0) return nullptr;
  // A document of 100 x 50 asked for at 201 x 100 is scaled by 2.01 and overhangs by half a pixel
  // in height, which is accepted. At 200 x 101 the scale is 2.02 and the width overhangs by 2, so
  // it is refused.
  const float cover = std::max(static_cast<float>(w) / x.document.x, static_cast<float>(h) / x.document.y);
  if (x.document.x * cover - static_cast<float>(w) > 1.01f || x.document.y * cover - static_cast<float>(h) > 1.01f)
    return nullptr;
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  // The tint is packed as 0xAARRGGBB, the layout Tinted reads. Rounding to bytes lets nearly equal
  // colours share a raster.
  const Variant v{w, h, byte(tint.a) << 24 | byte(tint.r) << 16 | byte(tint.g) << 8 | byte(tint.b)};
  ++exactUses_;
  for (ExactRaster& r : x.rasters)
    if (r.variant == v) {
      r.lastUsed = exactUses_;
      return &r.entry;
    }
  // Counts requests for the same missing variant in a row; a different missing one starts again at
  // 1, while hits leave the count alone.
  x.asks = x.asked == v ? x.asks + 1 : 1;
  x.asked = v;
  // Free slots are filled at once. When they are full, only a variant asked for kSteadyAsks times
  // running may push one out, so a size that changes with every call does not cause a new raster
  // each time.
  if (x.rasters.size() >= kExactVariants && x.asks < kSteadyAsks) return nullptr;
  Entry e = RasteriseExact(base, x.document, w, h, v.tint);
  if (!e.texture) return nullptr;
  x.asks = 0;
  if (x.rasters.size() < kExactVariants) {
    x.rasters.push_back({v, std::move(e), exactUses_});
    return &x.rasters.back().entry;
  }
  auto oldest = std::min_element(x.rasters.begin(), x.rasters.end(),
                                 [](const ExactRaster& a, const ExactRaster& b) { return a.lastUsed < b.lastUsed; });
  // The slot is overwritten next and its old texture would be lost. A pointer returned earlier for
  // this slot now describes the new variant.
  SDL_DestroyTexture(oldest->entry.texture);
  *oldest = {v, std::move(e), exactUses_};
  return &oldest->entry;
}

TextureCache::Entry TextureCache::RasteriseExact(const Entry& base, Vec2 document, int w, int h, std::uint32_t tint) {
  Entry e;
  e.file = base.file;
  e.vector = true;
  e.nominalSize = base.nominalSize;
  ++loads_;
  // Rasterised at the scale that covers w x h, then cut to it about the middle.
  const float cover = std::max(static_cast<float>(w) / document.x, static_cast<float>(h) / document.y);
  SDL_RWops* rw = SDL_RWFromFile(base.file.c_str(), "rb");
  if (!rw) return e;
  // Rounding up keeps the requested raster from falling short of w x h through a fraction.
  SDL_Surface* full = IMG_LoadSizedSVG_RW(rw, static_cast<int>(std::ceil(document.x * cover)),
                                          static_cast<int>(std::ceil(document.y * cover)));
  SDL_RWclose(rw);
  if (!full) return e;
  SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (cut) {
    // Takes the middle of the raster; an odd spare pixel is lost at the right or bottom edge,
    // since (201 - 200) / 2 is 0.
    SDL_Rect from{std::max(0, (full->w - w) / 2), std::max(0, (full->h - h) / 2), w, h};
    // Without blending the alpha channel is copied as it is, instead of being mixed with the empty
    // target.
    SDL_SetSurfaceBlendMode(full, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(full, &from, cut, nullptr);
  }
  SDL_FreeSurface(full);
  if (cut && tint != 0xFFFFFFFFu) cut = Tinted(cut, tint);
  if (cut) MakeTexture(e, cut);
  return e;
}

// Base entries are keyed by path alone, so pixelSize counts only on the first request. A failed
// load is stored as well, which avoids repeated disk access and warnings until Clear.
const TextureCache::Entry& TextureCache::Get(const std::string& path, Vec2 pixelSize, float drawScale) {
  auto it = entries_.find(path);
  if (it == entries_.end()) it = entries_.emplace(path, Load(path, pixelSize, rasterScale_)).first;
  const Entry& base = it->second;
  if (!base.vector || !base.texture || !(drawScale > 0)) return base;
  float bucket = Bucket(drawScale * rasterScale_);
  // The base already serves this step: with a raster scale of 1.5, a draw scale of 1 falls into
  // bucket 2 on both sides.
  if (bucket == Bucket(rasterScale_)) return base;
  std::string key = path + '@' + std::to_string(bucket);
  auto s = scaled_.find(key);
  if (s == scaled_.end()) {
    Entry e = Rasterise(base.file, base.nominalSize, bucket);
    // A failed scaled raster is not stored; the base picture is used in its place.
    if (!e.texture) return base;
    s = scaled_.emplace(std::move(key), std::move(e)).first;
  }
  return s->second;
}

namespace {

// Whether every pixel of the surface is fully opaque.
bool Opaque(SDL_Surface* surface) {
  // A format without an alpha channel needs no look at its pixels.
  if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return true;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  // If the pixels cannot be examined, the picture is reported as not opaque, so callers still
  // expect transparency.
  if (!argb) return false;
  bool opaque = true;
  for (int y = 0; y < argb->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w && opaque; ++x) opaque = (row[x] >> 24) == 0xFF;
  }
  SDL_FreeSurface(argb);
  return opaque;
}

}  // namespace

// Takes over the surface and frees it, so callers must not touch it afterwards. Opacity and size
// are read first, and they are set even when no texture can be made.
void TextureCache::MakeTexture(Entry& e, SDL_Surface* surface) {
  e.opaque = Opaque(surface);
  e.texture = renderer_ ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
  e.width = surface->w;
  e.height = surface->h;
  SDL_FreeSurface(surface);
  if (!e.texture) {
    log::Warn("sdl: cannot make a texture of \"", e.file, "\": ", SDL_GetError());
  } else {
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  }
}

// On failure the entry comes back with its file and nominal size but a null texture, which is what
// callers test.
TextureCache::Entry TextureCache::Rasterise(const std::string& file, Vec2 nominal, float scale) {
  Entry e;
  e.file = file;
  e.vector = true;
  e.nominalSize = nominal;
  ++loads_;
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return e;
  // At least one pixel is asked for, so a tiny picture at a small scale does not round to nothing:
  // 1 x 0.25 becomes 1.
  int w = std::max(1, static_cast<int>(std::lround(nominal.x * scale)));
  int h = std::max(1, static_cast<int>(std::lround(nominal.y * scale)));
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (surface) MakeTexture(e, surface);
  return e;
}

// Tries the path as given before looking under "sprites/". A failure is logged and gives an entry
// with a null texture.
TextureCache::Entry TextureCache::Load(const std::string& path, Vec2 pixelSize, float scale) {
  Entry e;
  auto found = resources_.Resolve(path);
  if (!found) found = resources_.Resolve("sprites/" + path);
  if (!found) {
    log::Warn("sdl: no picture at \"", path, "\"");
    return e;
  }
  e.file = found->string();
  if (IsSvg(e.file)) {
    if (pixelSize.x <= 0 || pixelSize.y <= 0) {
      // The document's own size is its nominal size.
      SDL_Surface* own = IMG_Load(e.file.c_str());
      if (!own) {
        ++loads_;
        log::Warn("sdl: cannot read picture \"", e.file, "\": ", IMG_GetError());
        return e;
      }
      pixelSize = {static_cast<float>(own->w), static_cast<float>(own->h)};
      SDL_FreeSurface(own);
    }
    Entry v = Rasterise(e.file, pixelSize, scale);
    if (!v.texture) log::Warn("sdl: cannot read picture \"", e.file, "\": ", IMG_GetError());
    return v;
  }
  // Counts attempts to read a picture, including those that fail.
  ++loads_;
  SDL_Surface* surface = IMG_Load(e.file.c_str());
  if (!surface) {
    log::Warn("sdl: cannot read picture \"", e.file, "\": ", IMG_GetError());
    return e;
  }
  // A bitmap's nominal size is its own pixel size; the pixelSize passed in matters only for vector
  // pictures.
  e.nominalSize = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
  MakeTexture(e, surface);
  return e;
}

}  // namespace platform
