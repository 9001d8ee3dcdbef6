// Splitting rich text into styled runs, malformed tags kept as text, and
// colour tag formatting.
#include "platform/ui/RichText.h"

#include <gtest/gtest.h>

#include "platform/ui/Text.h"

using namespace platform;

namespace {

// Checks how tagged text becomes a list of styled runs, and the helpers around that parser:
// escaping, stripping, hex colours and the text label. White is the colour the parser gives to
// text outside colour tags when the caller passes no base. A run's size of 0 means that no size
// tag applies.
constexpr Color kWhite = Color::White();
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

struct Case {
  const char* input;
  std::vector<TextRun> runs;
};

TEST(RichTextTest, SplitsTextIntoStyledRuns) {
  // Run fields are listed as text, colour, bold, italic, size, and those left out must equal their
  // defaults. In the nested colour case, closing blue returns to the enclosing red, so "c" is red
  // again and only "d" is white.
  const Case cases[] = {
      {"plain", {{"plain", kWhite}}},
      {"", {}},
      {"<color=#FF0000>red</color> and <color=#00f>blue</color>", {{"red", kRed}, {" and ", kWhite}, {"blue", kBlue}}},
      {"<color=red>a<color=blue>b</color>c</color>d", {{"a", kRed}, {"b", kBlue}, {"c", kRed}, {"d", kWhite}}},
      {"<b>bold <i>both</i></b>", {{"bold ", kWhite, true}, {"both", kWhite, true, true}}},
      {"<size=20>big</size>", {{"big", kWhite, false, false, 20}}},
      {"<COLOR=\"#ff0000\">q</COLOR>", {{"q", kRed}}},
      {"<color=red></color>x", {{"x", kWhite}}},  // empty runs dropped
      // Not tags: kept exactly as written.
      {"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", kWhite}}},
      {"</b>stray", {{"</b>stray", kWhite}}},
      {"<color=red", {{"<color=red", kWhite}}},
      {"5 <3 and <b>x</b>", {{"5 <3 and ", kWhite}, {"x", kWhite, true}}},
      {"<wave>hi</wave>", {{"<wave>hi</wave>", kWhite}}},
      {"<size=-3>n</size>", {{"<size=-3>n</size>", kWhite}}},
      {"<color=red>open", {{"open", kRed}}},  // an unclosed tag runs to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ParseRichText(c.input), c.runs);
  }
}

TEST(RichTextTest, EscapedTextShowsItsTagsAsWritten) {
  // Several of these would change the result if they were parsed: an open size tag would alter
  // later runs, and a closing noparse tag could end an escaped section early.
  const char* typed[] = {"<color=#FF0000>red</color>", "<size=90>big", "</noparse><b>x</b>", "<noparse>", "a<b", ""};
  for (const char* t : typed) {
    SCOPED_TRACE(t);
    const auto runs = ParseRichText("<color=blue>" + EscapeRichText(t) + "</color>!");
    std::string shown;
    for (const TextRun& r : runs) {
      // The "!" follows the closing colour tag, so it is exempt from the blue check. Escaped text
      // may come back in several runs, which is why the pieces are joined before comparing.
      if (r.text != "!") {
        EXPECT_EQ(r.color, kBlue) << r.text;
      }
      EXPECT_FALSE(r.bold);
      EXPECT_EQ(r.size, 0);
      shown += r.text;
    }
    EXPECT_EQ(shown, std::string(t) + "!");
  }
  EXPECT_EQ(StripRichText("<noparse><b>kept</b></noparse><b>x</b>"), "<b>kept</b>x");
}

TEST(RichTextTest, HexColoursRoundTripThroughTags) {
  Color c{1, 0.5f, 0, 0.25f};
  std::string hex = ColorToHexRGBA(c);
  // Channels are rounded to the nearest byte: 0.5 * 255 = 127.5 gives 80, and 0.25 * 255 = 63.75
  // gives 40.
  EXPECT_EQ(hex, "FF800040");
  EXPECT_EQ(ColorToHexRGB(c), "FF8000");
  auto runs = ParseRichText("<color=#" + hex + ">name</color>: hi");
  ASSERT_EQ(runs.size(), 2u);
  // One byte per channel cannot hold 0.5 exactly, so the round trip is allowed an error of one
  // step.
  EXPECT_NEAR(runs[0].color.g, 0.5f, 1.0f / 255);
  EXPECT_NEAR(runs[0].color.a, 0.25f, 1.0f / 255);
  EXPECT_EQ(ColorToHexRGBA({2, -1, 0.5f, 1}), "FF0080FF");  // clamped
  EXPECT_FALSE(ParseHtmlColor("#12345").has_value());
  EXPECT_FALSE(ParseHtmlColor("chartreuse").has_value());
}

TEST(RichTextTest, TextLabelUsesItsColourAsBaseAndCanTurnTagsOff) {
  Text label;
  label.color = kBlue;
  label.text = "<b>Go</b> <color=red>now</color>";
  auto runs = label.Runs();
  // The runs are "Go", the space between the tags, and "now". The space has no colour tag, so it
  // shows the label's own colour.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].color, kBlue);
  EXPECT_EQ(label.VisibleText(), "Go now");
  label.richText = false;
  EXPECT_EQ(label.Runs(), (std::vector<TextRun>{{label.text, kBlue}}));
  EXPECT_EQ(label.VisibleText(), label.text);
}

}  // namespace
