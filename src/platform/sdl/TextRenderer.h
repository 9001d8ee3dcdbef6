#pragma once
// Text through SDL_ttf: fonts by file (a Text's `font`, "path" or
// "path#faceIndex"; empty uses the default font) at a pixel size and style,
// laid out from rich-text runs into lines that wrap at word boundaries, and
// drawn as cached textures tinted with each run's colour.
//
// Every character is drawn with the label's font when it has the glyph,
// else with the first font of the fallback chain that has it (so a Chinese
// name shows in a Latin label); a character no font has is logged once per
// script and shows as the label font's box.
//
// Direction follows the Unicode bidirectional algorithm (FriBidi) over each
// paragraph, the label's `rightToLeft` giving the paragraph direction:
// right-to-left pieces are shaped right to left (HarfBuzz, through SDL_ttf)
// and a line's pieces are placed in visual order.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/RichText.h"

namespace platform {

class Text;

struct TextPiece {
  std::string text;
  Color color;
  bool bold = false, italic = false;
  bool rightToLeft = false;  // shaped right to left (an odd embedding level)
  int level = 0;             // bidirectional embedding level
  std::string font;          // the font file drawing it; empty: the default font
  int pixelSize = 0;
  int line = 0;
  float x = 0, y = 0, w = 0, h = 0;  // from the top-left corner of the text block
};

struct TextLayout {
  std::vector<TextPiece> pieces;
  std::vector<float> lineWidths;
  float width = 0, height = 0;
};

class TextRenderer {
 public:
  // `fallbackFonts` ("path" or "path#faceIndex") are tried in order for
  // characters a label's font lacks.
  TextRenderer(SDL_Renderer* renderer, std::string defaultFont, std::vector<std::string> fallbackFonts = {});
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The default font in use (empty when none was found).
  const std::string& defaultFont() const { return defaultFont_; }
  // Whether right-to-left shaping is available (else such pieces are
  // reversed character by character).
  bool shapingAvailable() const { return shaping_; }

  // Whether every character of `utf8` has a glyph in `font` (empty: the
  // default font) or in a font of the fallback chain.
  bool CanDraw(std::string_view utf8, const std::string& font = "");
  // Lays out runs at `pixelSize`, wrapping lines longer than `maxWidth`
  // (0: no wrapping). A font that cannot be opened gives an empty layout.
  TextLayout Layout(const std::vector<TextRun>& runs, const std::string& font, int pixelSize, bool rightToLeft,
                    float maxWidth);
  // The layout a label is drawn with in `rect`: at its font size times
  // `scale`, or smaller when it does not fit even wrapped. Gives the pixel
  // size used and the runs at that size when asked.
  TextLayout Fit(const Text& text, SDL_FRect rect, float scale, int* pixelSize = nullptr,
                 std::vector<TextRun>* scaledRuns = nullptr);
  // Draws a label into `rect` (window pixels, top-left origin) with its
  // alignment; `scale` turns its font size into pixels.
  void Draw(const Text& text, SDL_FRect rect, float scale, float alpha);
  // Texture of one piece in its own font (white, tinted at draw time);
  // nullptr when it cannot be rendered.
  SDL_Texture* PieceTexture(const TextPiece& piece, int* w, int* h);
  // The piece in its colour with an `outline` ring `d` pixels wide around it,
  // in one texture (d pixels larger on every side); nullptr when it cannot
  // be rendered.
  SDL_Texture* OutlinedPieceTexture(const TextPiece& piece, Color outline, int d, int* w, int* h);
  // Frees piece textures not drawn for a while; call once per frame.
  void EndFrame();
  std::size_t cachedPieces() const { return pieces_.size(); }
  // Drops every piece texture (after the renderer lost its textures).
  void ClearTextures();

 private:
  struct CachedPiece {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t lastUsed = 0;
  };
  TTF_Font* Font(const std::string& font, int pixelSize, bool bold, bool italic, bool rightToLeft);
  // The font of the chain (the label's, then the fallbacks) that draws `cp`,
  // given the one drawing the character before it; logs a character none has.
  // The label's font, then the fallbacks it is not.
  std::vector<std::string> Chain(const std::string& font) const;
  std::size_t FontForCodePoint(const std::vector<TTF_Font*>& fonts, std::uint32_t cp, std::size_t current);
  // The chain's fonts opened at one size, to ask which characters they have.
  std::vector<TTF_Font*> CoverageFonts(const std::vector<std::string>& chain);

  SDL_Renderer* renderer_;
  std::string defaultFont_;
  std::vector<std::string> fallbackFonts_;
  bool shaping_ = false;
  std::set<std::uint32_t> missingScripts_;  // logged already, by block
  std::map<std::string, TTF_Font*> fonts_;
  std::map<std::string, bool> failedFonts_;
  std::map<std::string, CachedPiece> pieces_;
  std::uint64_t frame_ = 0;
};

// A default UI font from the usual system folders (DejaVu Sans), or empty.
std::string FindDefaultFont();
// Whether UTF-8 text holds a right-to-left letter (Arabic, Hebrew).
bool HasRightToLeftLetters(std::string_view utf8);

}  // namespace platform
