#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "localization/Languages.h"
#include "localization/Locale.h"
#include "localization/Localize.h"
#include "localization/LocalizeImage.h"
#include "localization/LocalizeTM.h"
#include "localization/TextTargets.h"
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/prefs/TempDir.h"
#include "platform/resources/Resources.h"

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
  };

  void SetUp() override {
    Locale::Of(ctx).SetTextLoader([this](const std::string& path) -> std::optional<std::string> {
      auto it = files.find(path);
      return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    Locale::Of(ctx).systemLanguage = kEnglish;
    auto& carrier = DataCarrier::Of(ctx);
    for (int i = 0; i < 5; ++i) {
      carrier.fontbase.push_back(FontFace{"plain" + std::to_string(i), "plain" + std::to_string(i) + ".ttf", 0});
      carrier.tmpFontbase.push_back(FontFace{"rich" + std::to_string(i), "rich" + std::to_string(i) + ".ttf", 0});
    }
  }

  template <class Label, class Target>
  Target* MakeLabel(const std::string& key, const std::string& sceneText = "scene text", bool active = true) {
    auto* object = ctx.world().CreateObject("label-" + key);
    if (!active) object->SetActive(false);
    auto* target = object->AddComponent<Target>();
    target->text = sceneText;
    object->AddComponent<Label>()->localizationKey = key;
    return target;
  }
  void Frame() { ctx.Tick(0.05f); }
};

TEST_F(LabelsTest, FirstLabelLoadsThePlayersLanguageAndShowsLineBreaks) {
  auto* text = MakeLabel<Localize, LabelText>("multi");
  EXPECT_FALSE(Locale::Of(ctx).currentLanguageHasBeenSet);
  Frame();
  EXPECT_TRUE(Locale::Of(ctx).currentLanguageHasBeenSet);
  EXPECT_EQ(Locale::Of(ctx).CurrentLanguage(), "English");
  EXPECT_EQ(text->text, "Line one\nLine two");
  EXPECT_EQ(LocalizeBase::GetLocalizedString("multi"), "Line one\\nLine two") << "code gets the raw value";
  EXPECT_EQ(text->font.name, "plain0");
}

TEST_F(LabelsTest, LanguageChangeRefreshesEveryLabelWithItsLanguageFont) {
  auto* plain = MakeLabel<Localize, LabelText>("title");
  auto* rich = MakeLabel<LocalizeTM, RichLabelText>("title");
  auto* hidden = MakeLabel<Localize, LabelText>("title", "scene text", /*active=*/false);
  auto* unknown = MakeLabel<Localize, LabelText>("no_such_key", "kept");
  auto* empty = MakeLabel<Localize, LabelText>("", "kept too");
  Frame();

  DataCarrier::Of(ctx).language = kJapanese;  // the menu sets the carried language first
  LocalizeBase::SetCurrentLanguage(ctx, kJapanese);
  EXPECT_EQ(plain->text, "プレイ");
  EXPECT_EQ(plain->font.name, "plain1");
  EXPECT_EQ(rich->text, "プレイ");
  EXPECT_EQ(rich->font.name, "rich1");
  EXPECT_EQ(hidden->text, "プレイ") << "inactive labels are refreshed too";
  EXPECT_EQ(hidden->font.name, "plain1");
  EXPECT_EQ(unknown->text, "kept");
  EXPECT_EQ(empty->text, "kept too");

  DataCarrier::Of(ctx).language = kSpanish;
  LocalizeBase::SetCurrentLanguage(ctx, kSpanish);
  EXPECT_EQ(plain->text, "Jugar");
  EXPECT_EQ(plain->font.name, "plain0");
  EXPECT_EQ(Locale::Of(ctx).PlayerLanguage(), kSpanish);
}

TEST_F(LabelsTest, MissingFontListsLeaveTheFontButStillSetTheText) {
  DataCarrier::Of(ctx).fontbase.clear();
  DataCarrier::Of(ctx).language = kKorean;
  auto* text = MakeLabel<Localize, LabelText>("title");
  text->font = FontFace{"scene", "scene.ttf", 0};
  Frame();
  EXPECT_EQ(text->text, "Play");
  EXPECT_EQ(text->font.name, "scene");
}

TEST_F(LabelsTest, LabelWithoutTextComponentIsHarmless) {
  ctx.world().CreateObject("bare")->AddComponent<Localize>()->localizationKey = "title";
  Frame();
  LocalizeBase::SetCurrentLanguage(ctx, kSpanish);
  SUCCEED();
}

class LocalizeImageTest : public LabelsTest {
 protected:
  testing_support::TempDir content;
  void SetUp() override {
    LabelsTest::SetUp();
    for (const char* lang : {"English", "Spanish"}) {
      std::filesystem::create_directories(content / (std::string("localization/UI/") + lang));
      std::ofstream(content / (std::string("localization/UI/") + lang + "/banner.png")) << "png";
    }
    ctx.Get<platform::Resources>().SetRoot(content.path());
  }
  LabelImage* MakeImage(const std::string& key) {
    auto* object = ctx.world().CreateObject("image");
    auto* image = object->AddComponent<LabelImage>();
    object->AddComponent<LocalizeImage>()->localizationKey = key;
    return image;
  }
};

TEST_F(LocalizeImageTest, WaitsForTheLanguageThenShowsItsPicture) {
  auto* image = MakeImage("banner");
  for (int i = 0; i < 6; ++i) Frame();  // retries every 0.1 s while no language is set
  EXPECT_TRUE(image->sprite.empty());
  MakeLabel<Localize, LabelText>("title");  // the first text label sets the language
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_NE(image->sprite.find("localization/UI/English/banner.png"), std::string::npos) << image->sprite;

  LocalizeBase::SetCurrentLanguage(ctx, kSpanish);
  LocalizeImage::SetCurrentLanguage(ctx);
  Frame();
  EXPECT_NE(image->sprite.find("English"), std::string::npos) << "not before 0.1 s";
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_NE(image->sprite.find("localization/UI/Spanish/banner.png"), std::string::npos) << image->sprite;

  LocalizeBase::SetCurrentLanguage(ctx, kFrench);  // no French pictures: the picture stays
  LocalizeImage::SetCurrentLanguage(ctx);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_NE(image->sprite.find("Spanish"), std::string::npos);
}

}  // namespace
