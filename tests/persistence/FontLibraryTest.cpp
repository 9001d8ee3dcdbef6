/*
 * Runs font discovery on small directory trees in a temporary folder. The result has one entry per
 * font group in a fixed order, with Latin first, and each group takes its override if that file
 * exists, then a font found under the root, then the Latin font. The files hold only a stub text,
 * so the search has to go by path and not by content.
 */
#include "persistence/FontLibrary.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/prefs/TempDir.h"

namespace {
using Morvet::DiscoverFonts;
using Morvet::FontGroup;
using testing_support::TempDir;

void Touch(const std::filesystem::path& p) {
  // An ofstream does not create missing directories, so the parents have to come first.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << "font";
}

TEST(FontLibrary, PicksTheScriptFontsAndCjkFacesFromAFontRoot) {
  TempDir root;
  Touch(root / "truetype/dejavu/DejaVuSans.ttf");
  Touch(root / "truetype/noto/NotoSansArabic-Regular.ttf");
  Touch(root / "opentype/noto/NotoSansCJK-Regular.ttc");
  auto fonts = DiscoverFonts({}, {root.path()});
  ASSERT_EQ(fonts.size(), Morvet::kFontGroupCount);
  EXPECT_EQ(fonts[0].file, root / "truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(fonts[2].file, root / "truetype/noto/NotoSansArabic-Regular.ttf");
  const auto cjk = root / "opentype/noto/NotoSansCJK-Regular.ttc";
  EXPECT_EQ(fonts[1].file, cjk);
  // The three CJK groups share one collection file and differ only in the face picked from it.
  EXPECT_EQ(fonts[1].faceIndex, 0);  // JP
  EXPECT_EQ(fonts[3].faceIndex, 2);  // SC
  EXPECT_EQ(fonts[4].faceIndex, 1);  // KR
  EXPECT_EQ(fonts[3].file, cjk);
}

TEST(FontLibrary, MissingScriptFontFallsBackToLatinAndOverridesWin) {
  TempDir root;
  Touch(root / "truetype/dejavu/DejaVuSans.ttf");
  Touch(root / "mine/Other.otf");
  Morvet::FontOverrides overrides{};
  // The suffix "#3" selects the face inside the file and is not part of the path.
  overrides[static_cast<int>(FontGroup::Korean)] = (root / "mine/Other.otf").string() + "#3";
  overrides[static_cast<int>(FontGroup::Arabic)] = (root / "missing.ttf").string();
  auto fonts = DiscoverFonts(overrides, {root.path()});
  EXPECT_EQ(fonts[4].file, root / "mine/Other.otf");
  EXPECT_EQ(fonts[4].faceIndex, 3);
  EXPECT_EQ(fonts[2], fonts[0]) << "a missing override and missing Noto fall back to the Latin font";
  EXPECT_EQ(fonts[1], fonts[0]);
}

TEST(FontLibrary, NoFontsAtAllGivesEmptyEntriesNotACrash) {
  TempDir root;
  // Without a Latin font there is nothing to fall back to, yet the list keeps its full length.
  auto fonts = DiscoverFonts({}, {root.path()});
  ASSERT_EQ(fonts.size(), Morvet::kFontGroupCount);
  for (const auto& f : fonts) EXPECT_FALSE(f.found());
}

}  // namespace
