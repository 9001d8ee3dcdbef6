// Text layout: rich-text runs side by side, wrapping, right-to-left lines
// in visual order, font fallback, and drawing with alignment and colour.
#include "platform/sdl/TextRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SoftwareTarget.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindDefaultFont().empty()) GTEST_SKIP() << "no DejaVu Sans font installed";
    texts = std::make_unique<TextRenderer>(target.renderer, "");
  }
  TextLayout Lay(std::string_view rich, bool rtl = false, float maxWidth = 0) {
    return texts->Layout(ParseRichText(rich, Color::White()), "", 20, rtl, maxWidth);
  }
  static std::string Visual(const TextLayout& l) {
    std::string s;
    for (auto& p : l.pieces) s += "[" + p.text + "]";
    return s;
  }
  test::SoftwareTarget target{200, 60};
  std::unique_ptr<TextRenderer> texts;
};

TEST_F(TextLayoutTest, ColourRunsSitSideBySideOnOneBaseline) {
  TextLayout l = Lay("Hello <color=red>red</color> <b>world</b>");
  ASSERT_EQ(l.pieces.size(), 4u);
  EXPECT_EQ(Visual(l), "[Hello ][red][ ][world]");
  EXPECT_EQ(l.pieces[1].color, Color(1, 0, 0, 1));
  EXPECT_TRUE(l.pieces[3].bold);
  for (std::size_t i = 1; i < l.pieces.size(); ++i) {
    EXPECT_FLOAT_EQ(l.pieces[i].x, l.pieces[i - 1].x + l.pieces[i - 1].w);
    EXPECT_FLOAT_EQ(l.pieces[i].y, l.pieces[0].y);
    EXPECT_GT(l.pieces[i].w, 0);
  }
  ASSERT_EQ(l.lineWidths.size(), 1u);
  EXPECT_FLOAT_EQ(l.width, l.pieces.back().x + l.pieces.back().w);
  EXPECT_GT(l.height, 15);
}

// Text from outside that is not UTF-8: each broken piece shows as one
// replacement mark, and a broken lead byte does not swallow the space and
// letters after it (the line still breaks there).
TEST_F(TextLayoutTest, TextThatIsNotUtf8ShowsReplacementMarks) {
  const std::string mark = "\xEF\xBF\xBD";
  TextLayout l =
      Lay("\xF0 ab\xFF"
          "cd");
  EXPECT_EQ(Visual(l), "[" + mark + " ab" + mark + "cd]");
  EXPECT_GT(l.width, 0);
  TextLayout one = Lay("alpha beta");
  TextLayout wrapped = Lay("\xF0 alpha beta", false, one.width * 0.8f);
  EXPECT_EQ(Visual(wrapped), "[" + mark + " alpha][beta]");
}

TEST_F(TextLayoutTest, WrapsAtWordsAndAtNewlines) {
  TextLayout one = Lay("alpha beta gamma delta");
  TextLayout wrapped = Lay("alpha beta gamma delta", false, one.width * 0.55f);
  ASSERT_EQ(wrapped.lineWidths.size(), 2u);
  for (float w : wrapped.lineWidths) EXPECT_LE(w, one.width * 0.55f);
  EXPECT_EQ(Visual(wrapped), "[alpha beta][gamma delta]");  // the space at the break is dropped
  EXPECT_FLOAT_EQ(wrapped.height, 2 * one.height);
  EXPECT_GT(wrapped.pieces[1].y, wrapped.pieces[0].y);
  EXPECT_FLOAT_EQ(wrapped.pieces[1].x, 0);

  // A word longer than the width stays whole on its line.
  EXPECT_EQ(Lay("incomprehensibilities", false, 10).lineWidths.size(), 1u);
  EXPECT_EQ(Lay("a\n\nb").lineWidths.size(), 3u);
}

TEST_F(TextLayoutTest, RightToLeftLinesPlaceReadingOrderFromTheRight) {
  // Two Arabic colour runs and a number: reading order is first word, second
  // word, number; on screen, from the left: number, second, first.
  TextLayout l = Lay("مرحبا <color=red>بكم</color> 42", true);
  EXPECT_EQ(Visual(l), "[42][ ][بكم][مرحبا ]");
  EXPECT_FALSE(l.pieces[0].rightToLeft);
  EXPECT_TRUE(l.pieces[2].rightToLeft);
  EXPECT_EQ(l.pieces[2].color, Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(l.pieces[0].x, 0);
  // Left-to-right words inside keep their own order as a group.
  EXPECT_EQ(Visual(Lay("مرحبا <color=red>ab</color> <b>cd</b>", true)), "[ab][ ][cd][مرحبا ]");
  // And Arabic runs inside a left-to-right line read right to left as a group.
  EXPECT_EQ(Visual(Lay("go مرحبا <color=red>بكم</color>!", false)), "[go ][بكم][مرحبا ][!]");
  EXPECT_TRUE(HasRightToLeftLetters("abc ب"));
  EXPECT_FALSE(HasRightToLeftLetters("abc é 42"));
}

// Numbers after Arabic letters belong to them (the bidirectional algorithm):
// in a left-to-right line they read after the Arabic words, to their left.
TEST_F(TextLayoutTest, ArabicWithItsNumberReadsAsOneRightToLeftGroupInALatinLine) {
  TextLayout l = Lay("go مرحبا 42");
  EXPECT_EQ(Visual(l), "[go ][42][مرحبا ]");
  EXPECT_EQ(l.pieces[1].level, 2);
  EXPECT_FALSE(l.pieces[1].rightToLeft) << "digits are shaped left to right";
  EXPECT_TRUE(l.pieces[2].rightToLeft);
  // A right-to-left line: a Latin name with its number stays one group in
  // its own order, and a bracket pair stays around what it holds.
  EXPECT_EQ(Visual(Lay("قتل Ann 2 (آسيا)", true)), "[ (آسيا)][Ann 2][قتل ]");  // each piece keeps reading order
}

TEST_F(TextLayoutTest, AMissingFontFallsBackToTheDefault) {
  TextLayout l = texts->Layout(ParseRichText("Hi"), "/no/such/font.ttf", 20, false, 0);
  ASSERT_EQ(l.pieces.size(), 1u);
  EXPECT_GT(l.pieces[0].w, 0);
  TextRenderer none(target.renderer, "/no/such/default.ttf");
  EXPECT_TRUE(none.Layout(ParseRichText("Hi"), "", 20, false, 0).pieces.empty());
}

constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc#2";
constexpr const char* kArabicFont = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

// Characters a label's font lacks come from the first font of the chain that
// has them; what none has is logged once for its script and drawn as a box.
TEST_F(TextLayoutTest, CharactersTheLabelFontLacksComeFromTheFallbackChain) {
  if (!std::filesystem::exists(std::string(kCjkFont).substr(0, std::string(kCjkFont).rfind('#'))) ||
      !std::filesystem::exists(kArabicFont))
    GTEST_SKIP() << "the Noto fonts are not installed";
  std::vector<std::string> logged;
  LogSink previous = log::SetSink([&](LogLevel, std::string_view line) { logged.emplace_back(line); });
  TextRenderer chained(target.renderer, "", {FindDefaultFont(), kArabicFont, kCjkFont});
  auto lay = [&](const std::string& text, const std::string& font, bool rtl = false) {
    return chained.Layout(ParseRichText(text, Color::White()), font, 20, rtl, 0);
  };

  // A Chinese name in a Latin label.
  TextLayout name = lay("Ann 张伟!", "");
  ASSERT_EQ(Visual(name), "[Ann ][张伟][!]");
  EXPECT_EQ(name.pieces[0].font, "");
  EXPECT_EQ(name.pieces[1].font, kCjkFont);
  EXPECT_EQ(name.pieces[2].font, "") << "back to the label's font where it has the glyph";
  EXPECT_EQ(Visual(texts->Layout(ParseRichText("Ann 张伟!"), "", 20, false, 0)), "[Ann 张伟!]")
      << "without a chain the label font draws everything";

  // An Arabic label: the slash its font lacks comes from the Latin font.
  TextLayout count = lay("البحث 1/3", kArabicFont, true);
  bool slashFromLatin = false;
  for (const TextPiece& p : count.pieces) {
    if (p.text.find('/') != std::string::npos) slashFromLatin = p.font == FindDefaultFont() && p.text == "/";
    EXPECT_GT(p.w, 0) << p.text;
  }
  EXPECT_TRUE(slashFromLatin) << Visual(count);
  EXPECT_EQ(count.pieces.back().text, "البحث ") << "the Arabic word is on the right";

  // A script no font of the chain has: one line naming it, however often it shows.
  EXPECT_EQ(lay("ᚠᚢᚦ", "").pieces.size(), 1u);
  lay("ᚠᚢᚦ ᚨ", "");
  log::SetSink(previous);
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [](const std::string& l) { return l.find("no font has U+16A0") != std::string::npos; }),
            1)
      << ::testing::PrintToString(logged);
}

TEST_F(TextLayoutTest, ChineseAndJapaneseBreakBetweenCharactersButNotBeforeClosingMarks) {
  const std::string text = "移动跳跃瞄准射击。手雷近战";
  TextLayout one = Lay(text);
  ASSERT_EQ(one.lineWidths.size(), 1u);
  TextLayout wrapped = Lay(text, false, one.width * 0.4f);
  EXPECT_GE(wrapped.lineWidths.size(), 3u);
  for (float w : wrapped.lineWidths) EXPECT_LE(w, one.width * 0.4f + 0.5f);
  for (const TextPiece& p : wrapped.pieces) EXPECT_NE(p.text.rfind("。", 0), 0u) << "a line starts with 。";
  // Latin words inside stay whole.
  EXPECT_EQ(Visual(Lay("Tab键", false, 1)), "[Tab][键]");
}

// What an input field types into keeps its size as it grows: one line, its
// end shown (its start for right to left) and cut at the box.
TEST_F(TextLayoutTest, ASingleLineLongerThanItsBoxKeepsItsSizeAndShowsItsEnd) {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  auto* text = ctx.world().CreateObject("field")->AddComponent<Text>();
  text->fontSize = 20;
  text->singleLine = true;
  text->alignment = TextAlignment::MiddleLeft;
  const SDL_FRect box{20, 10, 120, 40};
  text->text = "short";
  int px = 0;
  texts->Fit(*text, box, 1, &px);
  EXPECT_EQ(px, 20);
  text->text = "a line much longer than the box it is typed into, and longer still";
  TextLayout l = texts->Fit(*text, box, 1, &px);
  EXPECT_EQ(px, 20) << "no smaller as it grows";
  EXPECT_EQ(l.lineWidths.size(), 1u);
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    text->rightToLeft = rtl;
    target.Clear();
    texts->Draw(*text, box, 1, 1);
    EXPECT_GT(target.Lit(20, 10, 140, 50), 10);
    EXPECT_EQ(target.Lit(0, 0, 20, 60) + target.Lit(140, 0, 200, 60), 0) << "cut at the box";
    // The end of the text sits at the box's far side from its reading start.
    const int nearEnd = rtl ? target.Lit(20, 10, 40, 50) : target.Lit(120, 10, 140, 50);
    EXPECT_GT(nearEnd, 0);
  }
}

TEST_F(TextLayoutTest, ALabelTooBigForItsBoxShrinksUntilItFits) {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  auto* text = ctx.world().CreateObject("label")->AddComponent<Text>();
  text->fontSize = 40;
  struct Case {
    const char* text;
    SDL_FRect box;
  };
  for (Case c : {Case{"Afrique du Sud", {0, 0, 120, 30}}, Case{"Политика конфиденциальности", {0, 0, 200, 60}},
                 Case{"incomprehensibilities", {0, 0, 100, 60}}}) {
    target.Clear();
    text->text = c.text;
    texts->Draw(*text, c.box, 1, 1);
    // Everything drawn lies inside the box, and something was drawn.
    EXPECT_GT(target.Lit(0, 0, static_cast<int>(c.box.w), static_cast<int>(c.box.h)), 10) << c.text;
    EXPECT_EQ(target.Lit(static_cast<int>(c.box.w), 0, 200, 60), 0) << c.text << " runs out on the right";
    EXPECT_EQ(target.Lit(0, static_cast<int>(c.box.h), 200, 60), 0) << c.text << " runs out below";
  }
}

TEST_F(TextLayoutTest, DrawsInTheRunColoursAlignedInTheRectangle) {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  auto* text = ctx.world().CreateObject("label")->AddComponent<Text>();
  text->text = "<color=#ff0000>III</color>";
  text->fontSize = 20;
  struct Case {
    TextAlignment alignment;
    bool rtl;
    bool wantLeftHalf;
  };
  for (Case c : {Case{TextAlignment::MiddleLeft, false, true}, Case{TextAlignment::MiddleRight, false, false},
                 Case{TextAlignment::MiddleLeft, true, false} /* mirrored for right-to-left */}) {
    target.Clear();
    text->alignment = c.alignment;
    text->rightToLeft = c.rtl;
    texts->Draw(*text, SDL_FRect{0, 0, 200, 60}, 1, 1);
    int left = target.Lit(0, 0, 100, 60), right = target.Lit(100, 0, 200, 60);
    EXPECT_GT(c.wantLeftHalf ? left : right, 10);
    EXPECT_EQ(c.wantLeftHalf ? right : left, 0);
  }
  // The colour is the run's.
  bool red = false;
  for (int y = 0; y < 60 && !red; ++y)
    for (int x = 100; x < 200 && !red; ++x) {
      SDL_Color p = target.At(x, y);
      red = p.r > 200 && p.g < 40 && p.b < 40;
    }
  EXPECT_TRUE(red);
}

}  // namespace

// An outlined label at full opacity is drawn from one texture with the ring
// baked in; it must look like the ring and the text copied one by one (the
// way a fading label is drawn). Over a mid-grey ground, half-transparent
// outline, a few pixel values apart at most.
TEST(TextOutline, OneBakedCopyLooksLikeTheNineSeparateOnes) {
  if (FindDefaultFont().empty()) GTEST_SKIP() << "no DejaVu Sans font installed";
  test::SoftwareTarget baked{160, 50}, separate{160, 50};
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  auto* text = ctx.world().CreateObject("label")->AddComponent<Text>();
  text->text = "Nova 7";
  text->fontSize = 22;
  text->color = {1, 0.9f, 0.2f, 1};
  text->outline = {0.05f, 0.1f, 0.3f, 0.6f};
  auto draw = [&](test::SoftwareTarget& t, float alpha) {
    SDL_SetRenderDrawColor(t.renderer, 120, 120, 120, 255);
    SDL_RenderClear(t.renderer);
    TextRenderer r(t.renderer, "");
    r.Draw(*text, SDL_FRect{0, 0, 160, 50}, 2, alpha);
    SDL_RenderFlush(t.renderer);
  };
  draw(baked, 1);
  draw(separate, 0.9999f);  // below full opacity: the copies one by one
  int worst = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 160; ++x) {
      SDL_Color a = baked.At(x, y), b = separate.At(x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
    }
  EXPECT_LE(worst, 6);
  // The ring is there: darker-than-ground pixels around the yellow text.
  int ring = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 160; ++x) ring += baked.At(x, y).r < 80;
  EXPECT_GT(ring, 50);
}
