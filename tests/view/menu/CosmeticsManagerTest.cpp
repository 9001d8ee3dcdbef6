#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ContentSprites.h"
#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/resources/Resources.h"
#include "sim/character/PlayerController.h"
#include "view/dressing/CosmeticsManager.h"

using Morvet::Cosmetics;
using Morvet::CosmeticsManager;
using Morvet::DataCarrier;
using platform::Color;
using platform::Sprite;
using platform::SpriteRenderer;

namespace {

// A preview character whose layers show named test sprites ("hat3" is entry 3
// of the hat list), long enough for every index the rules produce.
class CosmeticsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::World& w = ctx.world();
    // The lists and layers are filled in while this scope is open. The player controller goes on
    // before the manager, which removes itself when enabled without one.
    platform::World::ConstructionScope scope(w);
    character = w.CreateObject("Character");
    character->AddComponent<Morvet::PlayerController>()->forPreview = true;
    m = character->AddComponent<CosmeticsManager>();
    auto list = [](const std::string& stem, int n) {
      std::vector<Sprite> out;
      for (int i = 0; i < n; ++i) out.push_back(Sprite{stem + std::to_string(i)});
      return out;
    };
    // The lengths also set the limits for the out-of-range test: mask choice 4 is just past a list
    // of 4, and cosmetic choice 5 reads entry 6 of a list of 6.
    m->bodySprites = list("body", 6);
    m->eyeSprites = list("eye", 7);
    m->pupilSprites = list("pupil", 6);
    m->mouthSprites = list("mouth", 7);
    m->hairupSprites = list("hairup", 11);
    m->hairbackSprites = list("hairback", 11);
    m->glassesSprites = list("glasses", 6);
    m->masksSprites = list("mask", 4);
    m->cosmeticSprites = list("cosmetic", 6);
    m->hatSprites = list("hat", 11);
    m->extrahatsSprites = list("extrahat", 11);
    auto layer = [&](const char* name) {
      return w.CreateObject(name, &character->transform())->AddComponent<SpriteRenderer>();
    };
    // Pointers to the members are needed because each one is assigned a new renderer here.
    for (auto* l : {&m->outline, &m->body, &m->eye, &m->pupil, &m->pupiltwo, &m->mouth, &m->hairup, &m->hairback,
                    &m->glasses, &m->masks, &m->cosmeticss, &m->hats, &m->extrahats})
      *l = layer("layer");
    for (auto& part : m->extrabody) part = layer("part");
  }

  // Every layer starts with a marker sprite and tint so "left as it was" shows.
  void MarkLayers() {
    // The extrabody parts are not marked, so they cannot be compared with the marker values.
    for (auto* l : {&m->outline, &m->body, &m->eye, &m->pupil, &m->pupiltwo, &m->mouth, &m->hairup, &m->hairback,
                    &m->glasses, &m->masks, &m->cosmeticss, &m->hats, &m->extrahats}) {
      (*l)->sprite = Sprite{"before"};
      (*l)->color = kBefore;
    }
  }
  // An empty string means the layer was cleared, while "before" means Refresh did not write its
  // sprite.
  static std::string Shown(const CosmeticsManager::Layer& l) { return l->sprite.path; }
  // hat, body, eye, pupil, mouth, hair, glasses, mask, cosmetic
  static Cosmetics Record(int hat, int body, int eye, int pupil, int mouth, int hair, int glasses, int mask,
                          int cosmetic) {
    // The nine-argument form gives no colours, so tints come from the carried data.
    return Cosmetics(hat, body, eye, pupil, mouth, hair, glasses, mask, cosmetic);
  }

  static constexpr Color kBefore{0.5f, 0.5f, 0.5f, 0.5f};
  platform::Context ctx;
  platform::GameObject* character = nullptr;
  CosmeticsManager* m = nullptr;
  DataCarrier& carried = DataCarrier::Of(ctx);
};

TEST_F(CosmeticsFixture, EyeChoiceDecidesThePupilsWhateverTheRecordSays) {
  struct Case {
    int eye, pupil;
    std::string pupilShown;
  };
  // Eye 4 forces pupil entry 5, and eyes 0 and -1 force entry 0. Only eye -2 lets the record's
  // pupil through, read one entry further: pupil 2 shows pupil3.
  for (const Case& c :
       std::vector<Case>{{4, 0, "pupil5"}, {4, 3, "pupil5"}, {0, 3, "pupil0"}, {-1, 2, "pupil0"}, {-2, 2, "pupil3"}}) {
    MarkLayers();
    m->Refresh(Record(-1, 0, c.eye, c.pupil, 0, -1, -1, -1, -1));
    EXPECT_EQ(Shown(m->pupil), c.pupilShown) << "eye " << c.eye << " pupil " << c.pupil;
    EXPECT_EQ(Shown(m->pupiltwo), c.pupilShown) << "eye " << c.eye;
  }
}

TEST_F(CosmeticsFixture, ChoicesBelowMinusOneLeaveBodyEyeAndMouthAsTheyWere) {
  MarkLayers();
  m->Refresh(Record(-1, -2, -2, -5, -2, -1, -1, -1, -1));
  for (auto* l : {&m->body, &m->eye, &m->mouth}) {
    EXPECT_EQ(Shown(*l), "before");
    EXPECT_EQ((*l)->color, kBefore);
  }
  EXPECT_EQ(Shown(m->outline), "") << "the outline is cleared on every refresh";

  carried.bodyColorPicked = true;
  m->Refresh(Record(-1, -1, -1, 0, -1, -1, -1, -1, -1));
  EXPECT_EQ(Shown(m->body), "body0");
  EXPECT_EQ(Shown(m->eye), "eye0");
  EXPECT_EQ(Shown(m->mouth), "mouth0");
  EXPECT_EQ(m->body->color, carried.selectedColor);
  for (auto& part : m->extrabody) EXPECT_EQ(part->color, carried.selectedColor);
  EXPECT_EQ(m->eye->color, carried.eyeColor);
}

TEST_F(CosmeticsFixture, HairLayers) {
  struct Case {
    int hair;
    std::string back, front;
  };
  // Hair 5, 8 and 9 clear the back layer and draw only the front. Hair 10 does the reverse but
  // does not clear the front, so that layer keeps whatever the previous refresh left there.
  for (const Case& c : std::vector<Case>{{-1, "", ""},
                                         {0, "hairback0", "hairup0"},
                                         {5, "", "hairup5"},
                                         {8, "", "hairup8"},
                                         {9, "", "hairup9"},
                                         {10, "hairback10", "before"}}) {
    MarkLayers();
    m->Refresh(Record(-1, 0, 0, 0, 0, c.hair, -1, -1, -1));
    EXPECT_EQ(Shown(m->hairback), c.back) << "hair " << c.hair;
    EXPECT_EQ(Shown(m->hairup), c.front) << "hair " << c.hair;
  }
}

TEST_F(CosmeticsFixture, HatLayersAndTint) {
  carried.hatColor = {0.2f, 0.3f, 0.4f, 1};
  struct Case {
    int hat;
    std::string hat_, extra;
    bool tinted;
  };
  // Hats 3 to 5 are drawn by the extra layer alone, 0 and 6 by the hat layer alone, 1 and 10 by
  // both. No hat empties both layers and, with no colours in the record, leaves the tint as it
  // was.
  for (const Case& c : std::vector<Case>{{-1, "", "", false},
                                         {0, "hat0", "", true},
                                         {1, "hat1", "extrahat1", true},
                                         {3, "", "extrahat3", true},
                                         {4, "", "extrahat4", true},
                                         {5, "", "extrahat5", true},
                                         {6, "hat6", "", true},
                                         {10, "hat10", "extrahat10", true}}) {
    MarkLayers();
    m->Refresh(Record(c.hat, 0, 0, 0, 0, -1, -1, -1, -1));
    EXPECT_EQ(Shown(m->hats), c.hat_) << "hat " << c.hat;
    EXPECT_EQ(Shown(m->extrahats), c.extra) << "hat " << c.hat;
    // Hat 4's tint goes to the (empty) hat layer, never to the extra one.
    EXPECT_EQ(m->hats->color, c.tinted ? carried.hatColor : kBefore) << "hat " << c.hat;
    EXPECT_EQ(m->extrahats->color, kBefore) << "hat " << c.hat;
  }
}

TEST_F(CosmeticsFixture, GlassesMaskAndCosmeticLayers) {
  MarkLayers();
  m->Refresh(Record(-1, 0, 0, 0, 0, -1, -1, -1, -1));
  EXPECT_EQ(Shown(m->glasses), "");
  EXPECT_EQ(Shown(m->masks), "");
  EXPECT_EQ(Shown(m->cosmeticss), "cosmetic0") << "no cosmetic shows entry 0, not an empty layer";
  // Glasses and masks use the choice as the index, but the cosmetic is read one further, so 4
  // shows cosmetic5 and -1 shows entry 0.
  m->Refresh(Record(-1, 0, 0, 0, 0, -1, 2, 3, 4));
  EXPECT_EQ(Shown(m->glasses), "glasses2");
  EXPECT_EQ(Shown(m->masks), "mask3");
  EXPECT_EQ(Shown(m->cosmeticss), "cosmetic5");
}

TEST_F(CosmeticsFixture, RecordColoursOnlyCountWithABodyColour) {
  carried.bodyColorPicked = true;
  carried.selectedColor = {0.1f, 0.2f, 0.3f, 1};
  carried.eyeColor = {0.4f, 0.5f, 0.6f, 1};
  carried.hatColor = {0.7f, 0.8f, 0.9f, 1};
  Cosmetics noBody(0, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 1, 0, 0, 0, 1, 0);
  m->Refresh(noBody);
  EXPECT_EQ(m->body->color, carried.selectedColor);
  EXPECT_EQ(m->eye->color, carried.eyeColor) << "the record's red eye is ignored";
  EXPECT_EQ(m->hats->color, carried.hatColor);

  Cosmetics coloured(-1, -2, -2, 0, 0, -1, -1, -1, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1);
  m->Refresh(coloured);  // no hat and untouched body and eye: the tints apply all the same
  EXPECT_EQ(m->body->color, (Color{1, 0, 0, 1}));
  for (auto& part : m->extrabody) EXPECT_EQ(part->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(m->eye->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(m->hats->color, (Color{0, 0, 1, 1}));
}

TEST_F(CosmeticsFixture, OutOfRangeChoicesLeaveTheLayerAndDoNotCrash) {
  MarkLayers();
  // Hair 11, glasses 6 and mask 4 equal their list lengths, the first index past the end. Eye 4 is
  // valid and must still be drawn, so one bad choice does not end the refresh.
  m->Refresh(Record(99, 40, 4, 0, 1000, 11, 6, 4, 5));  // e.g. a malformed record of another participant
  for (auto* l : {&m->hats, &m->body, &m->mouth, &m->hairup, &m->glasses, &m->masks, &m->cosmeticss})
    EXPECT_EQ(Shown(*l), "before");
  EXPECT_EQ(Shown(m->eye), "eye5");
}

TEST_F(CosmeticsFixture, RefreshSavesTheCarriedSelections) {
  // The carried hat and the record's hat differ on purpose: 7 is saved and 2 is only shown, so
  // drawing somebody else's record does not overwrite the player's own choice.
  carried.chosenHat = 7;
  m->Refresh(Record(2, 0, 0, 0, 0, -1, -1, -1, -1));
  EXPECT_EQ(ctx.Get<platform::PrefStore>().GetInt(Morvet::PreferenceKeys::ChosenHat, -100), 7);
  EXPECT_EQ(m->chosenHat, 2);
}

TEST_F(CosmeticsFixture, ColorChangedTintsFromTheCarriedColoursOnly) {
  MarkLayers();
  carried.pupilColor = {0.3f, 0.2f, 0.1f, 0.5f};
  carried.bodyColorPicked = true;
  m->ColorChanged();
  EXPECT_EQ(m->pupil->color, carried.pupilColor);
  EXPECT_EQ(m->pupiltwo->color, carried.pupilColor);
  EXPECT_EQ(m->hats->color, carried.hatColor);
  EXPECT_EQ(m->body->color, carried.selectedColor);
  EXPECT_EQ(Shown(m->body), "before");
  EXPECT_EQ(m->mouth->color, kBefore);
  // Without a picked body colour the stored one is not worn: the character's own is.
  carried.bodyColorPicked = false;
  m->ColorChanged();
  EXPECT_EQ(m->body->color, m->ownBodyColour());
  for (auto& part : m->extrabody) EXPECT_EQ(part->color, m->ownBodyColour());
}

TEST_F(CosmeticsFixture, RandomCustomiseStaysInItsRangesAndApplies) {
  // A value other than -1 shows that randomising leaves the cosmetic alone, while pupil, hair and
  // mask are reset to -1.
  carried.chosenCosmetics = 2;
  // The choices are random, so many rounds are needed to make a value outside the ranges likely to
  // appear. The upper ends fit the lists: body 4 reads entry 5 of 6 and eye 5 reads entry 6 of 7.
  for (int i = 0; i < 200; ++i) {
    m->RandomCustomise();
    EXPECT_GE(carried.chosenHat, -1);
    EXPECT_LE(carried.chosenHat, 5);
    EXPECT_GE(carried.chosenBody, -1);
    EXPECT_LE(carried.chosenBody, 4);
    EXPECT_GE(carried.chosenEye, -1);
    EXPECT_LE(carried.chosenEye, 5);
    EXPECT_GE(carried.chosenMouths, -1);
    EXPECT_LE(carried.chosenMouths, 5);
    EXPECT_GE(carried.chosenGlasses, -1);
    EXPECT_LE(carried.chosenGlasses, 5);
    EXPECT_EQ(carried.chosenPupil, -1);
    EXPECT_EQ(carried.chosenHairs, -1);
    EXPECT_EQ(carried.chosenMasks, -1);
    EXPECT_EQ(carried.chosenCosmetics, 2);
    EXPECT_EQ(carried.pupilColor, Color::Black());
    EXPECT_EQ(carried.selectedColor.a, 1);
    EXPECT_EQ(m->chosenHat, carried.chosenHat);
    EXPECT_EQ(m->body->color, carried.selectedColor) << "a random record carries no colours";
  }
}

TEST(CosmeticsManager, WithoutAPlayerControllerItRemovesItself) {
  platform::Context ctx;
  platform::GameObject* o = ctx.world().CreateObject("Preview");
  // No construction scope is open here, so the component is enabled, and removes itself, within
  // this call. The returned pointer must not be used except to make the reference.
  CosmeticsManager* m = o->AddComponent<CosmeticsManager>();
  platform::Ref<CosmeticsManager> ref(m);
  EXPECT_FALSE(ref) << "removed at once, when enabled";
  ctx.Tick(0.02f);
  EXPECT_EQ(o->GetComponent<CosmeticsManager>(), nullptr);
}

TEST(CosmeticsManager, ContentLayersCoverEveryIndexTheRulesProduce) {
  platform::Context ctx;
  const auto& sprites = Morvet::ContentSprites::Of(ctx);
  ASSERT_FALSE(sprites.empty());
  platform::GameObject* o = nullptr;
  CosmeticsManager* m = nullptr;
  {
    // The block ends the scope before the layers are used, so o and m are declared outside it.
    platform::World::ConstructionScope scope(ctx.world());
    o = ctx.world().CreateObject("Character");
    o->AddComponent<Morvet::PlayerController>()->forPreview = true;
    m = Morvet::AddCosmeticLayers(*o, "pip", sprites);
  }
  // The minimum lengths follow from the index rules: body choices up to 4 need 6 entries, eye
  // choices up to 5 need 7, eye 4 needs pupil entry 5, and hat 10 needs extra entry 10. One
  // cosmetic is enough, because entry 0 is shown even when none is chosen.
  EXPECT_GE(m->bodySprites.size(), 6u);
  EXPECT_GE(m->eyeSprites.size(), 7u);
  EXPECT_GE(m->pupilSprites.size(), 6u);
  EXPECT_GE(m->extrahatsSprites.size(), 11u);
  EXPECT_GE(m->cosmeticSprites.size(), 1u);
  // Hats 3 to 5 are drawn by the extra layer alone, on top of the hat layer.
  m->Refresh(Cosmetics(4, 0, 4, 0, 0, 2, 1, 1, 0));
  EXPECT_TRUE(m->hats->sprite.empty());
  EXPECT_FALSE(m->extrahats->sprite.empty());
  EXPECT_GT(m->extrahats->sortingOrder, m->hats->sortingOrder);
  EXPECT_GT(m->hairup->sortingOrder, m->body->sortingOrder);
  // The cosmetic lies behind the body, unlike the hair, which is drawn in front of it.
  EXPECT_LT(m->cosmeticss->sortingOrder, m->body->sortingOrder);
  EXPECT_EQ(o->GetComponent<Morvet::CosmeticsManager>(), m);
  // Stops the test here if a part is missing, before the lines below follow the pointer.
  for (auto& part : m->extrabody) ASSERT_TRUE(part);
  // Hands are small sprites placed on their resting points of the canvas (feet at 64, 140).
  EXPECT_FALSE(m->extrabody[1]->sprite.empty());
  // The hand rests at canvas point (48, 110). Measured from the feet at 100 pixels per unit that
  // is -0.16 across and 0.30 up; y is subtracted the other way round because the canvas counts
  // downwards.
  EXPECT_NEAR(m->extrabody[1]->transform().localPosition.x, (48 - 64) / 100.0f, 1e-4f);
  EXPECT_NEAR(m->extrabody[1]->transform().localPosition.y, (140 - 110) / 100.0f, 1e-4f);
}

}  // namespace
