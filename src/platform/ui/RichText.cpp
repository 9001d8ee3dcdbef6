/*
 * Turns a tagged string into runs of uniform style, and converts colours to and from text. The
 * parser scans left to right, handing plain stretches to emit, which stamps them with the style in
 * force, and tag bodies to apply, which updates the open tags or refuses. A refused tag stays in
 * the pending stretch and so comes out as text. Stripping reuses the parser and drops the styles,
 * while escaping relies on its noparse branch.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned char cast is needed because tolower is undefined for most negative values, which
  // a plain char may hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Style {
  Color color;
  bool bold = false;
  bool italic = false;
  float size = 0;
  bool operator==(const Style&) const = default;
};

// Open tags of one kind, so a closing tag restores what was before it.
struct Stacks {
  std::vector<Color> colors;
  int bold = 0, italic = 0;
  std::vector<float> sizes;
};

}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view s) {
  // One matching pair of quotes is peeled off, so a quoted value parses like a bare one; an empty
  // pair leaves nothing and is refused below.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  if (s.empty()) return std::nullopt;
  if (s[0] == '#') {
    std::string_view hex = s.substr(1);
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    for (char c : hex)
      if (HexDigit(c) < 0) return std::nullopt;
    auto byte = [&](std::size_t i) {
      return static_cast<float>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f;
    };
    if (hex.size() == 3) {
      // Multiplying by 17 equals writing the digit twice: 8 gives 136, which is 88 in hex, and f
      // gives 255.
      auto nib = [&](std::size_t i) { return static_cast<float>(HexDigit(hex[i]) * 17) / 255.0f; };
      return Color{nib(0), nib(1), nib(2), 1};
    }
    return Color{byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f};
  }
  static const struct {
    const char* name;
    Color c;
  } kNamed[] = {
      {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},
      {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},
      {"black", {0, 0, 0, 1}},
      {"yellow", {1, 0.92f, 0.016f, 1}},
      {"cyan", {0, 1, 1, 1}},
      {"magenta", {1, 0, 1, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"orange", {1, 0.65f, 0, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}},
      {"brown", {0.65f, 0.16f, 0.16f, 1}},
      {"lightblue", {0.68f, 0.85f, 0.9f, 1}},
  };
  std::string lower = Lower(s);
  for (auto& n : kNamed)
    if (lower == n.name) return n.c;
  return std::nullopt;
}

std::string ColorToHexRGB(Color c) { return ColorToHexRGBA(c).substr(0, 6); }

std::string ColorToHexRGBA(Color c) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (float v : {c.r, c.g, c.b, c.a}) {
    // Clamping first keeps b within 0 to 255, so both digit lookups stay inside the table.
    // Rounding turns 0.5 into 128, written as 80.
    int b = static_cast<int>(std::lround(math::Clamp01(v) * 255.0f));
    out += kDigits[b / 16];
    out += kDigits[b % 16];
  }
  return out;
}

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor) {
  std::vector<TextRun> runs;
  Stacks open;
  auto style = [&] {
    return Style{open.colors.empty() ? baseColor : open.colors.back(), open.bold > 0, open.italic > 0,
                 open.sizes.empty() ? 0.0f : open.sizes.back()};
  };
  auto emit = [&](std::string_view piece) {
    if (piece.empty()) return;
    Style s = style();
    if (!runs.empty()) {
      TextRun& last = runs.back();
      // Merging here joins text split by refused tags or by tags that cancel out, so neighbouring
      // runs do not share a style.
      if (Style{last.color, last.bold, last.italic, last.size} == s) {
        last.text += piece;
        return;
      }
    }
    runs.push_back(TextRun{std::string(piece), s.color, s.bold, s.italic, s.size});
  };
  // Applies a tag's body ("color=#f00", "/b"); false when it is not a known,
  // well-formed tag.
  auto apply = [&](std::string_view body) {
    std::string lower = Lower(body);
    if (lower == "b") {
      ++open.bold;
      return true;
    }
    if (lower == "i") {
      ++open.italic;
      return true;
    }
    if (lower == "/b") {
      if (open.bold == 0) return false;
      --open.bold;
      return true;
    }
    if (lower == "/i") {
      if (open.italic == 0) return false;
      --open.italic;
      return true;
    }
    if (lower == "/color") {
      if (open.colors.empty()) return false;
      open.colors.pop_back();
      return true;
    }
    if (lower == "/size") {
      if (open.sizes.empty()) return false;
      open.sizes.pop_back();
      return true;
    }
    if (lower.rfind("color=", 0) == 0) {
      auto c = ParseHtmlColor(body.substr(6));
      if (!c) return false;
      open.colors.push_back(*c);
      return true;
    }
    if (lower.rfind("size=", 0) == 0) {
      std::string num(body.substr(5));
      char* end = nullptr;
      float v = std::strtof(num.c_str(), &end);
      // strtof stops at the first character it cannot use, so end must reach the end of the
      // string: 12px is refused. The negated comparison also refuses NaN.
      if (num.empty() || end != num.c_str() + num.size() || !(v > 0) || !std::isfinite(v)) return false;
      open.sizes.push_back(v);
      return true;
    }
    return false;
  };

  // i is the scan position and start the first character not yet emitted; whatever lies between
  // them is pending plain text.
  std::size_t i = 0, start = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    std::size_t close = text.find('>', i + 1);
    // Without a further '>' no tag can be completed, so the remainder goes out through the last
    // emit.
    if (close == std::string_view::npos) break;
    std::string_view body = text.substr(i + 1, close - i - 1);
    if (body.find('<') != std::string_view::npos) {
      ++i;
      continue;
    }  // "a < b <b>": the first '<' is text
    emit(text.substr(start, i - start));
    if (Lower(body) == "noparse") {
      // Everything up to the closing tag (or the end) is text as written.
      const std::size_t from = close + 1;
      std::size_t end = from;
      while (end < text.size() && Lower(text.substr(end, 10)) != "</noparse>") ++end;
      emit(text.substr(from, end - from));
      // When noparse is never closed, end is already the text's length and adding the 10
      // characters of the closing tag would overshoot; the cap keeps the final substr in range.
      start = i = std::min(text.size(), end + 10);
      continue;
    }
    if (apply(body)) {
      start = i = close + 1;
    } else {
      // The text before this tag has already gone out, so start moves to its '<' and the refused
      // tag opens the next stretch.
      start = i;  // kept as text
      i = close + 1;
    }
  }
  emit(text.substr(start));
  return runs;
}

std::string EscapeRichText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "<noparse><</noparse>";
    else out += c;
  }
  return out;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (auto& r : ParseRichText(text)) out += r.text;
  return out;
}

}  // namespace platform
