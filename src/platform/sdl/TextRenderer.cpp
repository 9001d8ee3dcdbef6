#include "platform/sdl/TextRenderer.h"

#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {

// The comparison in EndFrame is strict, so a texture last used in frame 0 survives 120 calls and
// is freed by the 121st.
constexpr std::uint64_t kPieceLifetimeFrames = 120;

// Next code point of UTF-8 text at `i` (advancing i); ill-formed bytes read
// as U+FFFD.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const Utf8Sequence seq = ReadUtf8(s, i);
  i += seq.length;
  return seq.codePoint;
}

// The first range runs from Hebrew through the Arabic blocks, the other two hold their
// presentation forms. Digits and Latin letters are outside, so they do not turn a word right to
// left.
bool IsRightToLeftLetter(std::uint32_t cp) {
  return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

// Code points in reverse order (the unshaped fallback for right-to-left text).
std::string ReverseCodePoints(std::string_view s) {
  std::vector<std::string_view> cps;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    NextCodePoint(s, i);
    cps.push_back(s.substr(start, i - start));
  }
  std::string out;
  for (auto it = cps.rbegin(); it != cps.rend(); ++it) out += *it;
  return out;
}

// Ideographs, kana, Hangul and full-width forms: scripts written without
// spaces, where a line may break before and after every character.
bool BreaksAround(std::uint32_t cp) {
  // The first range also holds CJK punctuation such as 0x3001; Tokenize attaches such a mark to a
  // CJK character directly before it.
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Closing punctuation that stays at the end of the line before it.
bool NeverStartsALine(std::uint32_t cp) {
  // Tokenize asks this only after a character that breaks around itself. Inside a Latin word these
  // marks are ordinary letters of the word, so the ASCII entries matter for mixed text.
  switch (cp) {
    case '.':
    case ',':
    case ':':
    case ';':
    case '!':
    case '?':
    case ')':
    case ']':
    case '}':
    case 0x3001:
    case 0x3002:
    case 0x30FC:
    case 0x30FB:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x3009:
    case 0x300B:
    case 0x3015:
    case 0xFF01:
    case 0xFF09:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF1F:
    case 0xFF3D:
    case 0xFF5D:
    case 0x2026: return true;
    default: return false;
  }
}

// A stretch of a token in one font and at one embedding level.
struct Segment {
  std::string text;
  std::size_t font = 0;  // index in the font chain
  int level = 0;
  float w = 0;
};

struct Token {
  std::string text;
  std::size_t run = 0;
  enum Kind { Word, Space, Newline } kind = Word;
  std::vector<Segment> segments;
  float w = 0;
};

std::vector<Token> Tokenize(const std::vector<TextRun>& runs) {
  std::vector<Token> out;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    // Text from outside may not be well formed: what the font engine is given
    // always is, so a broken byte shows as one replacement mark and never
    // swallows the space or letters after it.
    std::string mended;
    const std::string& s = IsValidUtf8(runs[r].text) ? runs[r].text : (mended = ToValidUtf8(runs[r].text));
    std::size_t i = 0;
    while (i < s.size()) {
      Token t;
      t.run = r;
      if (s[i] == '\n') {
        t.kind = Token::Newline;
        ++i;
      } else if (s[i] == ' ' || s[i] == '\t') {
        t.kind = Token::Space;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) t.text += ' ', ++i;
      } else {
        // A word runs to the next space; Chinese, Japanese and Korean
        // characters are words of their own (a line may break between any
        // two), each keeping the closing marks that follow it.
        std::size_t start = i, end = i;
        while (end < s.size() && s[end] != ' ' && s[end] != '\t' && s[end] != '\n') {
          std::size_t next = end;
          if (!BreaksAround(NextCodePoint(s, next))) {
            end = next;
            continue;
          }
          if (end == start) {
            end = next;
            while (end < s.size()) {
              std::size_t after = end;
              if (!NeverStartsALine(NextCodePoint(s, after))) break;
              end = after;
            }
          }
          break;
        }
        i = std::min(end, s.size());
        t.text = s.substr(start, i - start);
      }
      out.push_back(std::move(t));
    }
  }
  return out;
}

// Characters that belong to the one before them (combining marks, joiners,
// variation selectors): drawn in its font.
bool FollowsItsBase(std::uint32_t cp) {
  const FriBidiCharType type = fribidi_get_bidi_type(cp);
  return type == FRIBIDI_TYPE_NSM || type == FRIBIDI_TYPE_BN || (cp >= 0xFE00 && cp <= 0xFE0F);
}

// The script a character is written in, for the log of a missing font.
const char* ScriptName(std::uint32_t cp) {
  struct Range {
    std::uint32_t first, last;
    const char* name;
  };
  static constexpr Range kScripts[] = {
      {0x0000, 0x024F, "Latin"},      {0x0370, 0x03FF, "Greek"},
      {0x0400, 0x052F, "Cyrillic"},   {0x0530, 0x058F, "Armenian"},
      {0x0590, 0x05FF, "Hebrew"},     {0x0600, 0x08FF, "Arabic"},
      {0x0900, 0x097F, "Devanagari"}, {0x0980, 0x0DFF, "Indic"},
      {0x0E00, 0x0E7F, "Thai"},       {0x10A0, 0x10FF, "Georgian"},
      {0x1100, 0x11FF, "Hangul"},     {0x1E00, 0x1EFF, "Latin"},
      {0x2000, 0x2BFF, "symbols"},    {0x3040, 0x30FF, "Japanese kana"},
      {0x3100, 0x31FF, "CJK"},        {0x3400, 0x9FFF, "Han (CJK)"},
      {0xAC00, 0xD7AF, "Hangul"},     {0xF900, 0xFAFF, "Han (CJK)"},
      {0xFB50, 0xFEFF, "Arabic"},     {0xFF00, 0xFFEF, "full-width forms"},
      {0x1F000, 0x1FAFF, "emoji"},    {0x20000, 0x3FFFF, "Han (CJK)"},
  };
  for (const Range& r : kScripts)
    if (cp >= r.first && cp <= r.last) return r.name;
  return "an uncommon script";
}

// Embedding levels of a paragraph's code points (the Unicode bidirectional
// algorithm), `rightToLeft` giving the paragraph direction.
std::vector<int> EmbeddingLevels(const std::vector<FriBidiChar>& text, bool rightToLeft) {
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  std::vector<int> out(text.size(), rightToLeft ? 1 : 0);
  if (text.empty()) return out;
  fribidi_get_bidi_types(text.data(), n, types.data());
  fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
  FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0) return out;
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = levels[i];
  return out;
}

// Splits at the last '#', so an earlier one stays part of the path: "a#b.ttf#2" gives "a#b.ttf"
// and face 2. When no number follows the mark, the whole name is taken as the file, with face 0.
std::pair<std::string, int> SplitFace(const std::string& font) {
  auto hash = font.rfind('#');
  if (hash == std::string::npos) return {font, 0};
  int face = 0;
  try {
    face = std::stoi(font.substr(hash + 1));
  } catch (...) {
    return {font, 0};
  }
  return {font.substr(0, hash), face};
}

}  // namespace

// One such letter is enough, so Tokenize treats a word that mixes Arabic and digits as right to
// left as a whole.
bool HasRightToLeftLetters(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();)
    if (IsRightToLeftLetter(NextCodePoint(utf8, i))) return true;
  return false;
}

std::string FindDefaultFont() {
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf",
                        "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
    // With an error code, a folder that cannot be examined counts as a missing font instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return {};
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::string defaultFont, std::vector<std::string> fallbackFonts)
    : renderer_(renderer),
      defaultFont_(defaultFont.empty() ? FindDefaultFont() : std::move(defaultFont)),
      fallbackFonts_(std::move(fallbackFonts)) {
  if (TTF_Init() != 0) log::Error("sdl: cannot start the font engine: ", TTF_GetError());
  if (defaultFont_.empty()) log::Warn("sdl: no default font found; texts without a font are not drawn");
  // Shaping comes with a HarfBuzz build of SDL_ttf: direction setting fails without it.
  if (TTF_Font* probe = Font("", 16, false, false, false))
    shaping_ = TTF_SetFontDirection(probe, TTF_DIRECTION_LTR) == 0;
}

// The SDL renderer must still exist here, because its textures are destroyed. Fonts are closed
// before TTF_Quit, since their handles are not valid after the engine has shut down.
TextRenderer::~TextRenderer() {
  for (auto& [k, p] : pieces_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  TTF_Quit();
}

// Returns a handle owned by fonts_, which callers must not close. A named font that fails is
// replaced by the default one at the same size and style; that second call passes an empty name,
// for which there is no further fallback, so the recursion is one level deep.
TTF_Font* TextRenderer::Font(const std::string& font, int pixelSize, bool bold, bool italic, bool rightToLeft) {
  const std::string& fontName = font.empty() ? defaultFont_ : font;
  if (fontName.empty()) return nullptr;
  std::string key =
      fontName + '|' + std::to_string(pixelSize) + (bold ? "b" : "") + (italic ? "i" : "") + (rightToLeft ? "r" : "");
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  auto [file, face] = SplitFace(fontName);
  TTF_Font* f = TTF_OpenFontIndex(file.c_str(), pixelSize, face);
  if (!f) {
    // failedFonts_ limits the warning to one for each name, whatever sizes and styles are asked
    // for. It does not stop a later call from trying the file again.
    if (!failedFonts_[fontName]) log::Warn("sdl: cannot open font \"", fontName, "\": ", TTF_GetError());
    failedFonts_[fontName] = true;
    // A missing label font falls back to the default one.
    return !font.empty() && font != defaultFont_ ? Font("", pixelSize, bold, italic, rightToLeft) : nullptr;
  }
  TTF_SetFontStyle(f, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
  // Direction and script are settings of the handle itself. The "r" in the key gives right-to-left
  // text its own handle, so left-to-right text in the same font is not affected.
  if (rightToLeft) {
    TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
    TTF_SetFontScriptName(f, "Arab");
  }
  fonts_[key] = f;
  return f;
}

std::vector<std::string> TextRenderer::Chain(const std::string& font) const {
  std::vector<std::string> chain = {font.empty() ? defaultFont_ : font};
  for (const std::string& f : fallbackFonts_)
    if (!f.empty() && std::find(chain.begin(), chain.end(), f) == chain.end()) chain.push_back(f);
  return chain;
}

std::vector<TTF_Font*> TextRenderer::CoverageFonts(const std::vector<std::string>& chain) {
  // Coverage does not depend on the size: one size per font is opened for it.
  std::vector<TTF_Font*> fonts;
  fonts.reserve(chain.size());
  for (const std::string& f : chain) fonts.push_back(Font(f, 16, false, false, false));
  return fonts;
}

bool TextRenderer::CanDraw(std::string_view utf8, const std::string& font) {
  const std::vector<TTF_Font*> fonts = CoverageFonts(Chain(font));
  for (std::size_t i = 0; i < utf8.size();) {
    const std::uint32_t cp = NextCodePoint(utf8, i);
    if (cp < 0x20 || FollowsItsBase(cp)) continue;
    if (std::none_of(fonts.begin(), fonts.end(), [&](TTF_Font* f) { return f && TTF_GlyphIsProvided32(f, cp); }))
      return false;
  }
  return true;
}

std::size_t TextRenderer::FontForCodePoint(const std::vector<TTF_Font*>& fonts, std::uint32_t cp, std::size_t current) {
  auto has = [&](std::size_t k) { return fonts[k] && TTF_GlyphIsProvided32(fonts[k], cp); };
  if (cp < 0x20 || FollowsItsBase(cp)) return current;
  if (has(0)) return 0;
  if (current < fonts.size() && has(current)) return current;
  for (std::size_t k = 1; k < fonts.size(); ++k)
    if (has(k)) return k;
  if (missingScripts_.insert(cp >> 7).second) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    log::Warn("sdl: no font has ", code, " (", ScriptName(cp), "); such characters show as boxes. Install ",
              "fonts-noto-core and fonts-noto-cjk, or point a font.* setting at a font that has them");
  }
  return 0;
}

TextLayout TextRenderer::Layout(const std::vector<TextRun>& runs, const std::string& font, int pixelSize,
                                bool rightToLeft, float maxWidth) {
  TextLayout layout;
  pixelSize = std::clamp(pixelSize, 1, 512);
  // Run sizes are in pixels here (Draw scales them with the label).
  auto runSize = [&](const TextRun& r) {
    return r.size > 0 ? std::clamp(static_cast<int>(std::lround(r.size)), 1, 512) : pixelSize;
  };
  const std::vector<std::string> chain = Chain(font);
  if (!Font(chain[0], pixelSize, false, false, false)) return layout;
  auto fontOf = [&](std::size_t run, const Segment& seg) {
    const TextRun& r = runs[run];
    return Font(chain[seg.font], runSize(r), r.bold, r.italic, seg.level % 2 == 1);
  };
  auto measure = [&](const std::string& s, TTF_Font* f) {
    int w = 0, h = 0;
    if (f && !s.empty()) TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return static_cast<float>(w);
  };

  std::vector<Token> tokens = Tokenize(runs);
  // Each paragraph's embedding levels and each character's font split the
  // tokens into segments.
  const std::vector<TTF_Font*> coverage = CoverageFonts(chain);
  std::size_t currentFont = 0;
  for (std::size_t first = 0; first < tokens.size();) {
    std::size_t last = first;
    while (last < tokens.size() && tokens[last].kind != Token::Newline) ++last;
    std::vector<FriBidiChar> text;
    std::vector<std::pair<std::size_t, std::size_t>> where;  // token and byte offset of each code point
    for (std::size_t k = first; k < last; ++k)
      for (std::size_t i = 0; i < tokens[k].text.size();) {
        where.emplace_back(k, i);
        text.push_back(NextCodePoint(tokens[k].text, i));
      }
    const std::vector<int> levels = EmbeddingLevels(text, rightToLeft);
    for (std::size_t c = 0; c < text.size(); ++c) {
      auto [k, offset] = where[c];
      Token& t = tokens[k];
      const std::size_t end = c + 1 < text.size() && where[c + 1].first == k ? where[c + 1].second : t.text.size();
      currentFont = FontForCodePoint(coverage, text[c], currentFont);
      if (t.segments.empty() || t.segments.back().font != currentFont || t.segments.back().level != levels[c])
        t.segments.push_back(Segment{{}, currentFont, levels[c], 0});
      t.segments.back().text += t.text.substr(offset, end - offset);
    }
    first = last + 1;
  }
  for (Token& t : tokens)
    for (Segment& seg : t.segments) {
      seg.w = measure(seg.text, fontOf(t.run, seg));
      t.w += seg.w;
    }

  // Break into lines: at newlines, and before a word that would pass maxWidth.
  std::vector<std::vector<Token>> lines(1);
  float lineW = 0;
  for (Token& t : tokens) {
    auto& line = lines.back();
    if (t.kind == Token::Newline) {
      lines.emplace_back();
      lineW = 0;
      continue;
    }
    if (t.kind == Token::Space && line.empty() && lines.size() > 1) continue;
    if (t.kind == Token::Word && maxWidth > 0 && lineW + t.w > maxWidth + 0.5f &&
        std::any_of(line.begin(), line.end(), [](const Token& x) { return x.kind == Token::Word; })) {
      while (!line.empty() && line.back().kind == Token::Space) line.pop_back();
      lines.emplace_back();
      lineW = 0;
    }
    lines.back().push_back(t);
    lineW += t.w;
  }

  const int paragraphLevel = rightToLeft ? 1 : 0;
  float y = 0;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    // Spaces that end a line take the paragraph's level.
    for (auto it = lines[li].rbegin(); it != lines[li].rend() && it->kind == Token::Space; ++it)
      for (Segment& seg : it->segments) seg.level = paragraphLevel;
    // Merge neighbours of one font, level and colour into pieces.
    std::vector<TextPiece> pieces;
    std::vector<TTF_Font*> fonts;
    for (const Token& t : lines[li]) {
      const TextRun& r = runs[t.run];
      for (const Segment& seg : t.segments) {
        TTF_Font* f = fontOf(t.run, seg);
        if (!pieces.empty() && pieces.back().level == seg.level && fonts.back() == f &&
            pieces.back().color == r.color) {
          pieces.back().text += seg.text;
          continue;
        }
        TextPiece p;
        p.text = seg.text;
        p.color = r.color;
        p.bold = r.bold;
        p.italic = r.italic;
        p.level = seg.level;
        p.rightToLeft = seg.level % 2 == 1;
        p.font = seg.font == 0 ? font : chain[seg.font];
        p.pixelSize = runSize(r);
        p.line = static_cast<int>(li);
        pieces.push_back(std::move(p));
        fonts.push_back(f);
      }
    }
    // Visual order, left to right: from the highest level down to the
    // lowest odd one, every stretch at that level or above is reversed.
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    int highest = 0, lowestOdd = 1 << 30;
    for (const TextPiece& p : pieces) {
      highest = std::max(highest, p.level);
      if (p.level % 2 == 1) lowestOdd = std::min(lowestOdd, p.level);
    }
    for (int level = highest; level >= lowestOdd; --level)
      for (std::size_t i = 0; i < order.size();) {
        if (pieces[order[i]].level < level) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < order.size() && pieces[order[j]].level >= level) ++j;
        std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
        i = j;
      }
    int ascent = 0, skip = 0;
    for (TTF_Font* f : fonts) {
      if (!f) continue;
      ascent = std::max(ascent, TTF_FontAscent(f));
      skip = std::max(skip, TTF_FontLineSkip(f));
    }
    if (fonts.empty()) {
      TTF_Font* f = Font(font, pixelSize, false, false, false);
      skip = f ? TTF_FontLineSkip(f) : pixelSize;
    }
    float x = 0;
    for (std::size_t k : order) {
      TextPiece& p = pieces[k];
      p.w = measure(p.text, fonts[k]);
      p.h = fonts[k] ? static_cast<float>(TTF_FontHeight(fonts[k])) : 0;
      p.x = x;
      p.y = y + static_cast<float>(ascent - (fonts[k] ? TTF_FontAscent(fonts[k]) : 0));
      x += p.w;
    }
    layout.lineWidths.push_back(x);
    layout.width = std::max(layout.width, x);
    for (std::size_t k : order) layout.pieces.push_back(std::move(pieces[k]));
    y += static_cast<float>(skip);
  }
  layout.height = y;
  return layout;
}

SDL_Texture* TextRenderer::PieceTexture(const TextPiece& piece, int* w, int* h) {
  const std::string& font = piece.font;
  std::string key = font + '|' + std::to_string(piece.pixelSize) + (piece.bold ? "b" : "") + (piece.italic ? "i" : "") +
                    (piece.rightToLeft ? "r" : "") + '|' + piece.text;
  auto it = pieces_.find(key);
  if (it == pieces_.end()) {
    CachedPiece c;
    if (TTF_Font* f = Font(font, piece.pixelSize, piece.bold, piece.italic, piece.rightToLeft)) {
      std::string shown = piece.rightToLeft && !shaping_ ? ReverseCodePoints(piece.text) : piece.text;
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, shown.c_str(), SDL_Color{255, 255, 255, 255})) {
        c.texture = renderer_ ? SDL_CreateTextureFromSurface(renderer_, s) : nullptr;
        c.w = s->w;
        c.h = s->h;
        SDL_FreeSurface(s);
        if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      }
    }
    it = pieces_.emplace(std::move(key), c).first;
  }
  it->second.lastUsed = frame_;
  if (w) *w = it->second.w;
  if (h) *h = it->second.h;
  return it->second.texture;
}

SDL_Texture* TextRenderer::OutlinedPieceTexture(const TextPiece& piece, Color outline, int d, int* w, int* h) {
  const std::string& font = piece.font;
  auto byte = [](float v) { return static_cast<Uint8>(math::Clamp01(v) * 255); };
  const Uint8 oc[4] = {byte(outline.r), byte(outline.g), byte(outline.b), byte(outline.a)};
  const Uint8 fc[4] = {byte(piece.color.r), byte(piece.color.g), byte(piece.color.b), byte(piece.color.a)};
  std::string key = "outlined|" + std::to_string(d) + '|' + std::string(reinterpret_cast<const char*>(oc), 4) +
                    std::string(reinterpret_cast<const char*>(fc), 4) + '|' + font + '|' +
                    std::to_string(piece.pixelSize) + (piece.bold ? "b" : "") + (piece.italic ? "i" : "") +
                    (piece.rightToLeft ? "r" : "") + '|' + piece.text;
  auto it = pieces_.find(key);
  if (it == pieces_.end()) {
    CachedPiece c;
    TTF_Font* f = Font(font, piece.pixelSize, piece.bold, piece.italic, piece.rightToLeft);
    std::string shown = piece.rightToLeft && !shaping_ ? ReverseCodePoints(piece.text) : piece.text;
    SDL_Surface* glyphs = f ? TTF_RenderUTF8_Blended(f, shown.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    SDL_Surface* argb = glyphs ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (glyphs) SDL_FreeSurface(glyphs);
    SDL_Surface* out =
        argb ? SDL_CreateRGBSurfaceWithFormat(0, argb->w + 2 * d, argb->h + 2 * d, 32, SDL_PIXELFORMAT_ARGB8888)
             : nullptr;
    if (out) {
      auto coverage = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= argb->w || y >= argb->h) return 0.0f;
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        return static_cast<float>(row[x] >> 24) / 255;
      };
      // The ring in the order it was drawn, then the text: each laid over
      // what is below ("over" is associative, so this is what the nine
      // separate copies make on screen).
      const int ring[8][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {d, d}, {-d, d}, {d, -d}};
      for (int y = 0; y < out->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < out->w; ++x) {
          float a = 0, rgb[3] = {0, 0, 0};
          auto over = [&](float sa, const Uint8* col) {
            const float na = sa + a * (1 - sa);
            if (na <= 0) return;
            for (int k = 0; k < 3; ++k) rgb[k] = (static_cast<float>(col[k]) * sa + rgb[k] * a * (1 - sa)) / na;
            a = na;
          };
          for (const auto& o : ring) over(coverage(x - d - o[0], y - d - o[1]) * oc[3] / 255, oc);
          over(coverage(x - d, y - d) * fc[3] / 255, fc);
          auto b = [](float v) { return static_cast<Uint32>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
          row[x] = b(a * 255) << 24 | b(rgb[0]) << 16 | b(rgb[1]) << 8 | b(rgb[2]);
        }
      }
      c.texture = renderer_ ? SDL_CreateTextureFromSurface(renderer_, out) : nullptr;
      c.w = out->w;
      c.h = out->h;
      if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      SDL_FreeSurface(out);
    }
    if (argb) SDL_FreeSurface(argb);
    it = pieces_.emplace(std::move(key), c).first;
  }
  it->second.lastUsed = frame_;
  if (w) *w = it->second.w;
  if (h) *h = it->second.h;
  return it->second.texture;
}

namespace {
// Where shrinking stops. A label already at or below this size keeps its size, since Fit does not
// enter its loop.
constexpr int kSmallestFitPixels = 8;
// Half a pixel of slack: sizes are measured in whole pixels.
bool Fits(const TextLayout& layout, const SDL_FRect& rect) {
  return layout.width <= rect.w + 0.5f && layout.height <= rect.h + 0.5f;
}
}  // namespace

TextLayout TextRenderer::Fit(const Text& text, SDL_FRect rect, float scale, int* pixelSize,
                             std::vector<TextRun>* scaledRuns) {
  int px = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale));
  std::vector<TextRun> runs = text.Runs();
  for (TextRun& r : runs)
    if (r.size > 0) r.size *= scale;
  TextLayout layout = Layout(runs, text.font, px, text.rightToLeft, text.singleLine ? 0 : rect.w);
  // A label that does not fit its box even wrapped is drawn smaller until it does.
  for (int tries = 0; tries < 6 && !text.singleLine && px > kSmallestFitPixels && !Fits(layout, rect); ++tries) {
    const float fit = std::min(layout.width > rect.w ? rect.w / layout.width : 1.0f,
                               layout.height > rect.h ? std::sqrt(rect.h / layout.height) : 1.0f);
    const int smaller = std::max(kSmallestFitPixels, std::min(px - 1, static_cast<int>(std::floor(px * fit))));
    const float ratio = static_cast<float>(smaller) / static_cast<float>(px);
    for (TextRun& r : runs)
      if (r.size > 0) r.size *= ratio;
    px = smaller;
    layout = Layout(runs, text.font, px, text.rightToLeft, rect.w);
  }
  if (pixelSize) *pixelSize = px;
  if (scaledRuns) *scaledRuns = std::move(runs);
  return layout;
}

void TextRenderer::Draw(const Text& text, SDL_FRect rect, float scale, float alpha) {
  if (text.text.empty()) return;
  TextLayout layout = Fit(text, rect, scale);
  int a = static_cast<int>(text.alignment);
  int horizontal = a % 3, vertical = a / 3;
  if (text.alignsFromRight() && horizontal != 1) horizontal = 2 - horizontal;
  // A single line longer than its box shows its end (the start for right to
  // left), cut at the box.
  const bool cut = text.singleLine && layout.width > rect.w + 0.5f;
  SDL_Rect oldClip{};
  const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
  if (cut) {
    horizontal = text.rightToLeft ? 0 : 2;
    if (clipped) SDL_RenderGetClipRect(renderer_, &oldClip);
    SDL_Rect box{static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(rect.y)),
                 static_cast<int>(std::ceil(rect.w)), static_cast<int>(std::ceil(rect.h))};
    SDL_Rect inside = box;
    if (clipped) SDL_IntersectRect(&box, &oldClip, &inside);
    SDL_RenderSetClipRect(renderer_, &inside);
  }
  struct RestoreClip {
    SDL_Renderer* renderer;
    bool cut, clipped;
    SDL_Rect old;
    ~RestoreClip() {
      if (cut) SDL_RenderSetClipRect(renderer, clipped ? &old : nullptr);
    }
  } restore{renderer_, cut, clipped, oldClip};
  float top = rect.y + (vertical == 0 ? 0 : vertical == 1 ? (rect.h - layout.height) / 2 : rect.h - layout.height);
  for (const TextPiece& p : layout.pieces) {
    int tw = 0, th = 0;
    SDL_Texture* t = PieceTexture(p, &tw, &th);
    if (!t) continue;
    float lw = layout.lineWidths[static_cast<std::size_t>(p.line)];
    float left = rect.x + (horizontal == 0 ? 0 : horizontal == 1 ? (rect.w - lw) / 2 : rect.w - lw);
    SDL_FRect dst{std::floor(left + p.x), std::floor(top + p.y), static_cast<float>(tw), static_cast<float>(th)};
    if (text.outline.a > 0 && alpha >= 1) {
      // Outline and text baked into one picture: one copy instead of nine.
      const int d = static_cast<int>(std::max(1.0f, std::round(scale * 1.5f)));
      int ow = 0, oh = 0;
      if (SDL_Texture* o = OutlinedPieceTexture(p, text.outline, d, &ow, &oh)) {
        SDL_SetTextureColorMod(o, 255, 255, 255);
        SDL_SetTextureAlphaMod(o, 255);
        const SDL_FRect at{dst.x - static_cast<float>(d), dst.y - static_cast<float>(d), static_cast<float>(ow),
                           static_cast<float>(oh)};
        SDL_RenderCopyF(renderer_, o, nullptr, &at);
        continue;
      }
    }
    if (text.outline.a > 0) {
      const float d = std::max(1.0f, std::round(scale * 1.5f));
      SDL_SetTextureColorMod(t, static_cast<Uint8>(math::Clamp01(text.outline.r) * 255),
                             static_cast<Uint8>(math::Clamp01(text.outline.g) * 255),
                             static_cast<Uint8>(math::Clamp01(text.outline.b) * 255));
      SDL_SetTextureAlphaMod(t, static_cast<Uint8>(math::Clamp01(text.outline.a * alpha) * 255));
      for (const auto& [ox, oy] :
           {std::pair{-d, 0.0f}, {d, 0.0f}, {0.0f, -d}, {0.0f, d}, {-d, -d}, {d, d}, {-d, d}, {d, -d}}) {
        SDL_FRect ring{dst.x + ox, dst.y + oy, dst.w, dst.h};
        SDL_RenderCopyF(renderer_, t, nullptr, &ring);
      }
    }
    SDL_SetTextureColorMod(t, static_cast<Uint8>(math::Clamp01(p.color.r) * 255),
                           static_cast<Uint8>(math::Clamp01(p.color.g) * 255),
                           static_cast<Uint8>(math::Clamp01(p.color.b) * 255));
    SDL_SetTextureAlphaMod(t, static_cast<Uint8>(math::Clamp01(p.color.a * alpha) * 255));
    SDL_RenderCopyF(renderer_, t, nullptr, &dst);
  }
}

// Fonts stay open, since they do not depend on the renderer; the next draw renders the pieces
// again.
void TextRenderer::ClearTextures() {
  for (auto& [k, p] : pieces_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  pieces_.clear();
}

void TextRenderer::EndFrame() {
  ++frame_;
  // Entries with a null texture age in the same way, so a piece that failed gets a new attempt
  // once it has gone unused long enough.
  for (auto it = pieces_.begin(); it != pieces_.end();) {
    if (frame_ - it->second.lastUsed > kPieceLifetimeFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = pieces_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform
