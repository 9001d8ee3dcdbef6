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
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

// The raster scale bucket: a power of two from 1/4 to 4.
float Bucket(float scale) {
  float b = 0.25f;
  while (b < scale - 1e-3f && b < 4) b *= 2;
  return b;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, const Resources& resources, float rasterScale)
    : renderer_(renderer), resources_(resources), rasterScale_(rasterScale > 0 ? rasterScale : 1) {}

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
  for (auto* table : {&entries_, &scaled_}) {
    for (auto& [path, e] : *table)
      if (e.texture) SDL_DestroyTexture(e.texture);
    table->clear();
  }
}

const TextureCache::Entry& TextureCache::Get(const std::string& path, Vec2 pixelSize, float drawScale) {
  auto it = entries_.find(path);
  if (it == entries_.end()) it = entries_.emplace(path, Load(path, pixelSize, rasterScale_)).first;
  const Entry& base = it->second;
  if (!base.vector || !base.texture || !(drawScale > 0)) return base;
  float bucket = Bucket(drawScale * rasterScale_);
  if (bucket == Bucket(rasterScale_)) return base;
  std::string key = path + '@' + std::to_string(bucket);
  auto s = scaled_.find(key);
  if (s == scaled_.end()) {
    Entry e = Rasterise(base.file, base.nominalSize, bucket);
    if (!e.texture) return base;
    s = scaled_.emplace(std::move(key), std::move(e)).first;
  }
  return s->second;
}

namespace {

// Whether every pixel of the surface is fully opaque.
bool Opaque(SDL_Surface* surface) {
  if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return true;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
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

TextureCache::Entry TextureCache::Rasterise(const std::string& file, Vec2 nominal, float scale) {
  Entry e;
  e.file = file;
  e.vector = true;
  e.nominalSize = nominal;
  ++loads_;
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return e;
  int w = std::max(1, static_cast<int>(std::lround(nominal.x * scale)));
  int h = std::max(1, static_cast<int>(std::lround(nominal.y * scale)));
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (surface) MakeTexture(e, surface);
  return e;
}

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
  ++loads_;
  SDL_Surface* surface = IMG_Load(e.file.c_str());
  if (!surface) {
    log::Warn("sdl: cannot read picture \"", e.file, "\": ", IMG_GetError());
    return e;
  }
  e.nominalSize = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
  MakeTexture(e, surface);
  return e;
}

}  // namespace platform
