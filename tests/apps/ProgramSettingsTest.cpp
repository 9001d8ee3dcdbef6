// Every settings table of both programs: a setting's declared default (what
// --help shows and an unset setting reads) is what a default-made object of
// its table carries, and it reads back as itself when given as --help shows it.
#include <gtest/gtest.h>

#include "arena-server/ServerOptions.h"
#include "arena/GameSetup.h"
#include "platform/settings/Settings.h"

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

TEST(ProgramSettings, EveryDeclaredDefaultOfTheGameIsTheDefaultMadeObjectsValue) {
  arena::DeclareSettings();
  EXPECT_NE(platform::SettingsRegistry::Find("match.deadZone"), nullptr);
  EXPECT_NE(platform::SettingsRegistry::Find("online.botPrefixes"), nullptr);
  EXPECT_NE(platform::SettingsRegistry::Find("font.latin"), nullptr);
  const auto problems = platform::SettingsRegistry::CheckDefaults();
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

TEST(ProgramSettings, EveryDeclaredDefaultOfTheServerIsTheDefaultMadeObjectsValue) {
  arena_server::DeclareServerProgramSettings();
  EXPECT_NE(platform::SettingsRegistry::Find("server.port"), nullptr);
  EXPECT_NE(platform::SettingsRegistry::Find("server.violationDecay"), nullptr);
  EXPECT_NE(platform::SettingsRegistry::Find("cluster.heartbeat"), nullptr);
  const auto problems = platform::SettingsRegistry::CheckDefaults();
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

}  // namespace
