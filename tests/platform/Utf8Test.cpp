// Checking and mending UTF-8: what is well formed, how far an ill-formed
// piece reaches, and that mending gives one replacement mark per piece.
#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

namespace {

using platform::IsValidUtf8;
using platform::ReadUtf8;
using platform::ToValidUtf8;

const std::string kMark = "\xEF\xBF\xBD";

TEST(Utf8, WellFormedTextIsKeptAndEachBrokenPieceBecomesOneMark) {
  struct Case {
    std::string text, mended;
  } cases[] = {
      {"", ""},
      {"ann", "ann"},
      {"h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // é € 😀
      {"\xFF", kMark},                                                                         // never a UTF-8 byte
      {"a\x80z", "a" + kMark + "z"},                        // stray continuation byte
      {"\xC0\xAF", kMark + kMark},                          // overlong '/'
      {"\xE0\x80\xAF", kMark + kMark + kMark},              // overlong, three bytes
      {"\xED\xA0\x80", kMark + kMark + kMark},              // a surrogate
      {"\xF4\x90\x80\x80", kMark + kMark + kMark + kMark},  // past U+10FFFF
      {"\xE2\x82 x", kMark + " x"},                         // cut short: the space survives
      {"\xF0\x9F\x98", kMark},                              // cut short at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.text), c.text == c.mended) << testing::PrintToString(c.text);
    EXPECT_EQ(ToValidUtf8(c.text), c.mended) << testing::PrintToString(c.text);
    EXPECT_TRUE(IsValidUtf8(ToValidUtf8(c.text)));
  }
}

TEST(Utf8, ReadingGivesCodePointsAndLengths) {
  const std::string s = "a\xC3\xA9\xF0\x9F\x98\x80\xE2\x82";
  EXPECT_EQ(ReadUtf8(s, 0).codePoint, 'a');
  EXPECT_EQ(ReadUtf8(s, 1).codePoint, 0xE9u);
  EXPECT_EQ(ReadUtf8(s, 1).length, 2u);
  EXPECT_EQ(ReadUtf8(s, 3).codePoint, 0x1F600u);
  EXPECT_EQ(ReadUtf8(s, 3).length, 4u);
  const auto broken = ReadUtf8(s, 7);
  EXPECT_FALSE(broken.valid);
  EXPECT_EQ(broken.codePoint, 0xFFFDu);
  EXPECT_EQ(broken.length, 2u);
}

}  // namespace
