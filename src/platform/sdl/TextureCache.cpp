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

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, const Resources& resources, float rasterScale)
    : renderer_(renderer), resources_(resources), rasterScale_(rasterScale > 0 ? rasterScale : 1) {}

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
  for (auto& [path, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  entries_.clear();
}

const TextureCache::Entry& TextureCache::Get(const std::string& path, Vec2 pixelSize) {
  auto it = entries_.find(path);
  if (it != entries_.end()) return it->second;
  return entries_.emplace(path, Load(path, pixelSize)).first->second;
}

TextureCache::Entry TextureCache::Load(const std::string& path, Vec2 pixelSize) {
  Entry e;
  auto file = resources_.Resolve(path);
  if (!file) file = resources_.Resolve("sprites/" + path);
  if (!file) {
    log::Warn("sdl: no picture at \"", path, "\"");
    return e;
  }
  ++loads_;
  const std::string name = file->string();
  SDL_Surface* surface = nullptr;
  if (IsSvg(name)) {
    SDL_RWops* rw = SDL_RWFromFile(name.c_str(), "rb");
    if (rw) {
      // Rasterise at the nominal size times the raster scale; the nominal
      // size is the sprite's pixel size, else the document's own.
      SDL_Surface* own = nullptr;
      if (pixelSize.x <= 0 || pixelSize.y <= 0) {
        own = IMG_LoadSVG_RW(rw);
        if (own) pixelSize = {static_cast<float>(own->w), static_cast<float>(own->h)};
        SDL_RWseek(rw, 0, RW_SEEK_SET);
      }
      e.nominalSize = pixelSize;
      if (own && rasterScale_ == 1) {
        surface = own;
        own = nullptr;
      } else if (pixelSize.x > 0 && pixelSize.y > 0) {
        int w = std::max(1, static_cast<int>(std::lround(pixelSize.x * rasterScale_)));
        int h = std::max(1, static_cast<int>(std::lround(pixelSize.y * rasterScale_)));
        surface = IMG_LoadSizedSVG_RW(rw, w, h);
      }
      if (own) SDL_FreeSurface(own);
      SDL_RWclose(rw);
    }
  } else {
    surface = IMG_Load(name.c_str());
    if (surface) e.nominalSize = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
  }
  if (!surface) {
    log::Warn("sdl: cannot read picture \"", name, "\": ", IMG_GetError());
    return e;
  }
  e.texture = renderer_ ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
  e.width = surface->w;
  e.height = surface->h;
  SDL_FreeSurface(surface);
  if (!e.texture) {
    log::Warn("sdl: cannot make a texture of \"", name, "\": ", SDL_GetError());
  } else {
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  }
  return e;
}

}  // namespace platform
