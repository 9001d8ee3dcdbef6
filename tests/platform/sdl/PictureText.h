#pragma once
// Looks for a text in a screenshot: the text is drawn with the game's own
// text renderer and font into a coverage mask, and a place matches where the
// mask's solid pixels all have one colour and the gaps between the letters
// clearly another (so a plain area, or other text, does not match).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "SoftwareTarget.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/RichText.h"

namespace test {

struct Picture {
  int w = 0, h = 0;
  std::vector<Uint32> px;  // ARGB8888
  Uint32 At(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

inline Picture LoadPicture(const std::string& path) {
  Picture p;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return p;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  p.w = s->w;
  p.h = s->h;
  p.px.resize(static_cast<std::size_t>(p.w) * p.h);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      p.px[static_cast<std::size_t>(y) * p.w + x] =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
  SDL_FreeSurface(s);
  SDL_FreeSurface(loaded);
  return p;
}

// Coverage (0..255) of a text drawn at `pixelSize` with the default font.
struct TextMask {
  int w = 0, h = 0;
  std::vector<Uint8> cover;
  std::vector<int> solid, gaps;  // offsets y * w + x
};

inline TextMask MaskOf(const std::string& text, int pixelSize) {
  TextMask m;
  SoftwareTarget target(static_cast<int>(text.size()) * pixelSize + 4, pixelSize * 2 + 4);
  platform::TextRenderer drawer(target.renderer, "");
  const platform::TextLayout layout =
      drawer.Layout(platform::ParseRichText(text, platform::Color::White()), "", pixelSize, false, 0);
  m.w = std::min(target.surface->w, static_cast<int>(layout.width + 1));
  m.h = std::min(target.surface->h, static_cast<int>(layout.height + 1));
  if (m.w < 2 || m.h < 2) return m;
  for (const auto& piece : layout.pieces) {
    int tw = 0, th = 0;
    SDL_Texture* t = drawer.PieceTexture(piece, &tw, &th);
    if (!t) continue;
    SDL_Rect dst{static_cast<int>(piece.x), static_cast<int>(piece.y), tw, th};
    SDL_RenderCopy(target.renderer, t, nullptr, &dst);
  }
  m.cover.resize(static_cast<std::size_t>(m.w) * m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      const int i = y * m.w + x;
      m.cover[i] = target.At(x, y).r;
      if (m.cover[i] >= 235) m.solid.push_back(i);
    }
  // Gaps: empty pixels with solid ones on both sides in the row (inside letters and between them).
  for (int y = 0; y < m.h; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < m.w; ++x)
      if (m.cover[y * m.w + x] >= 235) {
        if (first < 0) first = x;
        last = x;
      }
    for (int x = first + 1; first >= 0 && x < last; ++x)
      if (m.cover[y * m.w + x] == 0) m.gaps.push_back(y * m.w + x);
  }
  return m;
}

inline int Distance(Uint32 a, Uint32 b) {
  int d = 0;
  for (int shift : {0, 8, 16})
    d = std::max(d, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  return d;
}

// Where `text` at one of `sizes` is drawn with its top-left corner inside
// the rectangle (x, y, w, h; top-left origin) of the picture; {-1, -1} when not.
inline SDL_Point FindText(const Picture& p, const std::string& text, std::vector<int> sizes, SDL_Rect where) {
  for (int size : sizes) {
    const TextMask m = MaskOf(text, size);
    if (m.solid.size() < 10 || m.gaps.size() < 10) continue;
    for (int oy = std::max(0, where.y); oy < std::min(p.h - m.h, where.y + where.h); ++oy)
      for (int ox = std::max(0, where.x); ox < std::min(p.w - m.w, where.x + where.w); ++ox) {
        auto at = [&](int i) { return p.At(ox + i % m.w, oy + i / m.w); };
        const Uint32 ink = at(m.solid[m.solid.size() / 2]);
        std::size_t off = 0, step = std::max<std::size_t>(1, m.solid.size() / 12);
        bool quick = true;
        for (std::size_t k = 0; k < m.solid.size() && quick; k += step) quick = Distance(at(m.solid[k]), ink) <= 40;
        if (!quick) continue;
        for (int i : m.solid) off += Distance(at(i), ink) > 40;
        if (off * 20 > m.solid.size()) continue;  // 95% of the letters in one colour
        std::size_t apart = 0;
        for (int i : m.gaps) apart += Distance(at(i), ink) > 60;
        if (apart * 10 >= m.gaps.size() * 8) return {ox, oy};  // 80% of the gaps clearly not
      }
  }
  return {-1, -1};
}

inline bool ShowsText(const Picture& p, const std::string& text, std::vector<int> sizes, SDL_Rect where) {
  return FindText(p, text, std::move(sizes), where).x >= 0;
}

// For messages: where the text is anywhere in the picture.
inline std::string FoundAt(const Picture& p, const std::string& text, std::vector<int> sizes) {
  SDL_Point at = FindText(p, text, std::move(sizes), {0, 0, p.w, p.h});
  return at.x < 0 ? "\"" + text + "\" is nowhere"
                  : "\"" + text + "\" is at " + std::to_string(at.x) + "," + std::to_string(at.y);
}

}  // namespace test
