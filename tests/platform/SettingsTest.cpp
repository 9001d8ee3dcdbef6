// Settings: the typed values given on the command line and in files, the
// tables that bind them to fields, and the text helpers their readers share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Strings.h"
#include "platform/settings/SettingsTable.h"

namespace {

// Declares a small table of settings, feeds values in as text and checks what reaches the fields
// of a plain struct. Table() holds the rows; Declare makes their names known, a Settings object
// takes the assignments, and Apply writes given values or defaults into a Tuned. Declare has to
// come first, because an assignment to an unknown name is refused. Refused values, a file with a
// bad line and the trimming and splitting helpers are covered as well.
struct Tuned {
  // The starting values differ from the table's defaults, so a matching field proves that Apply
  // wrote it.
  int count = -1;
  float speed = -1;
  bool on = false;
  std::string name;
  std::vector<std::string> stems;
};

using Row = platform::SettingsTable<Tuned>::Row;

const platform::SettingsTable<Tuned>& Table() {
  // Built on the first call and kept, so the returned reference stays valid for all tests.
  static const platform::SettingsTable<Tuned> table{"test",
                                                    {
                                                        Row{"test.count", &Tuned::count, 3, 0, 10, "a count"},
                                                        Row{"test.speed", &Tuned::speed, 1.5f, 0, 5, "a speed"},
                                                        Row{"test.on", &Tuned::on, true, "a switch"},
                                                        Row{"test.name", &Tuned::name, std::string("ann"), "a name"},
                                                        Row{"test.stems",
                                                            [](Tuned& t, const platform::SettingValue& v) {
                                                              // A row can take a setter in place of a member
                                                              // pointer when the text needs converting. std::get
                                                              // throws if the value does not hold a string.
                                                              t.stems = platform::SplitList(std::get<std::string>(v));
                                                            },
                                                            std::string("a, b"), "a list"},
                                                    }};
  return table;
}

}  // namespace

TEST(SettingsTable, DefaultsGivenValuesAndSettersReachTheBoundFields) {
  // Each test that needs the table declares it for itself, so it can run alone or after the
  // others.
  Table().Declare();
  platform::Settings settings;
  Tuned t;
  Table().Apply(settings, t);
  EXPECT_EQ(t.count, 3);
  EXPECT_FLOAT_EQ(t.speed, 1.5f);
  EXPECT_TRUE(t.on);
  EXPECT_EQ(t.name, "ann");
  // The default goes through the same setter as a given value: "a, b" is split and trimmed into
  // two items.
  EXPECT_EQ(t.stems, (std::vector<std::string>{"a", "b"}));

  ASSERT_TRUE(settings.SetAssignment("test.count=7"));
  // Blanks around the whole text and around the equals sign are dropped.
  ASSERT_TRUE(settings.SetAssignment(" test.on = false "));
  ASSERT_TRUE(settings.SetAssignment("test.stems=x,,y ,"));
  Table().Apply(settings, t);
  EXPECT_EQ(t.count, 7);
  EXPECT_FALSE(t.on);
  // Empty items disappear and the rest are trimmed, so "x,,y ," leaves x and y.
  EXPECT_EQ(t.stems, (std::vector<std::string>{"x", "y"}));
  ASSERT_NE(platform::SettingsRegistry::Find("test.speed"), nullptr);
  EXPECT_NE(platform::SettingsRegistry::HelpText().find("a speed"), std::string::npos);
}

TEST(Settings, BadValuesAreRefusedWithAReasonAndChangeNothing) {
  Table().Declare();
  struct Case {
    const char* assignment;
    const char* reason;  // part of the error
  };
  const Case cases[] = {
      {"test.nothing=1", "test.nothing"},  // never declared
      {"test.count=many", "integer"},      // wrong type
      {"test.count=11", "0 to 10"},        // out of range
      {"test.on=maybe", "true or false"}, {"no equals sign", ""},
  };
  for (const Case& c : cases) {
    // A new object for each case, so no earlier assignment can affect the value read at the end.
    platform::Settings settings;
    std::string error;
    EXPECT_FALSE(settings.SetAssignment(c.assignment, &error)) << c.assignment;
    // Searching for an empty reason always succeeds, so for the line without an equals sign only
    // the refusal itself is tested.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.assignment << ": " << error;
    // Still the default of 3: a value out of range, such as 11, is refused and not clipped to 10.
    EXPECT_EQ(settings.Int("test.count"), 3) << c.assignment;
  }
}

TEST(Settings, AFileAppliesItsGoodLinesAndReportsEachBadOneByLine) {
  Table().Declare();
  const auto path = std::filesystem::temp_directory_path() / "arena-settings-test.cfg";
  std::ofstream(path) << "# tuning\ntest.count = 4\ntest.speed = fast\n\ntest.name = bob\n";
  platform::Settings settings;
  std::vector<std::string> errors;
  settings.LoadFile(path.string(), &errors);
  std::filesystem::remove(path);
  EXPECT_EQ(settings.Int("test.count"), 4);
  EXPECT_EQ(settings.String("test.name"), "bob");
  // The refused line leaves the default in place, and the lines after it are still read.
  EXPECT_FLOAT_EQ(settings.Float("test.speed"), 1.5f);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("3"), std::string::npos) << errors[0];
  EXPECT_TRUE(settings.LoadFile("/nonexistent/arena.cfg")) << "a missing file is not an error";
}

TEST(Strings, TrimAndSplitList) {
  EXPECT_EQ(platform::Trim(" \t a b \r\n"), "a b");
  // Form feed and vertical tab count as blanks too.
  EXPECT_EQ(platform::Trim(" \f\v "), "");
  // An empty text gives no items, not one empty item.
  EXPECT_EQ(platform::SplitList(""), std::vector<std::string>{});
  EXPECT_EQ(platform::SplitList(" a ;b;; c", ';'), (std::vector<std::string>{"a", "b", "c"}));
}
