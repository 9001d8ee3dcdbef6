#pragma once
// Rich text: a string with inline tags <color=...>, <b>, <i>, <size=N> and
// their closing tags, split into runs of uniform style for drawing.
// Colours are "#RGB", "#RRGGBB", "#RRGGBBAA" or a name (red, green, blue,
// white, black, yellow, cyan, magenta, grey/gray, orange, purple, brown,
// lightblue). <noparse>...</noparse> keeps what it encloses as text. A tag that does not parse, and a closing tag
// without its opening one, stay in the text as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  float size = 0;  // 0: the label's own size
  bool operator==(const TextRun&) const = default;
};

// Runs of `text` starting from `baseColor`; adjacent runs of the same style
// are merged and empty runs dropped.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor = Color::White());
// `text` made safe to put into rich text: every '<' shows as written, so no
// tag in it takes effect (what a player typed, placed among our own tags).
std::string EscapeRichText(std::string_view text);
// The text without its tags.
std::string StripRichText(std::string_view text);
// "#RRGGBB", "#RRGGBBAA", "#RGB" or a colour name; nullopt when invalid.
std::optional<Color> ParseHtmlColor(std::string_view s);
// "RRGGBBAA" (upper case, no '#'), as colour tags carry it.
std::string ColorToHexRGBA(Color c);
std::string ColorToHexRGB(Color c);

}  // namespace platform
