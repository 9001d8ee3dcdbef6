/*
 * Checks how sound and sprite names lead to files, partly with the shipped content and partly with
 * small manifests written into a temporary folder. Together the cases fix what happens to a name
 * the manifest lacks: it follows a naming rule, sounds/sfx/NAME.wav or sprites/NAME.svg. They also
 * fix that malformed manifest data is ignored instead of failing the load, and which sprite helper
 * keeps a nine-slice border.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "content/ContentSounds.h"
#include "content/ContentSprites.h"
#include "content/HudSprites.h"
#include "platform/resources/Resources.h"

using Morvet::ContentSounds;
using Morvet::ContentSprites;

namespace {

// A content folder of its own holding only the files a case writes.
struct ContentFolder {
  // Process id and test name together keep parallel runs and different cases out of each other's
  // folders.
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("arena-content-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ContentFolder() { std::filesystem::create_directories(root / "sounds"); }
  ~ContentFolder() { std::filesystem::remove_all(root); }
  // The stream does not create directories and a failed write goes unreported, so the target's
  // folder must exist beforehand.
  void Write(const std::string& path, const std::string& text) const { std::ofstream(root / path) << text; }
  platform::Resources resources() const { return platform::Resources(root); }
};

// A null clip becomes a readable placeholder, so a failed lookup shows as a mismatch instead of a
// crash.
std::string PathOf(const platform::AudioClipPtr& clip) { return clip ? clip->path : std::string("<none>"); }

}  // namespace

TEST(ContentSounds, NamesGroupsAndRolesOfTheShippedManifestLeadToItsFiles) {
  const ContentSounds sounds = ContentSounds::Load(platform::Resources());
  ASSERT_TRUE(sounds.loaded());
  EXPECT_EQ(PathOf(sounds.Clip("grenade_bounce")), "sounds/sfx/grenade_bounce.wav");
  EXPECT_GT(sounds.Clip("grenade_bounce")->length, 0) << "the manifest's length comes with the clip";
  EXPECT_EQ(sounds.Group("hurt").size(), 3u);
  EXPECT_EQ(PathOf(sounds.Role("grenade_throw")), "sounds/sfx/grenade_throw.wav");
  // A role need not share its file's name: hud_kill leads to kill.wav.
  EXPECT_EQ(PathOf(sounds.Role("hud_kill")), "sounds/sfx/kill.wav");
  EXPECT_EQ(sounds.RoleNames("music_backgrounds").size(), 2u);
  // Every sound the game data and the HUD ask for by role is in the manifest.
  for (const char* role : {"grenade_throw", "character_hurt", "jump_pad_launch", "hud_countdown", "hud_kill", "hud_die",
                           "hud_time_tick", "menu_click"})
    EXPECT_TRUE(platform::Resources().Exists(PathOf(sounds.Role(role)))) << role;
}

TEST(ContentSounds, AManifestMissingOrBrokenLeavesTheFileNameRuleAndNoRoles) {
  struct Case {
    const char* name;
    const char* manifest;  // nullptr: no manifest file
  };
  // The last two manifests are valid JSON: one is a list at the top level, the other has a number
  // or list where an object belongs. Both must still count as not loaded.
  for (const Case& c : {Case{"missing", nullptr}, Case{"not JSON", "{ sounds: "}, Case{"a list", "[1, 2]"},
                        Case{"wrong shapes", R"({"sounds": {"a": 3, "b": {"file": 7}}, "groups": 4, "roles": []})"}}) {
    // Each round reuses the same path; the destructor removes it at the end of the round, so no
    // earlier manifest is left behind.
    ContentFolder folder;
    if (c.manifest) folder.Write("sounds/manifest.json", c.manifest);
    const ContentSounds sounds = ContentSounds::Load(folder.resources());
    EXPECT_FALSE(sounds.loaded()) << c.name;
    // The folder holds no such file, so the rule builds the path without looking for it.
    EXPECT_EQ(PathOf(sounds.Clip("hurt_0")), "sounds/sfx/hurt_0.wav") << c.name;
    EXPECT_EQ(sounds.Role("grenade_throw"), nullptr) << c.name;
    // An empty name must give no clip, not the path "sounds/sfx/.wav".
    EXPECT_EQ(sounds.Clip(""), nullptr) << c.name;
  }
}

TEST(ContentSounds, AGroupIsItsClipsAndANameOutsideTheManifestIsLookedForByName) {
  ContentFolder folder;
  // Clip "b" is in the group but has no entry under sounds. The roles cover three shapes: a
  // group's name, a list of clips and an object, which is not accepted.
  folder.Write("sounds/manifest.json", R"({"sounds": {"a": {"file": "elsewhere/a.wav", "seconds": 0.5}},
    "groups": {"g": ["a", "b"]}, "roles": {"r": "g", "s": ["a", "b"], "odd": {"x": "a"}}})");
  const ContentSounds sounds = ContentSounds::Load(folder.resources());
  // The manifest's path is used as written, even outside sounds/sfx.
  EXPECT_EQ(PathOf(sounds.Clip("a")), "elsewhere/a.wav");
  EXPECT_FLOAT_EQ(sounds.Clip("a")->length, 0.5f);
  ASSERT_EQ(sounds.Group("g").size(), 2u);
  // "b" has no entry, so it keeps its place in the group and gets its path from the naming rule.
  EXPECT_EQ(PathOf(sounds.Group("g")[1]), "sounds/sfx/b.wav");
  EXPECT_EQ(PathOf(sounds.Role("r")), "elsewhere/a.wav") << "a role naming a group gives its first clip";
  EXPECT_EQ(sounds.RoleNames("s").size(), 2u);
  EXPECT_EQ(sounds.Role("odd"), nullptr) << "a role of another shape names no clip";
}

TEST(ContentSprites, AFileIsTheManifestsOrFollowsTheNameRule) {
  const ContentSprites sprites = ContentSprites::Load(platform::Resources());
  ASSERT_FALSE(sprites.empty());
  for (const char* name : {"ui/panel", "effects/portal_0", "effects/spawn_0", "effects/jump_pad_idle"}) {
    // File and Get must agree on the path, and the next check makes sure that it leads to a real
    // file.
    EXPECT_EQ(sprites.File(name), sprites.Get(name).path) << name;
    EXPECT_TRUE(platform::Resources().Exists(sprites.File(name))) << name;
  }
  // A default-constructed ContentSprites has read no manifest, so this shows the naming rule
  // alone.
  EXPECT_EQ(ContentSprites().File("weapons/new_icon"), "sprites/weapons/new_icon.svg");
}

TEST(ContentSprites, FramesMeantToBeNineSlicedKeepTheirBorderAndSize) {
  ContentFolder folder;
  // ContentFolder creates only the sounds folder, so this one is needed before Write.
  std::filesystem::create_directories(folder.root / "sprites");
  // "ui/tab" has four different border values, so a swapped side would be noticed. "ui/odd" has
  // only two values, one of them negative, and "ui/icon" has no border at all.
  folder.Write("sprites/manifest.json", R"({"sprites": {
      "ui/tab": {"file": "sprites/ui/tab.svg", "size": [96, 56], "nine_slice": [16, 12, 8, 4]},
      "ui/odd": {"file": "sprites/ui/odd.svg", "size": [10, 10], "nine_slice": [-3, 2]},
      "ui/icon": {"file": "sprites/ui/icon.svg", "size": [64, 64]}}})");
  const ContentSprites sprites = ContentSprites::Load(folder.resources());
  EXPECT_EQ(sprites.Get("ui/tab").border, (platform::SpriteBorder{16, 12, 8, 4}));
  EXPECT_TRUE(sprites.Get("ui/odd").border.empty()) << "a malformed border is no border";
  EXPECT_TRUE(sprites.Get("ui/icon").border.empty());
  // The HUD's images carry the frame at the size it is measured in; world
  // sprites keep the size asked for.
  EXPECT_EQ(Morvet::UiSprite(sprites, "ui/tab").pixelSize, platform::Vec2(96, 56));
  EXPECT_EQ(Morvet::UiSprite(sprites, "ui/tab").border, (platform::SpriteBorder{16, 12, 8, 4}));
  // A name without a manifest entry has no size of its own and gets 64 by 64.
  EXPECT_EQ(Morvet::UiSprite(sprites, "ui/missing").pixelSize, platform::Vec2(64, 64));
  // The same sprite through HudSprite takes the requested 40 by 40 instead of the manifest's 96 by
  // 56, and the next check shows that its border is dropped.
  EXPECT_EQ(Morvet::HudSprite(sprites, "ui/tab", {40, 40}).pixelSize, platform::Vec2(40, 40));
  EXPECT_TRUE(Morvet::HudSprite(sprites, "ui/tab").border.empty());
}
