// Settings: the typed values given on the command line and in files, the
// tables that bind them to fields, and the text helpers their readers share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Strings.h"
#include "platform/settings/SettingsTable.h"

namespace {

struct Tuned {
  int count = 3;
  float speed = 1.5f;
  bool on = true;
  std::string name = "ann";
  std::vector<std::string> stems{"a", "b"};
  std::string screen;
};

using Row = platform::SettingsTable<Tuned>::Row;

const platform::SettingsTable<Tuned>& Table() {
  static const platform::SettingsTable<Tuned> table{"test",
                                                    {
                                                        Row{"test.count", &Tuned::count, 0, 10, "a count"},
                                                        Row{"test.speed", &Tuned::speed, 0, 5, "a speed"},
                                                        Row{"test.on", &Tuned::on, "a switch"},
                                                        Row{"test.name", &Tuned::name, "a name"},
                                                        Row{"test.stems", &Tuned::stems, "a list"},
                                                        Row{"test.screen", &Tuned::screen, {"", "shop"}, "a choice"},
                                                    }};
  return table;
}

}  // namespace

TEST(SettingsTable, DefaultsAndGivenValuesReachTheBoundFields) {
  Table().Declare();
  platform::Settings settings;
  Tuned t{-1, -1, false, "", {}, "x"};
  Table().Apply(settings, t);
  EXPECT_EQ(t.count, 3);
  EXPECT_FLOAT_EQ(t.speed, 1.5f);
  EXPECT_TRUE(t.on);
  EXPECT_EQ(t.name, "ann");
  EXPECT_EQ(t.stems, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(t.screen, "");

  ASSERT_TRUE(settings.SetAssignment("test.count=7"));
  ASSERT_TRUE(settings.SetAssignment(" test.on = false "));
  ASSERT_TRUE(settings.SetAssignment("test.stems=x,,y ,"));
  ASSERT_TRUE(settings.SetAssignment("test.screen=shop"));
  Table().Apply(settings, t);
  EXPECT_EQ(t.count, 7);
  EXPECT_FALSE(t.on);
  EXPECT_EQ(t.stems, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(t.screen, "shop");
  EXPECT_NE(platform::SettingsRegistry::HelpText().find("one of \"\" \"shop\""), std::string::npos);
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
      {"test.on=maybe", "true or false"},
      {"no equals sign", ""},
      {"test.screen=bogus", "one of \"\", shop"},  // not among its choices
  };
  for (const Case& c : cases) {
    platform::Settings settings;
    std::string error;
    EXPECT_FALSE(settings.SetAssignment(c.assignment, &error)) << c.assignment;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.assignment << ": " << error;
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

// Defaults that --help would state wrongly: each row of this table but the
// first is at fault, and the table's check names each one.
struct Faulty {
  int fine = 4;
  int taken = 2;                            // "test.taken" is declared by another table first, with 1
  int outOfRange = 50;                      // range 0..10
  float precise = 0.123456789f;             // --help shows six digits
  std::vector<std::string> items{"a,b"};    // reads back as two items
  std::size_t huge = std::size_t{1} << 40;  // no int holds it
};
struct Earlier {
  int taken = 1;
};

TEST(SettingsTable, TheDefaultsCheckNamesEveryDefaultThatDoesNotReadBackAsTheFieldsValue) {
  const platform::SettingsTable<Earlier> earlier{"test", {{"test.taken", &Earlier::taken, 0, 10, "taken"}}};
  earlier.Declare();
  using R = platform::SettingsTable<Faulty>::Row;
  const platform::SettingsTable<Faulty> faulty{"test",
                                               {
                                                   R{"test.fine", &Faulty::fine, 0, 10, "fine"},
                                                   R{"test.taken", &Faulty::taken, 0, 10, "taken"},
                                                   R{"test.outOfRange", &Faulty::outOfRange, 0, 10, "too big"},
                                                   R{"test.precise", &Faulty::precise, 0, 1, "precise"},
                                                   R{"test.items", &Faulty::items, "items"},
                                                   R{"test.huge", &Faulty::huge, 0, 1e12, "huge"},
                                               }};
  faulty.Declare();
  const std::vector<std::string> problems = faulty.CheckDefaults();
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_EQ(problems.size(), 5u) << all;
  for (const char* name : {"test.taken", "test.outOfRange", "test.precise", "test.items", "test.huge"})
    EXPECT_NE(all.find(name), std::string::npos) << name << "\n" << all;
  EXPECT_EQ(all.find("test.fine"), std::string::npos) << all;
  EXPECT_TRUE(earlier.CheckDefaults().empty());
}

TEST(Strings, TrimAndSplitList) {
  EXPECT_EQ(platform::Trim(" \t a b \r\n"), "a b");
  // Form feed and vertical tab count as blanks too.
  EXPECT_EQ(platform::Trim(" \f\v "), "");
  // An empty text gives no items, not one empty item.
  EXPECT_EQ(platform::SplitList(""), std::vector<std::string>{});
  EXPECT_EQ(platform::SplitList(" a ;b;; c", ';'), (std::vector<std::string>{"a", "b", "c"}));
}
