// From the menu to a public match: a player buys the shotgun, picks the
// second character and dresses it; every client's match then shows that
// character with that weapon and look.
#include <gtest/gtest.h>

#include <string>

#include "MenuClient.h"
#include "localization/Locale.h"
#include "persistence/DataCarrier.h"
#include "persistence/LoadingScreenManager.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/ClientStorage.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/TempDir.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "scenes/CharacterBlueprint.h"
#include "scenes/MatchScene.h"
#include "sim/character/PlayerController.h"
#include "sim/combat/Weapon.h"
#include "sim/match/GameManager.h"
#include "view/customise/CharacterCustomizer.h"
#include "view/customise/ColorWheelControl.h"
#include "view/customise/ItemDatabase.h"
#include "view/dressing/CosmeticsManager.h"
#include "view/menu/SampleMainMenu.h"
#include "view/shop/CharacterSelector.h"

namespace {

using Peer = test::NetHarness::Peer;
namespace keys = Morvet::PreferenceKeys;

// A menu client that can also play the real match scene.
Peer& AddPlayer(test::NetHarness& h, const std::string& name, int coins) {
  // The callback runs after AddMenuClient has registered its bare "Game" scene and before it loads
  // the menu, so the real match takes over that name and the coins are stored before the menu
  // starts. A room size of 2 lets ann and bob fill one room.
  return test::AddMenuClient(h, name, 2, [coins](platform::Context& ctx) {
    Morvet::RegisterMatchScene(ctx, "Game");
    Morvet::RegisterCharacterBlueprint(ctx.world());
    Morvet::RegisterLoadingScreen(ctx.scenes());
    ctx.Get<platform::Settings>().Set("match.gameLength", "30");
    Morvet::Localization::Locale::Of(ctx).SetCurrentLanguage("English");
    ctx.Get<platform::PrefStore>().SetInt(keys::Coins, coins);
  });
}

void Press(Peer& p, const std::string& name) {
  // A failed assertion returns from this helper alone; the calling test carries on with its next
  // line.
  platform::GameObject* o = p.context->world().Find(name);
  ASSERT_NE(o, nullptr) << name;
  o->GetComponent<platform::Button>()->Click();
}

// The character of participant `number` in `viewer`'s match, once it started.
Morvet::PlayerController* CharacterOf(Peer& viewer, int number) {
  // There is no manager until the match scene is up, so null here means "not yet" and callers can
  // poll this function.
  Morvet::GameManager* gm = Morvet::GameManager::instance(*viewer.context);
  if (!gm) return nullptr;
  // A character counts once it has started and holds a weapon, so a caller may read curWeapon from
  // the result without another check.
  for (auto& pc : gm->playerControllers)
    if (pc && pc->ParticipantId() == number && pc->started() && pc->curWeapon) return pc.Get();
  return nullptr;
}

TEST(MetaGameMatch, TheBoughtWeaponChosenCharacterAndLookReachEveryClient) {
  test::HarnessOptions options;
  options.frameSeconds = 1.0 / 30;
  test::NetHarness h(options);
  Peer& ann = AddPlayer(h, "ann", 50 + 150);  // the shotgun and hat 2
  Peer& bob = AddPlayer(h, "bob", 0);
  h.Step();

  // ann: the shotgun from the shop, the second character, hat 2 in a blue from the wheel.
  Press(ann, "Shop");
  Press(ann, "Weapon4");
  Press(ann, "Buy");
  EXPECT_EQ(ann.context->Get<platform::PrefStore>().GetInt(keys::Coins), 50 + 150 - 36);
  platform::World& menu = ann.context->world();
  menu.FindObjectsOfType<Morvet::CharacterSelectorItem>(true).at(1)->Select();
  Press(ann, "Customise");
  h.Step(2);
  auto* cc = menu.FindObjectOfType<Morvet::CharacterCustomizer>();
  ASSERT_NE(cc, nullptr);
  Press(ann, "Tab7");
  cc->Equip(Morvet::ItemDatabase::Of(*ann.context).hats[2]);
  EXPECT_EQ(ann.context->Get<platform::PrefStore>().GetInt(keys::Coins), 14) << "the hat is charged";
  cc->ColorWheel->PickColor({0, 0.5f, 1, 1});
  cc->ColorWheel->updateColor();
  const platform::Color hat = Morvet::DataCarrier::Of(*ann.context).hatColor;
  EXPECT_GT(hat.b, 0.9f);
  Press(ann, "Close");

  ASSERT_TRUE(h.RunUntil([&] { return ann.client->InLobby() && bob.client->InLobby(); }, 300));
  menu.FindObjectOfType<Morvet::SampleMainMenu>()->FindMatch();
  h.Step(5);
  bob.context->world().FindObjectOfType<Morvet::SampleMainMenu>()->FindMatch();
  const int annNumber = ann.client->LocalNumber();
  ASSERT_TRUE(h.RunUntil([&] { return CharacterOf(ann, annNumber) && CharacterOf(bob, annNumber); }, 900))
      << "both clients show ann's character";

  for (Peer* viewer : {&ann, &bob}) {
    SCOPED_TRACE(viewer->name);
    Morvet::PlayerController* pc = CharacterOf(*viewer, annNumber);
    EXPECT_EQ(pc->curWeapon->weaponId(), "shotgun");
    ASSERT_GE(pc->curCharacterID, 0);
    EXPECT_EQ(pc->characters.at(static_cast<std::size_t>(pc->curCharacterID)).data->name, "bolt");
    auto* dress = pc->GetComponent<Morvet::CosmeticsManager>();
    EXPECT_EQ(dress->chosenHat, 2);
    EXPECT_NEAR(dress->hats->color.b, hat.b, 1e-3);
    EXPECT_NEAR(dress->hats->color.g, hat.g, 1e-3);
  }
}

}  // namespace

namespace {

// Every choice and the balance are in the data folder: a restarted game finds them.
TEST(MetaGameRestart, ChoicesAndCoinsSurviveARestart) {
  testing_support::TempDir dir;
  test::HarnessOptions options;
  options.frameSeconds = 1.0 / 30;
  auto start = [&](test::NetHarness& h) -> Peer& {
    return test::AddMenuClient(h, "ann", 2, [&](platform::Context& ctx) {
      platform::OpenClientStorage(ctx, dir.path().string());
      if (!ctx.Get<platform::PrefStore>().HasKey(keys::Coins)) ctx.Get<platform::PrefStore>().SetInt(keys::Coins, 500);
    });
  };
  platform::Color hat;
  {
    test::NetHarness h(options);
    Peer& ann = start(h);
    h.Step();
    Press(ann, "Shop");
    Press(ann, "Weapon4");
    Press(ann, "Buy");
    platform::World& w = ann.context->world();
    w.FindObjectsOfType<Morvet::CharacterSelectorItem>(true).at(1)->Select();
    Press(ann, "Customise");
    h.Step(2);
    auto* cc = w.FindObjectOfType<Morvet::CharacterCustomizer>();
    Press(ann, "Tab7");
    cc->Equip(Morvet::ItemDatabase::Of(*ann.context).hats[6]);
    cc->ColorWheel->PickColor({1, 0.5f, 0, 1});
    cc->ColorWheel->updateColor();
    Press(ann, "Tab4");
    cc->Equip(Morvet::ItemDatabase::Of(*ann.context).hairs[3]);
    hat = Morvet::DataCarrier::Of(*ann.context).hatColor;
    Press(ann, "Reward");
    Press(ann, "Claim");
    h.Step();
  }
  test::NetHarness h(options);
  Peer& ann = start(h);
  h.Step();
  auto& store = ann.context->Get<platform::PrefStore>();
  EXPECT_EQ(store.GetInt(keys::Coins), 500 - 36 - 100 - 200 + 60) << "shotgun, hat 6, hair 3, one reward";
  platform::World& w = ann.context->world();
  EXPECT_EQ(w.FindObjectOfType<Morvet::CharacterSelector>()->ChosenWeapon(), 4);
  const Morvet::DataCarrier& carried = Morvet::DataCarrier::Of(*ann.context);
  EXPECT_EQ(carried.chosenCharacter, 1);
  EXPECT_EQ(carried.chosenHat, 6);
  EXPECT_EQ(carried.chosenHairs, 3);
  EXPECT_NEAR(carried.hatColor.g, hat.g, 1e-5);
  EXPECT_GT(carried.rewardClaimUnix, 0);
  Press(ann, "Reward");
  h.Step();
  ASSERT_NE(w.Find("Claim"), nullptr);
  EXPECT_FALSE(w.Find("Claim")->GetComponent<platform::Button>()->interactable) << "the reward is still waiting";
}

}  // namespace
