#pragma once
// The per-script fonts the labels use, found at run time among the fonts
// Debian ships: DejaVu for Latin, Greek and Cyrillic, Noto for Arabic and
// the CJK scripts. Each group can be pointed at another font file.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Morvet {

// A font file and the face inside it (collections hold several).
struct FontFace {
  std::string name;            // family, for logs
  std::filesystem::path file;  // empty when no font was found
  int faceIndex = 0;
  bool found() const { return !file.empty(); }
  bool operator==(const FontFace&) const = default;
};

// Positions in the font lists, as chosen per language.
enum class FontGroup { Latin = 0, Japanese = 1, Arabic = 2, Chinese = 3, Korean = 4 };
inline constexpr std::size_t kFontGroupCount = 5;

// Other font files per group: "path" or "path#faceIndex"; empty keeps the default.
using FontOverrides = std::array<std::string, kFontGroupCount>;

// Settings names of the overrides, by group.
inline constexpr std::array<const char*, kFontGroupCount> kFontSettingNames = {
    "font.latin", "font.japanese", "font.arabic", "font.chinese", "font.korean"};

// /usr/share/fonts, /usr/local/share/fonts and the user's font folder.
std::vector<std::filesystem::path> DefaultFontRoots();

// One font per group, in group order. A group whose fonts are all missing
// uses the Latin font (logged); when even that is missing, its entry is empty.
std::vector<FontFace> DiscoverFonts(const FontOverrides& overrides = {},
                                    const std::vector<std::filesystem::path>& searchRoots = DefaultFontRoots());

}  // namespace Morvet
