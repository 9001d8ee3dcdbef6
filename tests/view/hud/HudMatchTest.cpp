// The HUD over a whole match of two game clients: countdown numbers, boards,
// kill feed and the one-time game-over coin reward.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "persistence/DataCarrier.h"
#include "persistence/PreferenceKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/DressedRooms.h"
#include "sim/character/PlayerController.h"
#include "view/effects/EmotePopup.h"
#include "view/hud/FloatingBar.h"
#include "view/hud/ScoreboardItem.h"
#include "view/hud/UIManager.h"

namespace {

// The sound source the view gave a character.
platform::AudioSource* AusOf(Morvet::PlayerController* pc) { return pc->GetComponent<platform::AudioSource>(); }
using test::DressedMatchRoom;
using test::MatchRoom;
using Peer = MatchRoom::Peer;

Morvet::UIManager* Hud(Peer* p) {
  return MatchRoom::Gm(p) ? p->context->world().FindObjectOfType<Morvet::UIManager>() : nullptr;
}

// The texts of the objects under a panel.
std::vector<platform::Text*> TextsUnder(const platform::Ref<platform::GameObject>& panel) {
  // Visits only the direct children and takes at most one text from each, in child order. So the
  // size of the result can stand for a number of rows, and an index for the place of a line. A
  // null panel gives an empty list.
  std::vector<platform::Text*> out;
  if (panel)
    for (platform::Transform* child : panel->transform().children())
      if (auto* t = child->gameObject().GetComponentInChildren<platform::Text>(true)) out.push_back(t);
  return out;
}

struct HudMatchTest : ::testing::Test {
  DressedMatchRoom room{2, 12};
  Peer* a = nullptr;
  Peer* b = nullptr;
  void SetUp() override {
    a = &room.Join("ann");
    b = &room.Join("bob");
    room.Start();
    ASSERT_TRUE(room.RunUntil([&] { return room.AllInMatch(); }, 5));
    ASSERT_TRUE(Hud(a) && Hud(b)) << "the game scene registers its HUD";
  }
};

// The wait condition doubles as a sampler: each time it is asked it notes what the HUD shows at
// that moment, and only its return value ends the wait. The set folds together a number that stays
// up for many steps.
TEST_F(HudMatchTest, CountdownShowsThreeTwoOneAndTheStartMessageWithoutTheCountdownSound) {
  Morvet::UIManager* hud = Hud(a);
  std::set<std::string> shown;
  bool beeped = false, mainShownDuringNumbers = false;
  ASSERT_TRUE(room.RunUntil(
      [&] {
        for (platform::Text* t : TextsUnder(hud->rootPanel))
          if (!t->text.empty() && t->gameObject().name == "Countdown") shown.insert(t->text);
        for (auto& shot : hud->mainAus->oneShots()) beeped |= shot.clip == hud->countDownSFX;
        // Looks at the play HUD only from the first text seen until the fourth. The insert above
        // runs first, so the sample that brings the fourth text already has size 4 and is not
        // counted; the play HUD may appear together with the last message.
        if (shown.size() < 4 && !shown.empty()) mainShownDuringNumbers |= hud->mainPanel->activeSelf();
        return room.AllStarted();
      },
      10));
  room.RunFor(0.5);
  EXPECT_EQ(shown, (std::set<std::string>{"3", "2", "1", "FIGHT!"}));
  EXPECT_FALSE(beeped) << "the countdown sound plays only from 5 on";
  EXPECT_FALSE(mainShownDuringNumbers) << "the play HUD is hidden while the numbers run";
  EXPECT_TRUE(hud->mainPanel->activeSelf());
  EXPECT_FALSE(hud->waitingForPlayersPanel->activeSelf());
}

TEST_F(HudMatchTest, EscapeOpensTheInMatchMenuAndClosesItAgain) {
  auto keys = std::make_shared<platform::ScriptedInputSource>();
  a->context->Get<platform::Input>().SetSource(keys);
  auto escape = [&] {
    keys->Press(platform::Key::Escape);
    room.h.Step();
    keys->Release(platform::Key::Escape);
    room.h.Step();
  };
  Morvet::UIManager* hud = Hud(a);
  escape();
  EXPECT_TRUE(hud->isMenuShown());
  EXPECT_TRUE(MatchRoom::Gm(a)->menuShown) << "the match knows the menu holds the input";
  escape();
  EXPECT_FALSE(hud->isMenuShown());
  EXPECT_FALSE(MatchRoom::Gm(a)->menuShown);
}

TEST_F(HudMatchTest, TheTimerShowsTheWholeLengthUntilTheMatchStartsThenCountsDown) {
  Morvet::UIManager* hud = Hud(a);
  std::set<std::string> before;
  ASSERT_TRUE(room.RunUntil(
      [&] {
        if (!MatchRoom::Gm(a)->gameStarted) before.insert(hud->gameTimerText->text);
        return room.AllStarted();
      },
      10));
  EXPECT_EQ(before, (std::set<std::string>{"0:12"})) << "the 12 s match, waiting and counting in";
  room.RunFor(3);
  const std::string& shown = hud->gameTimerText->text;
  EXPECT_TRUE(shown == "0:09" || shown == "0:08") << shown;
}

TEST_F(HudMatchTest, BoardsColourTheLocalPlayerAndGreyTheRowsWithoutParticipants) {
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Morvet::UIManager* hud = Hud(b);
  hud->UpdateBoards();
  ASSERT_EQ(hud->leaderboardItems.size(), 3u);
  int cyan = 0, white = 0;
  for (int i = 0; i < 2; ++i) {
    platform::Text* name = hud->leaderboardItems[i].playerName.Get();
    const bool mine = name->text == "bob";
    (name->color == platform::Color{0, 1, 1, 1} ? cyan : white) += 1;
    EXPECT_EQ(mine, name->color == (platform::Color{0, 1, 1, 1})) << name->text;
  }
  EXPECT_EQ(cyan, 1);
  EXPECT_EQ(white, 1);
  platform::Text* empty = hud->leaderboardItems[2].playerName.Get();
  EXPECT_EQ(empty->text, "---") << "a row without a participant keeps its text";
  EXPECT_EQ(empty->color, (platform::Color{0.1f, 0.1f, 0.1f, 1}));
  EXPECT_FALSE(empty->gameObject().activeSelf()) << "and is not shown";
  EXPECT_FALSE(hud->leaderboardItems[2].score->gameObject().activeSelf());
  EXPECT_TRUE(hud->leaderboardItems[1].score->gameObject().activeSelf());
  room.RunFor(0.1);  // the rows start and name themselves
  EXPECT_EQ(TextsUnder(hud->scoreboardContent).size(), 2u) << "one scoreboard row per participant";
}

TEST(HudBoardsTest, ANamesakeSeesTheirOwnShownNameColouredNotTheirNickname) {
  DressedMatchRoom room{2, 12};
  room.onClientMade = [](MatchRoom::Peer& p) { p.client->SetNickname("Tester"); };
  Peer* a = &room.Join("ann");
  Peer* b = &room.Join("bob");
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  for (auto [peer, own] : {std::pair{a, "Tester"}, std::pair{b, "Tester 2"}}) {
    Morvet::UIManager* hud = Hud(peer);
    ASSERT_TRUE(hud);
    hud->UpdateBoards();
    std::vector<std::string> cyan;
    for (int i = 0; i < 2; ++i)
      if (platform::Text* name = hud->leaderboardItems[i].playerName.Get(); name->color == platform::Color{0, 1, 1, 1})
        cyan.push_back(name->text);
    EXPECT_EQ(cyan, std::vector<std::string>{own}) << peer->name;
  }
}

TEST_F(HudMatchTest, TheWeaponBoxAndGrenadeCountShowOnlyOverALivingCharacter) {
  Morvet::UIManager* hud = Hud(a);
  // The match is joined but not started here. One step lets the HUD run before its panel is read.
  room.h.Step(1);
  EXPECT_FALSE(hud->weaponHudPanel->activeSelf()) << "no weapon box before the start";
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  room.RunFor(0.2);
  EXPECT_TRUE(hud->weaponHudPanel->activeSelf());
  EXPECT_TRUE(hud->grenadeCountText->gameObject().activeSelf());
  EXPECT_FALSE(hud->weaponIconImage->sprite.empty());
  Morvet::GameManager* gm = MatchRoom::Gm(a);
  // The death is set by hand on both the character and the manager, with no hit or kill feed
  // involved. The manager's own flag is the one waited on below, and the respawn has to clear it.
  gm->ourPlayer->isDead = true;
  gm->dead = true;
  room.RunFor(0.2);
  EXPECT_FALSE(hud->weaponHudPanel->activeSelf()) << "the box of a dead character showed a blank icon";
  EXPECT_FALSE(hud->grenadeCountText->gameObject().activeSelf());
  ASSERT_TRUE(room.RunUntil([&] { return !gm->dead; }, 6));
  room.RunFor(0.2);
  EXPECT_TRUE(hud->weaponHudPanel->activeSelf()) << "shown again after the respawn";
}

TEST_F(HudMatchTest, AHurtFlashesTheRedFrameAndFadesWithin) {
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Morvet::UIManager* hud = Hud(a);
  platform::Image* overlay = hud->hurtOverlay.Get();
  EXPECT_EQ(overlay->color.a, 0.0f) << "clear until hurt";
  // Called on the HUD directly, so the colour can be read at once, before a step has faded it.
  hud->Hurt();
  EXPECT_EQ(overlay->color, platform::Color::White());
  // White over the frame picture shows the frame; over no picture it whitened the screen.
  EXPECT_FALSE(overlay->sprite.empty());
  room.RunFor(2);
  // The limit leaves room for the tail of the fade; the test asks for a clear drop from full
  // white, not for an exact curve.
  EXPECT_LT(overlay->color.a, 0.2f) << "the flash fades";
}

TEST_F(HudMatchTest, KillFeedLinesAreColouredByType) {
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Morvet::GameManager* gm = MatchRoom::Gm(a);
  Morvet::UIManager* hud = Hud(a);
  Morvet::PlayerInstance* me = nullptr;
  Morvet::PlayerInstance* other = nullptr;
  // The conditional picks which of the two pointers is assigned. With two players in the match
  // each pointer is set once, and the check below catches a missing one.
  for (auto& p : gm->players) (p->isMine ? me : other) = p.get();
  ASSERT_TRUE(me && other);
  // The first argument is the one who died and the second the killer: (other, me) reads "You took
  // out bob!". No time passes between these calls and the reading of the panel, so the lines stand
  // in call order.
  hud->SomeoneKilledSomeone(other, me);
  hud->SomeoneKilledSomeone(me, other);
  // Casts a number that is no named message type, to pin down the fallback colour instead of
  // leaving it to chance.
  hud->DisplayMessage("odd", static_cast<Morvet::UIManager::MessageType>(7));
  const auto lines = TextsUnder(hud->messagePanel);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->text, "You took out bob!");
  EXPECT_EQ(lines[0]->color, hud->killColor);
  EXPECT_EQ(lines[1]->text, "You were taken out by bob");
  EXPECT_EQ(lines[1]->color, hud->deathColor);
  EXPECT_EQ(lines[2]->color, platform::Color::White()) << "a type outside the four shows white";
}

TEST_F(HudMatchTest, GameOverAddsTwelveCoinsPerPublishedKillOnceAndShowsTheWinner) {
  auto& store = a->context->Get<platform::PrefStore>();
  // Starts from 10 coins, so that adding and overwriting give different results: 10 + 3 x 12 = 46,
  // where a plain write of the reward would leave 36.
  store.SetInt(Morvet::PreferenceKeys::Coins, 10);
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  // Published as the master client publishes: from its record.
  Morvet::GameManager* gmA = MatchRoom::Gm(a);
  gmA->GetPlayerInstance(a->client->LocalNumber())->AddStats(3, 0, 0, true);
  ASSERT_TRUE(room.RunUntil([&] { return room.AllOver(); }, 20));
  // Many frames pass with the game-over screen open. A reward paid on each frame, or paid twice,
  // would have pushed the store past 46 by now.
  room.RunFor(3);  // the screen stays
  Morvet::UIManager* hud = Hud(a);
  EXPECT_EQ(store.GetInt(Morvet::PreferenceKeys::Coins), 10 + 36);
  EXPECT_EQ(hud->coinsAwarded(), 36);
  EXPECT_EQ(hud->earnedText->text, "You earned 36 coins");
  EXPECT_TRUE(hud->gameOverPanel->activeSelf());
  EXPECT_FALSE(hud->rootPanel->activeSelf());
  EXPECT_FALSE(hud->mainPanel->activeSelf());
  EXPECT_EQ(hud->winningPlayerText->text, MatchRoom::Gm(a)->playerRankings.front());
  EXPECT_TRUE(hud->subTextObject->activeSelf()) << "not a draw";
  EXPECT_TRUE(hud->scoreboardObj->activeSelf()) << "the scoreboard shows with the return button";
  EXPECT_FALSE(hud->floatingUIPanel->activeSelf()) << "no name tag stands over the scoreboard";
  // Each client has its own store, and bob's had no coins written to it, so zero means that ann's
  // reward stayed on her client.
  EXPECT_EQ(b->context->Get<platform::PrefStore>().GetInt(Morvet::PreferenceKeys::Coins), 0) << "bob killed no one";
}

TEST_F(HudMatchTest, TheGameOverScoreboardFollowsTheRankingsAndStatsThatArriveAfterThem) {
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Morvet::GameManager* gmA = MatchRoom::Gm(a);
  // Two kills for bob before the end put him first in the rankings, although ann joined first.
  // Join order therefore cannot produce the expected rows by accident.
  gmA->GetPlayerInstance(b->client->LocalNumber())->AddStats(2, 0, 0, true);
  ASSERT_TRUE(room.RunUntil([&] { return room.AllOver(); }, 20));
  // The last kill of the match lands as the screen opens.
  gmA->GetPlayerInstance(a->client->LocalNumber())->AddStats(1, 0, 0, true);
  // The late kill is recorded on ann's client but read on bob's, so it needs time to cross. His
  // row for ann must then say 1, although the match was already over when it was added.
  room.RunFor(0.5);
  Morvet::UIManager* hud = Hud(b);
  std::vector<std::pair<std::string, std::string>> rows;
  // Walks the children in order and skips those without a ScoreboardItem. The order of the pairs
  // is thus the order on the screen, and each pair ties a name to the kills shown beside it.
  for (platform::Transform* t : hud->scoreboardContent->transform().children())
    if (auto* row = t->gameObject().GetComponent<Morvet::ScoreboardItem>())
      rows.emplace_back(row->represented->playerName, row->killsText->text);
  const std::vector<std::string>& rankings = MatchRoom::Gm(b)->playerRankings;
  ASSERT_EQ(rankings.size(), 2u);
  EXPECT_EQ(rankings.front(), "bob");
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"bob", "2"}, {"ann", "1"}}));
}

TEST(HudBoardsTest, EveryClientsGameOverBoardShowsTheBotsPublishedStats) {
  DressedMatchRoom room{3, 12};
  Peer* a = &room.Join("ann");
  Peer* b = &room.Join("bob");
  room.AddBots(1);
  room.Start();
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  room.RunFor(0.5);
  // The master client counts a bot's kills and deaths and publishes them in
  // the room; no kill message comes with them to refresh the other board.
  Morvet::GameManager* gmA = MatchRoom::Gm(a);
  ASSERT_EQ(gmA->bots.size(), 1u);
  gmA->bots[0]->AddStats(3, 1, 1, true);
  ASSERT_TRUE(room.RunUntil([&] { return room.AllOver(); }, 20));
  room.RunFor(0.5);
  const std::string bot = gmA->bots[0]->playerName;
  const auto rows = Hud(a)->ScoreboardRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.front(), (Morvet::UIManager::BoardRow{bot, "3", "1", "4"}));
  EXPECT_EQ(Hud(b)->ScoreboardRows(), rows) << "bob's board shows what ann's shows";
}

// InRankingOrder is static and needs no match. The rankings name only cat and ann, so those two
// come first in that order; bob and dan are not named and follow in the order of the records.
TEST(HudRanking, RecordsTakeTheRankingsOrderAndUnnamedOnesFollow) {
  auto record = [](int id, const char* name) {
    return std::make_shared<Morvet::PlayerInstance>(id, name, false, false, 0, Morvet::Cosmetics{}, 0);
  };
  const std::vector<Morvet::PlayerInstancePtr> records{record(1, "ann"), record(2, "bob"), record(3, "cat"),
                                                       record(4, "dan")};
  std::vector<std::string> names;
  for (const auto& p : Morvet::UIManager::InRankingOrder(records, {"cat", "ann"})) names.push_back(p->playerName);
  EXPECT_EQ(names, (std::vector<std::string>{"cat", "ann", "bob", "dan"}));
}

TEST_F(HudMatchTest, ACharacterMadeAfterTheHudStartedTakesItsSoundSetting) {
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Morvet::GameManager* gm = MatchRoom::Gm(a);
  Morvet::DataCarrier::Of(*a->context).SfxVolume = 0.25f;
  Hud(a)->muteSounds();
  Morvet::PlayerController* first = gm->ourPlayer.Get();
  ASSERT_TRUE(first && AusOf(first) && AusOf(first)->mute);
  first->health = 0;  // dies; a new character comes after the respawn time
  ASSERT_TRUE(room.RunUntil([&] { return gm->ourPlayer && gm->ourPlayer.Get() != first; }, 7));
  room.RunFor(0.2);
  Morvet::PlayerController* again = gm->ourPlayer.Get();
  ASSERT_TRUE(AusOf(again));
  EXPECT_TRUE(AusOf(again)->mute) << "muted on the HUD, so muted";
  EXPECT_FLOAT_EQ(AusOf(again)->volume, 0.25f);
  again->Hurt(MatchRoom::Gm(b)->ourPlayer->playerID(), 5, false);  // a hurt sound, silent
  EXPECT_FLOAT_EQ(AusOf(again)->effectiveVolume(), 0);
  Hud(a)->muteSounds();
  EXPECT_FALSE(AusOf(again)->mute);
}

TEST_F(HudMatchTest, TheViewPlaysHurtAndThrowSoundsOnTheCharacterOnEveryClient) {
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Morvet::PlayerController* own = MatchRoom::Gm(a)->ourPlayer.Get();
  Morvet::PlayerController* copy = nullptr;
  for (auto& r : MatchRoom::Gm(b)->playerControllers)
    if (r && r->playerID() == own->playerID()) copy = r.Get();
  ASSERT_TRUE(own && copy && AusOf(own) && AusOf(copy));
  auto played = [](Morvet::PlayerController* pc, const std::string& prefix) {
    for (const auto& shot : AusOf(pc)->oneShots())
      if (shot.clip && shot.clip->path.rfind(prefix, 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(room.RunUntil([&] { return !own->invulnerable(); }, 10));
  own->Hurt(MatchRoom::Gm(b)->ourPlayer->playerID(), 5, false);
  EXPECT_TRUE(played(own, "sounds/sfx/hurt_"));
  ASSERT_GT(own->curGrenadeCount, 0);
  own->OwnerThrowGrenade();
  bool heard = false, seen = false;
  EXPECT_TRUE(room.RunUntil(
      [&] {
        heard = heard || played(own, "sounds/sfx/grenade_throw");
        seen = seen || played(copy, "sounds/sfx/grenade_throw");
        return heard && seen;
      },
      3))
      << "the thrower hears its throw (" << heard << ") and so does every client that sees it (" << seen << ")";
}

TEST_F(HudMatchTest, OnlyTheShooterSeesAHitMarkAndHearsTheHitSoundWhenItsHitLands) {
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Morvet::PlayerController* ann = MatchRoom::Gm(a)->ourPlayer.Get();
  Morvet::PlayerController* annOnB = nullptr;
  for (auto& r : MatchRoom::Gm(b)->playerControllers)
    if (r && r->playerID() == ann->playerID()) annOnB = r.Get();
  ASSERT_TRUE(ann && annOnB);
  ASSERT_TRUE(room.RunUntil([&] { return !ann->invulnerable() && !annOnB->invulnerable(); }, 10));
  Morvet::UIManager* shooter = Hud(b);
  Morvet::UIManager* target = Hud(a);
  ASSERT_TRUE(shooter->hitSFX) << "the content names a hit sound";
  auto heard = [](Morvet::UIManager* hud) {
    for (const auto& shot : hud->mainAus->oneShots())
      if (shot.clip == hud->hitSFX) return true;
    return false;
  };
  const int bob = MatchRoom::Gm(b)->ourPlayer->playerID();
  // bob's shot lands on ann: each client applies the hit to its own copy.
  annOnB->Hurt(bob, 5, false);
  ann->Hurt(bob, 5, false);
  EXPECT_TRUE(heard(shooter));
  EXPECT_TRUE(shooter->hitMark->gameObject().activeSelf());
  EXPECT_FALSE(heard(target)) << "the one hit hears its hurt sound, not the shooter's";
  EXPECT_FALSE(target->hitMark->gameObject().activeSelf());
  room.RunFor(Morvet::UIManager::kHitMarkSeconds + 0.1);
  EXPECT_FALSE(shooter->hitMark->gameObject().activeSelf()) << "the mark lasts a moment";
}

TEST_F(HudMatchTest, AnEmoteShowsOverTheCharacterOnEveryClientAndOthersBubblesOpenTowardTheMiddle) {
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Morvet::GameManager* gm = MatchRoom::Gm(a);
  const int id = gm->ourPlayer->playerID();
  Morvet::PlayerController* copy = nullptr;
  for (auto& r : MatchRoom::Gm(b)->playerControllers)
    if (r && r->playerID() == id) copy = r.Get();
  ASSERT_TRUE(copy);
  Morvet::EmotePopup* own = Morvet::EmotePopupOf(*gm->ourPlayer);
  Morvet::EmotePopup* seen = Morvet::EmotePopupOf(*copy);
  ASSERT_TRUE(own && seen) << "every character gets a bubble when it starts";
  gm->DoEmote(1);
  room.RunFor(0.3);
  EXPECT_TRUE(own->rootFlipper->activeSelf());
  EXPECT_TRUE(seen->rootFlipper->activeSelf());
  EXPECT_EQ(seen->emoteRend->sprite, seen->emotes[1]);
  gm->DoEmote(2);  // within the cooldown
  room.RunFor(0.3);
  EXPECT_EQ(seen->emoteRend->sprite, seen->emotes[1]);

  // On both screens the bubble's lower edge stands above the character's bar
  // (the bar is drawn over the scene and would cover it).
  for (auto [client, popup, who] : {std::tuple{a, own, gm->ourPlayer.Get()}, std::tuple{b, seen, copy}}) {
    float barTop = 0;
    ASSERT_TRUE(Morvet::FloatingBarTop(*who, barTop));
    const platform::Camera* view = platform::Camera::main(client->context->world());
    const platform::Sprite& bubble = popup->rootFlipper->GetComponent<platform::SpriteRenderer>()->sprite;
    const platform::Vec3 lowerEdge = popup->transform().position() -
                                     platform::Vec3{0, bubble.pixelSize.y * bubble.pivot.y / bubble.pixelsPerUnit, 0};
    EXPECT_GE(view->WorldToScreenPoint(lowerEdge).y, barTop - 0.5f);
    EXPECT_LT(view->WorldToScreenPoint(lowerEdge).y, barTop + 20) << "and stays close over it";
  }

  // On bob's screen: right of the middle mirrors the bubble, left does not.
  platform::Camera* cam = platform::Camera::main(b->context->world());
  ASSERT_TRUE(cam);
  const platform::Vec3 c = cam->transform().position();
  for (float side : {1.0f, -1.0f}) {
    cam->transform().SetPosition({copy->transform().position().x - side * cam->worldWidth() / 4, c.y, c.z});
    seen->Update();
    EXPECT_EQ(seen->rootFlipper->transform().localScale.x, -side);
    EXPECT_EQ(seen->emoteRend->flipX, side < 0);
  }
}

}  // namespace

TEST_F(HudMatchTest, TheBarsOfTwoCharactersOnOneSpotDoNotRunTogether) {
  ASSERT_TRUE(room.RunUntil([&] { return room.AllStarted(); }, 10));
  Morvet::PlayerController* ann = MatchRoom::Gm(a)->ourPlayer.Get();
  Morvet::PlayerController* bob = MatchRoom::Gm(b)->ourPlayer.Get();
  ASSERT_TRUE(ann && bob);
  auto bars = [&] {
    std::vector<platform::Rect> rects;
    for (auto* bar : a->context->world().FindObjectsOfType<Morvet::FloatingBar>())
      rects.push_back(bar->GetComponent<platform::RectTransform>()->ScreenRect());
    return rects;
  };
  // Ann steps onto the spot where she sees bob; on her screen their bars stack.
  Morvet::PlayerController* bobSeen = nullptr;
  for (auto& r : MatchRoom::Gm(a)->playerControllers)
    if (r && r->playerID() == bob->playerID()) bobSeen = r.Get();
  ASSERT_TRUE(bobSeen);
  ann->Teleport(bobSeen->transform().position());
  room.RunFor(0.1);
  const platform::Camera* cam = platform::Camera::main(a->context->world());
  ASSERT_TRUE(cam);
  const auto rects = bars();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[0].min.y, rects[1].min.y, 1) << "both at the heads' height";
  EXPECT_GE(std::abs(rects[0].min.x - rects[1].min.x), rects[0].size.x - 0.5f) << "side by side";
  const float spot = (cam->WorldToScreenPoint(ann->transform().position()).x +
                      cam->WorldToScreenPoint(bobSeen->transform().position()).x) /
                     2;
  EXPECT_NEAR((rects[0].center().x + rects[1].center().x) / 2, spot, 10) << "around the spot";
}
