// The match report holds what other players wrote (names, rankings, chat):
// text that is not UTF-8 is written with replacement marks, never thrown on.
#include "arena/MatchReport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(MatchReport, TextThatIsNotUtf8IsReplacedAndTheLineIsWritten) {
  const auto file = std::filesystem::temp_directory_path() / ("arena-report-" + std::to_string(getpid()) + ".jsonl");
  std::filesystem::remove(file);
  nlohmann::ordered_json report;
  report["players"] = {{{"name", "\xFF"}, {"bot", false}}};
  report["rankings"] = {"\xFF", "ann"};
  report["chat"] = {{{"from", "bob\xC3"}, {"text", "hi \xE2\x82 there"}}};
  std::string text;
  ASSERT_NO_THROW(text = arena::WriteMatchReport(report, file.string()));
  std::ifstream in(file);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, text);
  const auto back = nlohmann::json::parse(line);
  EXPECT_EQ(back["rankings"][0], "\xEF\xBF\xBD");
  EXPECT_EQ(back["rankings"][1], "ann");
  EXPECT_EQ(back["chat"][0]["text"], "hi \xEF\xBF\xBD there");
  std::filesystem::remove(file);
  // A report file that cannot be written is only logged.
  EXPECT_NO_THROW(arena::WriteMatchReport(report, (file / "no" / "such" / "dir").string()));
}

}  // namespace
