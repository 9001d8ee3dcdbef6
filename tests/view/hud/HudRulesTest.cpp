// The HUD's texts and numbers: the timer, the kill-sound pitch, the multikill
// entry and popup, and the kill-feed sentences.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "sim/room/KillData.h"
#include "sim/room/PlayerInstance.h"
#include "view/hud/FloatingBar.h"
#include "view/hud/UIManager.h"

namespace {
using Morvet::UIManager;

// The remaining seconds supply the text, 95 giving 1:35, but the elapsed time decides when the
// clock is finished. At 121 of 120 seconds the text is 0:00 even though the remaining value passed
// in is 119.
TEST(HudRulesTest, TimerShowsMinutesAndTwoDigitSecondsUntilTheLengthIsReached) {
  struct Case {
    int remaining;
    double elapsed;
    const char* shown;
  } cases[] = {
      {95, 25, "1:35"},   {59, 61, "0:59"}, {600, 0, "10:00"},
      {5, 115, "0:05"},   {0, 120, "0:00"},  // the clock has reached the length
      {119, 121, "0:00"},                    // past the length the remainder wraps, the timer does not
  };
  for (const Case& c : cases)
    EXPECT_EQ(UIManager::TimerText(c.remaining, c.elapsed, 120), c.shown) << c.remaining << " at " << c.elapsed;
}

// A chain of one must give exactly 1. The formula alone would give 1 + 1 x 0.15 / 10 = 1.015, far
// outside the tolerance, so the rise starts at two. The chain is capped before it is squared: 7
// with a table of 3 counts as 3.
TEST(HudRulesTest, KillPitchRisesWithTheSquareOfTheChainUpToTheTableLength) {
  struct Case {
    int multikill, tableLength;
    float pitch;
  } cases[] = {
      {0, 5, 1.0f},   {1, 5, 1.0f},  // no chain
      {2, 5, 1.06f},                 // 1 + 4 x 0.15 / 10
      {3, 5, 1.135f},                // 1 + 9 x 0.15 / 10
      {7, 3, 1.135f},                // capped at the table's length
  };
  for (const Case& c : cases)
    EXPECT_NEAR(UIManager::KillPitch(c.multikill, c.tableLength, 0.15f), c.pitch, 1e-5f) << c.multikill;
}

// The entry is the chain length minus one, held inside the table: 0 gives the first entry, 2 the
// second, 5 the last of three. The result points into the caller's table, which is why addresses
// are compared.
TEST(HudRulesTest, MultikillEntryIsClampedToTheTableAndThePopupShowsBonusPlusOne) {
  const std::vector<Morvet::KillData> table{
      {false, "multikill_single", 0}, {true, "multikill_double", 1}, {true, "multikill_triple", 2}};
  EXPECT_EQ(UIManager::MultikillEntry(table, 0), &table[0]);
  EXPECT_EQ(UIManager::MultikillEntry(table, 2), &table[1]);
  EXPECT_EQ(UIManager::MultikillEntry(table, 5), &table[2]) << "a fifth kill uses the last of three entries";
  EXPECT_EQ(UIManager::MultikillEntry({}, 2), nullptr) << "an empty table gives no popup";
  EXPECT_EQ(UIManager::MultikillText("Double Kill", 1), "Double Kill (+2)");
}

TEST(HudRulesTest, KillFeedSentencesDependOnWhoDiedAndWhoKilled) {
  const std::map<std::string, std::string> english{{"game_chat_yv", "You"},
                                                   {"game_chat_suicide", "self-destructed"},
                                                   {"game_chat_some_kill", "were taken out by"},
                                                   {"game_chat_y", "You"},
                                                   {"game_chat_kill", "took out"}};
  // Uses at(), which throws for a key that is not in the map, so a sentence built from an
  // unexpected key fails the test instead of showing a blank.
  auto L = [&](const std::string& key) { return english.at(key); };
  Morvet::PlayerInstance me(1, "Me", true, false, 0, {}, 1);
  Morvet::PlayerInstance ann(2, "Ann", false, false, 0, {}, 2);
  Morvet::PlayerInstance bot(9, "Bot1", false, true, 0, {}, 0);
  using Type = UIManager::MessageType;
  // The first column is the one who died. The local player's death counts as Death even when they
  // killed themselves; Kill needs the local player as killer of someone else; everything between
  // others is Normal.
  struct Case {
    const Morvet::PlayerInstance* dying;
    const Morvet::PlayerInstance* killer;
    const char* text;
    Type type;
  } cases[] = {
      {&me, &me, "You self-destructed!", Type::Death}, {&me, &bot, "You were taken out by Bot1", Type::Death},
      {&ann, &me, "You took out Ann!", Type::Kill},    {&bot, &bot, "Bot1 self-destructed", Type::Normal},
      {&bot, &ann, "Ann took out Bot1", Type::Normal},
  };
  for (const Case& c : cases) {
    const UIManager::FeedLine line = UIManager::KillFeedLine(*c.dying, *c.killer, L);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.type, c.type) << c.text;
  }
}

}  // namespace

TEST(FloatingBars, BarsOfCharactersStandingCloseStandSideBySideInTheirCharactersOrder) {
  using platform::Vec2;
  const Vec2 size{110, 40};
  struct Case {
    const char* name;
    std::vector<Vec2> wanted;
    std::vector<Vec2> placed;
  };
  for (const Case& c : {
           Case{"apart", {{100, 300}, {300, 300}}, {{100, 300}, {300, 300}}},
           Case{"on one spot", {{100, 300}, {100, 300}, {100, 300}}, {{-10, 300}, {100, 300}, {210, 300}}},
           Case{"close, the right one first", {{150, 310}, {100, 300}}, {{180, 310}, {70, 300}}},
           Case{"a third clear of both", {{100, 300}, {100, 300}, {400, 300}}, {{45, 300}, {155, 300}, {400, 300}}},
           Case{"a run that reaches the next joins it",
                {{100, 300}, {100, 300}, {250, 300}},
                {{40, 300}, {150, 300}, {260, 300}}},
           Case{"heights a bar apart keep their own rows", {{100, 300}, {100, 340}}, {{100, 300}, {100, 340}}},
           Case{"a row links through its middle bar",
                {{100, 300}, {130, 330}, {160, 360}},
                {{20, 300}, {130, 330}, {240, 360}}},
       }) {
    const std::vector<Vec2> placed = Morvet::KeepBarsApart(c.wanted, size);
    ASSERT_EQ(placed.size(), c.placed.size()) << c.name;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_FLOAT_EQ(placed[i].x, c.placed[i].x) << c.name << " bar " << i;
      EXPECT_FLOAT_EQ(placed[i].y, c.placed[i].y) << c.name << " bar " << i;
    }
    // And no two overlap.
    for (std::size_t i = 0; i < placed.size(); ++i)
      for (std::size_t j = i + 1; j < placed.size(); ++j)
        EXPECT_FALSE(std::abs(placed[i].x - placed[j].x) < size.x - 0.01f &&
                     std::abs(placed[i].y - placed[j].y) < size.y - 0.01f)
            << c.name << ": bars " << i << " and " << j;
  }
}
