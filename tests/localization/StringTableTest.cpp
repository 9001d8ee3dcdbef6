/*
 * Pins down the rules for turning table text into entries. Each case feeds one text to the parser
 * and compares the full entry list, so order, dropped lines and extra entries all count. Separate
 * tests cover the reported problems and the conversion of written line breaks, which is a step of
 * its own that parsing leaves undone.
 */
#include "localization/StringTable.h"

#include <gtest/gtest.h>

namespace {
using namespace Morvet::Localization;
using Entries = std::vector<StringTableEntry>;

struct Case {
  const char* name;
  std::string text;
  Entries expected;
};

// GoogleTest finds this overload by argument type and prints the case name; otherwise a failure
// would show the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StringTableParsing : public ::testing::TestWithParam<Case> {};

TEST_P(StringTableParsing, Parses) {
  EXPECT_EQ(ParseStringTable(GetParam().text).entries, GetParam().expected) << GetParam().name;
}

// The generated test names use the index, as in "Case0", because GoogleTest allows no spaces or
// punctuation in them and the descriptive names contain both.
INSTANTIATE_TEST_SUITE_P(
    Rules, StringTableParsing,
    ::testing::Values(Case{"split at the first equals sign only", "k=a=b", {{"k", "a=b"}}},
                      Case{
                          "spaces around the separator are trimmed", "  key  =  some value  ", {{"key", "some value"}}},
                      Case{"a tab separates like an equals sign", "key\tvalue = x", {{"key", "value = x"}}},
                      Case{"first separator wins whichever it is", "a=b\tc", {{"a", "b\tc"}}},
                      Case{"lines without a separator are ignored", "just text\nk=v", {{"k", "v"}}},
                      Case{"all three line endings, empty lines dropped",
                           "a=1\r\nb=2\n\rc=3\n\n\nd=4",
                           {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
                      Case{"empty value is kept", "k=", {{"k", ""}}},
                      Case{"backslash-n stays as written", "k=one\\ntwo", {{"k", "one\\ntwo"}}},
                      Case{"byte-order mark does not stick to the first key", "\xEF\xBB\xBFk=v", {{"k", "v"}}},
                      Case{"UTF-8 text is kept as is", "k=Привет, 世界", {{"k", "Привет, 世界"}}},
                      Case{"a duplicate key keeps its first value", "k=1\nk=2", {{"k", "1"}}},
                      Case{"an empty key is skipped", "=orphan\nk=v", {{"k", "v"}}},
                      Case{"no text, no entries", "", {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(StringTable, ProblemsAreReportedNotThrown) {
  // The repeated key and the empty key each add one problem, which makes two. Parsing still
  // returns normally.
  auto table = ParseStringTable("k=1\nk=2\n=x");
  EXPECT_EQ(table.problems.size(), 2u);
}

TEST(StringTable, LineBreakSequencesBecomeLineBreaks) {
  EXPECT_EQ(WithLineBreaks("a\\nb\\n"), "a\nb\n");
  // Only a backslash followed by the letter n is converted. A backslash before another letter, or
  // at the very end of the text, stays.
  EXPECT_EQ(WithLineBreaks("back\\slash\\"), "back\\slash\\");
}

}  // namespace
