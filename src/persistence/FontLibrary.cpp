/*
 * Picks one font file per script group by testing fixed candidate paths under a list of root
 * folders. DiscoverFonts tries a group's override first and then its candidates in order of
 * preference. Once every group has been searched, the gaps are filled with the Latin result. A
 * file that is not there is no failure: the search moves on to the next choice.
 */
#include "persistence/FontLibrary.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"

namespace Morvet {
namespace fs = std::filesystem;
namespace log = platform::log;

namespace {
struct Candidate {
  const char* name;
  const char* relativePath;  // under a font root
  int faceIndex;
};

// Preferred first. Paths are those of Debian's font packages.
const std::vector<Candidate>& CandidatesFor(FontGroup group) {
  static const std::vector<Candidate> latin = {
      {"DejaVu Sans", "truetype/dejavu/DejaVuSans.ttf", 0},
      {"Noto Sans", "truetype/noto/NotoSans-Regular.ttf", 0},
  };
  // The three CJK groups share one collection file and differ only by face: 0 for Japanese, 1 for
  // Korean, 2 for Chinese. The face index is not the group's number, which is 3 for Chinese.
  static const std::vector<Candidate> japanese = {
      {"Noto Sans CJK JP", "opentype/noto/NotoSansCJK-Regular.ttc", 0},
  };
  static const std::vector<Candidate> arabic = {
      {"Noto Sans Arabic", "truetype/noto/NotoSansArabic-Regular.ttf", 0},
      {"Noto Naskh Arabic", "truetype/noto/NotoNaskhArabic-Regular.ttf", 0},
      {"Noto Kufi Arabic", "truetype/noto/NotoKufiArabic-Regular.ttf", 0},
  };
  static const std::vector<Candidate> chinese = {
      {"Noto Sans CJK SC", "opentype/noto/NotoSansCJK-Regular.ttc", 2},
  };
  static const std::vector<Candidate> korean = {
      {"Noto Sans CJK KR", "opentype/noto/NotoSansCJK-Regular.ttc", 1},
  };
  switch (group) {
    case FontGroup::Japanese: return japanese;
    case FontGroup::Arabic: return arabic;
    case FontGroup::Chinese: return chinese;
    case FontGroup::Korean: return korean;
    case FontGroup::Latin: break;
  }
  return latin;
}

bool IsFile(const fs::path& p) {
  // The error-code overload makes a missing or unreadable path give false instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// "path" or "path#index".
bool ParseOverride(const std::string& text, FontFace& out) {
  std::string path = text;
  int index = 0;
  if (auto hash = text.rfind('#'); hash != std::string::npos) {
    const char* b = text.data() + hash + 1;
    const char* e = text.data() + text.size();
    // The suffix counts only if all of it is a number of 0 or more: "a.ttc#2" gives a.ttc with
    // face 2, while "a#b.ttf" stays whole with face 0. The reset matters for a suffix like "2x",
    // where from_chars has already stored 2.
    if (b != e && std::from_chars(b, e, index).ptr == e && index >= 0) path = text.substr(0, hash);
    else index = 0;
  }
  if (!IsFile(path)) return false;
  out = FontFace{fs::path(path).stem().string(), fs::path(path), index};
  return true;
}
}  // namespace

std::vector<fs::path> DefaultFontRoots() {
  std::vector<fs::path> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) roots.emplace_back(fs::path(xdg) / "fonts");
  else if (const char* home = std::getenv("HOME"); home && *home)
    roots.emplace_back(fs::path(home) / ".local/share/fonts");
  return roots;
}

std::vector<FontFace> DiscoverFonts(const FontOverrides& overrides, const std::vector<fs::path>& searchRoots) {
  std::vector<FontFace> fonts(kFontGroupCount);
  for (std::size_t g = 0; g < kFontGroupCount; ++g) {
    const std::string& wanted = overrides[g];
    if (!wanted.empty()) {
      if (ParseOverride(wanted, fonts[g])) continue;
      log::Warn("Font file '", wanted, "' (", kFontSettingNames[g], ") not found; using the default font");
    }
    for (const Candidate& c : CandidatesFor(static_cast<FontGroup>(g))) {
      // Roots are the inner loop, so a preferred font in the last root beats a lesser one in the
      // first.
      for (const fs::path& root : searchRoots) {
        if (IsFile(root / c.relativePath)) {
          fonts[g] = FontFace{c.name, root / c.relativePath, c.faceIndex};
          break;
        }
      }
      if (fonts[g].found()) break;
    }
  }
  // Runs after the search because it copies the final Latin entry, override included.
  for (std::size_t g = 1; g < kFontGroupCount; ++g) {
    if (fonts[g].found()) continue;
    log::Warn("No font found for ", kFontSettingNames[g], "; using the Latin font");
    fonts[g] = fonts[0];
  }
  if (!fonts[0].found()) log::Error("No font found for ", kFontSettingNames[0], "; texts cannot be drawn");
  return fonts;
}

}  // namespace Morvet
