/*
 * Pins the argument order of the Cosmetics constructor and the rule that decides whether a set of
 * tints carries colours.
 */
#include "persistence/Cosmetics.h"

#include <gtest/gtest.h>

namespace {
using Morvet::Cosmetics;

TEST(Cosmetics, ConstructorOrderLeavesEarAtZero) {
  // Distinct values make any swap visible. The floats run in groups of three: the third is BodyB,
  // the fourth EyeR, the ninth HatB.
  Cosmetics c(1, 2, 3, 4, 5, 6, 7, 8, 9, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f);
  EXPECT_EQ(c.hat, 1);
  EXPECT_EQ(c.bodys, 2);
  EXPECT_EQ(c.eye, 3);
  EXPECT_EQ(c.pupil, 4);
  EXPECT_EQ(c.mouth, 5);
  EXPECT_EQ(c.ear, 0);
  EXPECT_EQ(c.hair, 6);
  EXPECT_EQ(c.glasses, 7);
  EXPECT_EQ(c.mask, 8);
  EXPECT_EQ(c.cosmetic, 9);
  EXPECT_EQ(c.BodyB, 0.3f);
  EXPECT_EQ(c.EyeR, 0.4f);
  EXPECT_EQ(c.HatB, 0.9f);
  EXPECT_EQ(static_cast<int>(Morvet::CosmeticType::Cosmetics), 9);
  EXPECT_EQ(static_cast<int>(Morvet::CosmeticType::Masks), 8);
}

TEST(Cosmetics, BlackBodyMeansNoColoursWhateverTheOtherTints) {
  EXPECT_FALSE(CarriesColours(Cosmetics(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0.5f, 0.5f, 0.5f)));
  EXPECT_FALSE(CarriesColours(Cosmetics(-1, 0, 0, 0, 0, -1, -1, -1, 0)));
  // A trace of blue in the body tint is enough.
  EXPECT_TRUE(CarriesColours(Cosmetics(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.01f)));
}

}  // namespace
