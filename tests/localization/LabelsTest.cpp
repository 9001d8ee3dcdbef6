#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "localization/Languages.h"
#include "localization/Locale.h"
#include "localization/Localize.h"
#include "localization/LocalizeImage.h"
#include "localization/LocalizeTM.h"
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/prefs/TempDir.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutDirection.h"
#include "platform/ui/Text.h"

namespace {
using namespace Morvet::Localization;
using Morvet::DataCarrier;
using Morvet::FontFace;

class LabelsTest : public ::testing::Test {
 protected:
  platform::Context ctx{platform::ContextOptions{"test", 1, std::make_shared<platform::VirtualClock>()}};
  platform::ContextScope scope{ctx};
  std::map<std::string, std::string> files{
      {"localization/English", "title=Play\nmulti=Line one\\nLine two"},
      {"localization/Japanese", "title=プレイ"},
      {"localization/Spanish", "title=Jugar"},
      {"localization/Arabic", "title=العب"},
  };

  void SetUp() override {
    // The loader reads the map on each call and reports an unlisted path as nullopt, which the
    // locale takes as a missing table.
    Locale::Of(ctx).SetTextLoader([this](const std::string& path) -> std::optional<std::string> {
      auto it = files.find(path);
      return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    Locale::Of(ctx).systemLanguage = kEnglish;
    auto& carrier = DataCarrier::Of(ctx);
    // Five fonts cover the indexes 0 to 4 that languages can select. The face number alternates in
    // the plain list, so index 1 has face 1 and index 0 has face 0, while the rich list uses face
    // 0 throughout.
    for (int i = 0; i < 5; ++i) {
      // The collection fonts of the CJK groups name their face.
      carrier.fontbase.push_back(FontFace{"plain" + std::to_string(i), "plain" + std::to_string(i) + ".ttc", i % 2});
      carrier.tmpFontbase.push_back(FontFace{"rich" + std::to_string(i), "rich" + std::to_string(i) + ".ttf", 0});
    }
  }

  // Builds an object with a text component and a label of the given type. An inactive object is
  // switched off before its components are added. Rich text starts off and the text starts as a
  // placeholder, so a test can see exactly what the label changed. The key is assigned after the
  // label is added, so callers set up everything first and then tick a frame.
  template <class Label>
  platform::Text* MakeLabel(const std::string& key, const std::string& sceneText = "scene text", bool active = true) {
    auto* object = ctx.world().CreateObject("label-" + key);
    if (!active) object->SetActive(false);
    auto* target = object->AddComponent<platform::Text>();
    target->richText = false;
    target->text = sceneText;
    object->AddComponent<Label>()->localizationKey = key;
    return target;
  }
  // One frame is 0.05 s, so two frames make up the 0.1 s delay used by the picture labels.
  void Frame() { ctx.Tick(0.05f); }
};

TEST_F(LabelsTest, FirstLabelLoadsThePlayersLanguageAndShowsLineBreaks) {
  auto* text = MakeLabel<Localize>("multi");
  EXPECT_FALSE(Locale::Of(ctx).currentLanguageHasBeenSet);
  Frame();
  EXPECT_TRUE(Locale::Of(ctx).currentLanguageHasBeenSet);
  EXPECT_EQ(Locale::Of(ctx).CurrentLanguage(), "English");
  EXPECT_EQ(text->text, "Line one\nLine two");
  EXPECT_EQ(LocalizeBase::GetLocalizedString("multi"), "Line one\\nLine two") << "code gets the raw value";
  EXPECT_EQ(text->font, "plain0.ttc");
}

TEST_F(LabelsTest, ALabelSwitchedOnShowsItsTextAtOnce) {
  MakeLabel<Localize>("title");
  Frame();  // the language is loaded
  for (bool rich : {false, true}) {
    SCOPED_TRACE(rich ? "rich" : "plain");
    platform::Text* text =
        rich ? MakeLabel<LocalizeTM>("title", "title", false) : MakeLabel<Localize>("title", "title", false);
    text->gameObject().SetActive(true);
    EXPECT_EQ(text->text, "Play") << "shown in the middle of a frame, before the label starts";
  }
}

TEST_F(LabelsTest, LanguageChangeRefreshesEveryLabelWithItsLanguageFont) {
  auto* plain = MakeLabel<Localize>("title");
  auto* rich = MakeLabel<LocalizeTM>("title");
  auto* hidden = MakeLabel<Localize>("title", "scene text", /*active=*/false);
  auto* unknown = MakeLabel<Localize>("no_such_key", "kept");
  auto* empty = MakeLabel<Localize>("", "kept too");
  Frame();

  DataCarrier::Of(ctx).language = kJapanese;  // the menu sets the carried language first
  LocalizeBase::SetCurrentLanguage(ctx, kJapanese);
  EXPECT_EQ(plain->text, "プレイ");
  EXPECT_EQ(plain->font, "plain1.ttc#1") << "a face after the first is named after the path";
  EXPECT_EQ(rich->text, "プレイ");
  EXPECT_EQ(rich->font, "rich1.ttf");
  EXPECT_TRUE(rich->richText) << "rich labels interpret their tags";
  EXPECT_FALSE(plain->richText);
  EXPECT_EQ(hidden->text, "プレイ") << "inactive labels are refreshed too";
  EXPECT_EQ(hidden->font, "plain1.ttc#1");
  EXPECT_EQ(unknown->text, "kept");
  EXPECT_EQ(empty->text, "kept too");

  DataCarrier::Of(ctx).language = kSpanish;
  LocalizeBase::SetCurrentLanguage(ctx, kSpanish);
  EXPECT_EQ(plain->text, "Jugar");
  EXPECT_EQ(plain->font, "plain0.ttc");
  EXPECT_EQ(Locale::Of(ctx).PlayerLanguage(), kSpanish);

  // Arabic labels read and align from the right, and the canvases lay out
  // from the right; back in Spanish, from the left.
  DataCarrier::Of(ctx).language = kArabic;
  LocalizeBase::SetCurrentLanguage(ctx, kArabic);
  EXPECT_EQ(plain->text, "العب");
  for (const platform::Text* t : {plain, rich, hidden}) EXPECT_TRUE(t->rightToLeft);
  EXPECT_FALSE(unknown->rightToLeft) << "a label the table lacks is left as it was";
  EXPECT_TRUE(ctx.Get<platform::UiLayoutDirection>().rightToLeft);
  DataCarrier::Of(ctx).language = kSpanish;
  LocalizeBase::SetCurrentLanguage(ctx, kSpanish);
  for (const platform::Text* t : {plain, rich, hidden}) EXPECT_FALSE(t->rightToLeft);
  EXPECT_FALSE(ctx.Get<platform::UiLayoutDirection>().rightToLeft);
}

TEST_F(LabelsTest, MissingFontListsLeaveTheFontButStillSetTheText) {
  // Only the plain list is emptied, so the font lookup for this label has no entry to use. The
  // carried language is Korean, but the text still follows the system language set up as English.
  DataCarrier::Of(ctx).fontbase.clear();
  DataCarrier::Of(ctx).language = kKorean;
  auto* text = MakeLabel<Localize>("title");
  text->font = "scene.ttf";
  Frame();
  EXPECT_EQ(text->text, "Play");
  EXPECT_EQ(text->font, "scene.ttf");
}

TEST_F(LabelsTest, LabelWithoutTextComponentIsHarmless) {
  // Covers both the first frame and a later refresh of a label that has no text component to write
  // to. Reaching the end without a crash is the whole check.
  ctx.world().CreateObject("bare")->AddComponent<Localize>()->localizationKey = "title";
  Frame();
  LocalizeBase::SetCurrentLanguage(ctx, kSpanish);
  SUCCEED();
}

class LocalizeImageTest : public LabelsTest {
 protected:
  testing_support::TempDir content;
  // The base setup runs first, so text tables still come from the map and only pictures are read
  // from disk. The files hold no real image data, which is enough because the tests look only at
  // the sprite's path.
  void SetUp() override {
    LabelsTest::SetUp();
    for (const char* lang : {"English", "Spanish"}) {
      std::filesystem::create_directories(content / (std::string("localization/UI/") + lang));
      std::ofstream(content / (std::string("localization/UI/") + lang + "/banner.png")) << "png";
    }
    ctx.Get<platform::Resources>().SetRoot(content.path());
  }
  platform::Image* MakeImage(const std::string& key) {
    auto* object = ctx.world().CreateObject("image");
    auto* image = object->AddComponent<platform::Image>();
    object->AddComponent<LocalizeImage>()->localizationKey = key;
    return image;
  }
};

TEST_F(LocalizeImageTest, WaitsForTheLanguageThenShowsItsPicture) {
  auto* image = MakeImage("banner");
  // Six frames are 0.3 s, long enough for several retries, so the empty path shows that a picture
  // label does not choose a language by itself.
  for (int i = 0; i < 6; ++i) Frame();  // retries every 0.1 s while no language is set
  EXPECT_TRUE(image->sprite.path.empty());
  MakeLabel<Localize>("title");  // the first text label sets the language
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_NE(image->sprite.path.find("localization/UI/English/banner.png"), std::string::npos) << image->sprite.path;

  LocalizeBase::SetCurrentLanguage(ctx, kSpanish);
  LocalizeImage::SetCurrentLanguage(ctx);
  // A single frame brings the time to 0.05 s, so the old picture must still be there. The three
  // frames that follow bring it to 0.2 s, past the delay.
  Frame();
  EXPECT_NE(image->sprite.path.find("English"), std::string::npos) << "not before 0.1 s";
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_NE(image->sprite.path.find("localization/UI/Spanish/banner.png"), std::string::npos) << image->sprite.path;

  // The text table falls back to English for French, yet the picture stays Spanish: a missing
  // picture leaves the sprite alone and does not bring in the English one.
  LocalizeBase::SetCurrentLanguage(ctx, kFrench);  // no French pictures: the picture stays
  LocalizeImage::SetCurrentLanguage(ctx);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_NE(image->sprite.path.find("Spanish"), std::string::npos);
}

}  // namespace
