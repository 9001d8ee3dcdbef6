// A bot's look follows its room, place and name, so every client draws it
// alike without it being published.
#include <gtest/gtest.h>

#include "sim/room/ParticipantLooks.h"

TEST(LooksTest, ABotsLookFollowsItsRoomPlaceAndName) {
  const Morvet::Cosmetics one = Morvet::BotLook("room-1", 0, "Nova", 3);
  EXPECT_EQ(one.hat, 3);
  EXPECT_TRUE(Morvet::CarriesColours(one));
  const Morvet::Cosmetics again = Morvet::BotLook("room-1", 0, "Nova", 3);
  EXPECT_EQ(one.bodys, again.bodys);
  EXPECT_EQ(one.BodyR, again.BodyR);
  EXPECT_EQ(one.EyeG, again.EyeG);
  // Another bot of the room draws another colour.
  EXPECT_NE(Morvet::BotLook("room-1", 1, "Ace", 3).BodyR, one.BodyR);
}
