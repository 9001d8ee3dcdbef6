// The weapon shop and the character selector: the owned-weapons string, the
// purchase rules, and (in the real menu scene) the screens the buttons open.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "MenuClient.h"
#include "network/Network.h"
#include "persistence/Coins.h"
#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/MainMenuScene.h"
#include "sim/online/Connector.h"
#include "sim/online/OnlineSettings.h"
#include "sim/room/RoomKeys.h"
#include "support/NetHarness.h"
#include "view/character/CharacterIcon.h"
#include "view/customise/MenuPortrait.h"
#include "view/dressing/CosmeticsManager.h"
#include "view/menu/MenuPanels.h"
#include "view/menu/SampleMainMenu.h"
#include "view/shop/CharacterSelector.h"
#include "view/shop/WeaponShop.h"

namespace {

using Morvet::CharacterSelector;
using Morvet::WeaponShop;
namespace keys = Morvet::PreferenceKeys;

// A shop with eight price panels (all shown), check marks (the pistol's on),
// the two popups and prices 10, 20, ... 80, and a selector over it.
class ShopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::World& w = ctx.world();
    // The scope spans the whole wiring, and no frame runs until Start, so the components have
    // their panels, labels and popups before their first tick.
    platform::World::ConstructionScope scope(w);
    platform::GameObject* o = w.CreateObject("Shop");
    shop = o->AddComponent<WeaponShop>();
    selector = o->AddComponent<CharacterSelector>();
    selector->weaponshop = shop;
    // The position in this list is the weapon's index everywhere else: in the price panels, the
    // check marks and the digits of the owned-weapons string. The shotgun is 4, for example.
    selector->weapons = {"pistol", "revolver", "m16", "rocket_launcher", "shotgun", "smg", "sniper_rifle", "ak47"};
    for (int i = 0; i < Morvet::kShopWeapons; ++i) {
      const auto k = static_cast<std::size_t>(i);
      shop->pricepanel[k] = w.CreateObject("Price", &o->transform());
      shop->checkmarks[k] = w.CreateObject("Check", &o->transform());
      // The check marks hold the selection: SelectedWeapon reads which one is shown, so one has to
      // be on from the start.
      shop->checkmarks[k]->SetActive(i == 0);
      shop->Pricelist[k] = w.CreateObject("Label", &o->transform())->AddComponent<platform::Text>();
      // The label is also the source of the price, since Buy parses this text. Weapon 3 therefore
      // costs 10 * (3 + 1) = 40.
      shop->Pricelist[k]->text = std::to_string(10 * (i + 1));
    }
    shop->BuyingPopup = w.CreateObject("BuyingPopup");
    shop->GetCoinsPopup = w.CreateObject("GetCoinsPopup");
    shop->BuyingPopup->SetActive(false);
    shop->GetCoinsPopup->SetActive(false);
  }
  // Starts the shop and the selector with a stored owned-weapons string.
  void Start(const std::string& weapons, int coins = 0) {
    // Both values must be stored before the tick, because the components start in it and read them
    // then.
    store().SetString(keys::Weapons, weapons);
    store().SetInt(keys::Coins, coins);
    ctx.Tick(0.02f);
  }
  platform::PrefStore& store() { return ctx.Get<platform::PrefStore>(); }
  std::string Weapons() { return store().GetString(keys::Weapons); }
  bool PriceShown(int i) { return shop->pricepanel[static_cast<std::size_t>(i)]->activeSelf(); }
  // One character per weapon, in index order: '$' where the price panel is shown, '-' where it is
  // hidden. "-$$$$-$$" means that weapons 0 and 5 are not for sale.
  std::string Panels() {
    std::string s;
    for (int i = 0; i < Morvet::kShopWeapons; ++i) s += PriceShown(i) ? '$' : '-';
    return s;
  }

  platform::Context ctx;
  // Both point to components of objects in ctx's world; the fixture does not own them.
  WeaponShop* shop = nullptr;
  CharacterSelector* selector = nullptr;
};

TEST_F(ShopFixture, OwnedWeaponsStringThroughPurchasesAndUse) {
  Start("");
  // Starting selects the pistol, which appends its "0": it counts as no weapon owned.
  EXPECT_EQ(Weapons(), "0");
  EXPECT_EQ(Panels(), "-$$$$$$$");
  EXPECT_EQ(shop->SelectedWeapon(), 0);

  // The string cases, one row each: before, what happens, after, the panels.
  struct Row {
    // "own" passes the index to ChangeWeapon; "use" stores it as the chosen weapon and calls
    // RemoveWeapon. The after and panels columns are what must be found then.
    const char* before;
    std::string action;
    int index;
    const char* after;
    const char* panels;
  };
  // Owning appends a digit unless it is there already. Using a weapon overwrites its digit with 0
  // and keeps the length, so "35" becomes "05" once weapon 3 is used. A string left with no owned
  // weapon is cleared.
  const std::vector<Row> rows{
      {"", "own", 5, "5", "-$$$$-$$"},      {"5", "own", 5, "5", "-$$$$-$$"},  // no duplicate
      {"35", "use", 3, "05", "-$$$$-$$"},                                      // the used weapon's panel returns
      {"05", "use", 5, "00", "-$$$$$$$"},                                      // nothing left: reset to ""
      {"0", "own", 0, "0", "-$$$$$$$"},                                        // the pistol: "0" is there already
      {"3x7", "use", 7, "3x0", "-$$-$$$$"},                                    // a non-digit is kept and skipped
      {"", "use", 0, "", "-$$$$$$$"},                                          // using the pistol changes nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.before) + " " + r.action + " " + std::to_string(r.index));
    store().SetString(keys::Weapons, r.before);
    // The rows share one shop, so the panels are put back before each row; otherwise a panel
    // hidden by one row would still be hidden in the next.
    for (auto& p : shop->pricepanel) p->SetActive(p != shop->pricepanel[0]);  // the pistol is never for sale
    if (r.action == "own") {
      shop->ChangeWeapon(r.index);
      EXPECT_EQ(shop->SelectedWeapon(), r.index);
      EXPECT_EQ(selector->ChosenWeapon(), r.index) << "the selector follows the shop";
      // The reset above has also shown the panels of weapons owned before this row, so they are
      // hidden again here. The range test skips characters such as 'x', which would index outside
      // the eight panels.
      for (char c : std::string(r.before))
        if (c >= '0' && c <= '7') shop->pricepanel[static_cast<std::size_t>(c - '0')]->SetActive(false);
    } else {
      // RemoveWeapon takes no argument: the weapon to use up is the one stored as chosen.
      store().SetInt(keys::ChosenWeapon, r.index);
      selector->RemoveWeapon();
      EXPECT_EQ(shop->SelectedWeapon(), 0) << "the pistol becomes the selection";
      EXPECT_EQ(selector->ChosenWeapon(), 0);
    }
    // The table writes "00" to show the step in between: using weapon 5 from "05" leaves zeros
    // alone, and the string then stored is empty.
    const std::string expected = r.after == std::string("00") ? "" : r.after;
    EXPECT_EQ(Weapons(), expected);
    EXPECT_EQ(Panels(), r.panels);
  }
}

TEST_F(ShopFixture, PurchasesNeedTheCoinsAndAPlainPrice) {
  Start("", 39);
  // BuyingItem opens the popup and records the index without looking at the balance; the coins are
  // checked in Buy.
  shop->BuyingItem(3);  // price 40
  EXPECT_TRUE(shop->BuyingPopup->activeSelf());
  EXPECT_EQ(shop->ItemIndex, 3);
  shop->Buy();
  EXPECT_TRUE(shop->GetCoinsPopup->activeSelf()) << "one coin short";
  EXPECT_EQ(store().GetInt(keys::Coins), 39);
  EXPECT_EQ(Weapons(), "0");
  EXPECT_TRUE(PriceShown(3));

  // The popup is closed by hand so that the check below proves the second Buy did not open it.
  // ItemIndex is still 3, so Buy can be called again directly.
  shop->GetCoinsPopup->SetActive(false);
  store().SetInt(keys::Coins, 40);
  shop->Buy();
  EXPECT_EQ(store().GetInt(keys::Coins), 0) << "an equal balance suffices and leaves 0";
  EXPECT_EQ(Weapons(), "03");
  EXPECT_FALSE(PriceShown(3));
  EXPECT_EQ(shop->SelectedWeapon(), 3);
  EXPECT_EQ(selector->ChosenWeapon(), 3);
  EXPECT_FALSE(shop->GetCoinsPopup->activeSelf());

  // An owned weapon is selected, not sold again.
  shop->ChangeWeapon(0);
  // 100 coins would cover the price of 40, so an unchanged balance shows that ownership stopped
  // the sale and not a lack of coins.
  store().SetInt(keys::Coins, 100);
  shop->BuyingPopup->SetActive(false);
  shop->BuyingItem(3);
  EXPECT_FALSE(shop->BuyingPopup->activeSelf());
  EXPECT_EQ(shop->SelectedWeapon(), 3);
  EXPECT_EQ(store().GetInt(keys::Coins), 100);

  // Prices that are not plain whole numbers sell nothing.
  for (const char* price : {"", "12a", "1.5", " 5", "-5", "99999999999"}) {
    // A lenient parser would sell for 12 on "12a" or for 1 on "1.5", and "-5" would add coins. The
    // last price does not fit a 32-bit int. None of them may open the coins popup either, as the
    // fault is not the balance.
    shop->Pricelist[6]->text = price;
    shop->ItemIndex = 6;
    shop->Buy();
    EXPECT_EQ(store().GetInt(keys::Coins), 100) << '"' << price << '"';
    EXPECT_TRUE(PriceShown(6)) << '"' << price << '"';
    EXPECT_FALSE(shop->GetCoinsPopup->activeSelf());
  }
  // Weapon 3 had the one mark shown, so now none is.
  shop->checkmarks[3]->SetActive(false);
  EXPECT_EQ(shop->SelectedWeapon(), 0) << "no check mark shown reads as the pistol";
}

TEST(ShopStats, NumbersAreShownInPlainDecimals) {
  const std::pair<double, const char*> cases[] = {
      {60, "60"}, {6, "6"}, {120, "120"}, {0.9, "0.9"}, {2.5, "2.5"}, {1000000, "1000000"}, {0, "0"}};
  for (const auto& [value, shown] : cases) EXPECT_EQ(Morvet::ShortNumber(value), shown) << value;
}

TEST(Coins, NeverOverflowNorGoNegative) {
  platform::Context ctx;
  auto& store = ctx.Get<platform::PrefStore>();
  store.SetInt(keys::Coins, INT_MAX - 5);
  // Five coins fit below the limit, so adding 100 stops at INT_MAX instead of wrapping round.
  EXPECT_EQ(Morvet::AddCoins(store, 100), INT_MAX);
  // The amount is widened before the subtraction because -INT_MAX - 50 does not fit an int. The
  // sum would be -50, which is held at 0.
  EXPECT_EQ(Morvet::AddCoins(store, -static_cast<std::int64_t>(INT_MAX) - 50), 0);
  EXPECT_FALSE(Morvet::SpendCoins(store, 1));
  // Subtracting -10 would raise the balance by 10, so a negative price has to be refused outright.
  EXPECT_FALSE(Morvet::SpendCoins(store, -10)) << "a negative price gives nothing";
  EXPECT_EQ(store.GetInt(keys::Coins), 0);
  store.SetInt(keys::Coins, -30);  // a damaged store
  EXPECT_EQ(Morvet::CoinBalance(store), 0);
  // The damaged balance counts as 0 before the addition, giving 12 and not -18.
  EXPECT_EQ(Morvet::AddCoins(store, 12), 12);
}

// The real menu: rooms of two, no bots.
class MenuShopTest : public ::testing::Test {
 protected:
  test::NetHarness::Peer& AddMenu(const std::string& name, int coins, const std::string& weapons = "") {
    // The preferences are written in the prepare callback, before the menu loads, so the shop
    // starts with these coins and weapons.
    auto& p = test::AddMenuClient(h, name, 2, [&](platform::Context& ctx) {
      ctx.Get<platform::PrefStore>().SetInt(keys::Coins, coins);
      ctx.Get<platform::PrefStore>().SetString(keys::Weapons, weapons);
    });
    h.Step();
    return p;
  }
  static void Press(test::NetHarness::Peer& p, const std::string& name) {
    platform::GameObject* o = p.context->world().Find(name);
    ASSERT_NE(o, nullptr) << name;
    o->GetComponent<platform::Button>()->Click();
  }
  // The options must be complete when the harness is constructed, so a lambda called on the spot
  // fills them in. Each test gets a harness of its own.
  test::NetHarness h{[] {
    test::HarnessOptions o;
    o.frameSeconds = 1.0 / 30;
    return o;
  }()};
};

TEST_F(MenuShopTest, ButtonsOpenTheScreensAndChoicesReachTheRoom) {
  auto& ann = AddMenu("ann", 46);
  platform::World& w = ann.context->world();
  auto* menu = w.FindObjectOfType<Morvet::SampleMainMenu>();
  auto* shop = w.FindObjectOfType<WeaponShop>();
  auto* selector = w.FindObjectOfType<CharacterSelector>();
  ASSERT_TRUE(menu && shop && selector);
  EXPECT_EQ(Morvet::Connector::instance(*ann.context)->characterSelector, selector);
  EXPECT_EQ(selector->CharacterCount(), 3);
  EXPECT_EQ(selector->HatCount(), 11);

  // The shop: the shotgun (36 of 46 coins).
  Press(ann, "Shop");
  ASSERT_TRUE(shop->Stats->gameObject().activeInHierarchy()) << "the shop is open";
  Press(ann, "Weapon4");
  ASSERT_TRUE(shop->BuyingPopup->activeSelf());
  EXPECT_EQ(shop->buyHead->text, "Buy SHOTGUN ?");
  EXPECT_EQ(shop->PriceSelected->text, "36");
  const platform::Transform* kept = shop->BuyingPopup->transform().Find("Panel")->Find("KeptUntil");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->gameObject().GetComponent<platform::Text>()->text, "Yours until you start a custom game with it.")
      << "the popup says how long a bought weapon lasts";
  EXPECT_EQ(shop->buyDmg->text, "13");
  EXPECT_EQ(shop->buyFr->text, "0.9");
  Press(ann, "Buy");
  EXPECT_FALSE(shop->BuyingPopup->activeSelf());
  h.Step();
  EXPECT_EQ(menu->coins->text, "10") << "the menu's balance follows at once";
  EXPECT_EQ(menu->coinsmain->text, "10");
  EXPECT_EQ(selector->ChosenWeapon(), 4);

  // Another purchase it cannot afford opens the coins popup.
  Press(ann, "Weapon7");
  Press(ann, "Buy");
  EXPECT_TRUE(shop->GetCoinsPopup->activeSelf());
  EXPECT_EQ(selector->ChosenWeapon(), 4);

  // The second character: the list closes and the menu's icon follows.
  Press(ann, "Characters");
  ASSERT_TRUE(menu->characterSelectionPanel->activeSelf());
  h.Step();
  auto items = w.FindObjectsOfType<Morvet::CharacterSelectorItem>();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]->nameText->text, "Bolt");
  auto marks = [&] {
    std::string s;
    for (auto* i : items) s += i->check->activeSelf() ? '+' : '-';
    return s;
  };
  EXPECT_EQ(marks(), "+--") << "the character chosen now is marked";
  items[1]->gameObject().GetComponentInChildren<platform::Button>()->Click();
  EXPECT_EQ(marks(), "-+-");
  EXPECT_FALSE(menu->characterSelectionPanel->activeSelf());
  EXPECT_EQ(Morvet::DataCarrier::Of(*ann.context).chosenCharacter, 1);
  EXPECT_EQ(menu->characterIconPresenter->sprite,
            Morvet::CharacterIcon(Morvet::ContentSprites::Of(*ann.context), *items[1]->data));

  // Both choices are published on joining a room.
  ASSERT_TRUE(h.RunUntil([&] { return ann.client->InLobby(); }, 200));
  menu->FindMatch();
  ASSERT_TRUE(h.RunUntil([&] { return ann.client->InRoom(); }, 200));
  h.Step(2);
  const net::Player* self = ann.client->LocalPlayer();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(Morvet::ReadInt(self->props, Morvet::PlayerKeys::chosenWeapon), 4);
  EXPECT_EQ(Morvet::ReadInt(self->props, Morvet::PlayerKeys::character), 1);
}

TEST_F(MenuShopTest, TheMenuPortraitWearsTheChosenCosmeticsAndFollowsEveryChange) {
  auto& ann = AddMenu("ann", 0);
  platform::World& w = ann.context->world();
  auto* menu = w.FindObjectOfType<Morvet::SampleMainMenu>();
  auto* portrait = w.FindObjectOfType<Morvet::MenuPortrait>();
  ASSERT_TRUE(menu && portrait);
  Morvet::DataCarrier& carried = Morvet::DataCarrier::Of(*ann.context);
  carried.chosenHat = 2;
  carried.chosenGlasses = 1;
  h.Step(2);
  ASSERT_NE(portrait->shown(), nullptr);
  auto* dress = portrait->shown()->GetComponent<Morvet::CosmeticsManager>();
  ASSERT_NE(dress, nullptr);
  EXPECT_EQ(dress->chosenHat, 2);
  EXPECT_EQ(dress->chosenGlasses, 1);
  EXPECT_FALSE(menu->characterIconPresenter->enabled()) << "the plain icon gives way to the portrait";
  // The canvas shows the dressed layers: the hat's sprite is among them.
  auto drawn = [&] {
    std::vector<std::string> files;
    for (auto* image : portrait->gameObject().GetComponentsInChildren<platform::Image>())
      if (image->gameObject().activeSelf()) files.push_back(image->sprite.path);
    return files;
  };
  const std::string hat = dress->hatSprites[2].path;
  const std::vector<std::string> files = drawn();
  EXPECT_NE(std::find(files.begin(), files.end(), hat), files.end()) << hat;
  // A picked body colour and another character reach it too.
  carried.bodyColorPicked = true;
  carried.selectedColor = {0.2f, 0.4f, 0.6f, 1};
  carried.chosenCharacter = 1;
  h.Step(2);
  dress = portrait->shown()->GetComponent<Morvet::CosmeticsManager>();
  EXPECT_EQ(dress->body->color, carried.selectedColor);
  EXPECT_EQ(portrait->shown()->curCharacterID, 1);
}

TEST_F(MenuShopTest, ChoicesSurviveAReloadOfTheMenu) {
  auto& ann = AddMenu("ann", 0, "06");
  platform::World& w = ann.context->world();
  // Weapon 6 is in the stored string "06", so this selects it at once although there are no coins.
  w.FindObjectOfType<WeaponShop>()->BuyingItem(6);
  w.FindObjectsOfType<Morvet::CharacterSelectorItem>(true).at(2)->Select();
  // With the carrier's value wiped, the 2 expected at the end cannot be left over in memory and
  // has to come from what Select stored.
  Morvet::DataCarrier::Of(*ann.context).chosenCharacter = 0;  // as after a restart
  ann.context->scenes().LoadScene(Morvet::kMainMenuScene);
  h.Step(3);
  // The reload builds the menu anew, so the shop and the selector are looked up again and not kept
  // from before.
  auto* shop = ann.context->world().FindObjectOfType<WeaponShop>();
  EXPECT_EQ(shop->SelectedWeapon(), 6);
  EXPECT_FALSE(shop->pricepanel[6]->activeSelf());
  EXPECT_EQ(ann.context->world().FindObjectOfType<CharacterSelector>()->ChosenWeapon(), 6);
  EXPECT_EQ(Morvet::DataCarrier::Of(*ann.context).chosenCharacter, 2);
}

}  // namespace

namespace {

TEST_F(MenuShopTest, TheRewardButtonOpensTheRewardAndTheBalanceFollows) {
  auto& ann = AddMenu("ann", 5);
  Press(ann, "Reward");
  platform::GameObject* panel = ann.context->world().Find("DailyReward");
  ASSERT_NE(panel, nullptr);
  Press(ann, "Claim");
  h.Step();
  auto* menu = ann.context->world().FindObjectOfType<Morvet::SampleMainMenu>();
  // The reward adds 60 to the 5 coins at the start.
  EXPECT_EQ(menu->coins->text, "65");
  EXPECT_FALSE(ann.context->world().Find("Claim")->GetComponent<platform::Button>()->interactable);
}

}  // namespace

namespace {

// The way back: the purchase popup closes first, then the shop.
TEST_F(MenuShopTest, BackClosesThePopupThenTheShop) {
  auto& ann = AddMenu("ann", 0);
  platform::World& w = ann.context->world();
  Press(ann, "Shop");
  // With no coins at all the purchase popup still opens, because the balance is not checked until
  // Buy is pressed.
  Press(ann, "Weapon2");
  auto* shop = w.FindObjectOfType<WeaponShop>();
  ASSERT_TRUE(shop->BuyingPopup->activeSelf());
  auto* exits = w.FindObjectOfType<Morvet::MenuPanels>();
  ASSERT_NE(exits, nullptr);
  // Each call closes one layer, the topmost first, so it takes two calls to leave the shop from
  // its popup.
  exits->Back();
  EXPECT_FALSE(shop->BuyingPopup->activeSelf());
  EXPECT_TRUE(shop->Stats->gameObject().activeInHierarchy()) << "the shop stays open";
  exits->Back();
  EXPECT_FALSE(shop->Stats->gameObject().activeInHierarchy());
}

}  // namespace
