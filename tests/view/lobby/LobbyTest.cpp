// Custom games on harness clients that each run the real menu scene: the
// lobby browser and its entries, the room screen (host first, own name,
// kick buttons, start rule), the owner's start with and without bots, a kick,
// the owner leaving, the weapon used up at the game's load, the room chat
// (history batch, escaping, own colours) and the arrow selector.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "localization/Locale.h"
#include "network/Network.h"
#include "persistence/DataCarrier.h"
#include "platform/core/World.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "scenes/MainMenuScene.h"
#include "sim/online/Connector.h"
#include "sim/online/OnlineSettings.h"
#include "sim/room/RoomKeys.h"
#include "support/NetHarness.h"
#include "view/lobby/ChatSystem.h"
#include "view/lobby/LobbyBrowserUI.h"
#include "view/lobby/LobbyItems.h"
#include "view/lobby/SelectorUI.h"
#include "view/menu/SampleMainMenu.h"

using Morvet::ChatSystem;
using Morvet::Connector;
using Morvet::CustomGamePlayerItem;
using Morvet::LobbyBrowserUI;
using Morvet::RoomItem;

namespace {

// A step of 1/30 second sets the scale of the waits below: three seconds are about 90 steps.
test::HarnessOptions Fast() {
  test::HarnessOptions o;
  o.frameSeconds = 1.0 / 30;
  return o;
}

// Counts how often the chosen weapon is used up.
class CountingChoices : public Morvet::CharacterChoices {
 public:
  int CharacterCount() const override { return 3; }
  int HatCount() const override { return 2; }
  int ChosenWeapon() const override { return 2; }
  void RemoveWeapon() override { ++removed; }
  int removed = 0;
};

class LobbyTest : public ::testing::Test {
 protected:
  using Peer = test::NetHarness::Peer;

  // A client in the real menu scene, connected and in the lobby.
  Peer& AddInLobby(const std::string& name) {
    // The order matters here: the online settings are declared before they are set, and both
    // settings and the Game scene are in place before the menu scene loads and can use them.
    Peer& p = h.AddClient(name);
    platform::Context& ctx = *p.context;
    Morvet::DeclareOnlineSettings();
    auto& settings = ctx.Get<platform::Settings>();
    settings.Set("online.createBots", "false");
    settings.Set("online.gameScene", "Game");
    ctx.Get<Morvet::ConnectionSettings>().nickname = name;
    // Stands in for the real game scene with a single marker object. InGame looks for that marker,
    // so the tests can see that the game loaded without running a match.
    ctx.scenes().Register("Game", [](platform::World& w) { w.CreateObject("GameMarker"); });
    Morvet::RegisterMainMenuScene(ctx);
    ctx.scenes().LoadScene(Morvet::kMainMenuScene);
    h.Step(2);
    // The menu names the player from the store; the tests want their own names.
    p.client->SetNickname(name);
    ctx.Get<Morvet::ConnectionSettings>().nickname = name;
    // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
    // return void.
    EXPECT_TRUE(RunFor(5, [&] { return p.client->InLobby(); })) << name;
    return p;
  }

  // These accessors dereference the result without a check. They are valid only for a client whose
  // menu scene has been loaded, which AddInLobby does.
  static Connector& Con(Peer& p) { return *Connector::instance(*p.context); }
  static LobbyBrowserUI& Lobby(Peer& p) { return *LobbyBrowserUI::instance(*p.context); }
  static ChatSystem& Chat(Peer& p) { return *Lobby(p).chatSystem.Get(); }
  static bool InGame(Peer& p) { return p.context->world().Find("GameMarker") != nullptr; }
  static std::string Text(const platform::Ref<platform::Text>& t) { return t.Get() ? t->text : "<none>"; }
  // Expected texts are looked up in the client's own locale, so the comparisons do not depend on
  // which language is active.
  static std::string Lookup(Peer& p, const char* key) {
    return Morvet::Localization::Locale::Of(*p.context).Lookup(key);
  }

  // The live entries under a list's handler.
  template <class Item>
  static std::vector<Item*> Entries(const platform::Ref<platform::GameObject>& handler) {
    // Entries come in child order, which the tests read as screen order: index 0 is the top one.
    // Children that are destroyed or inactive but still attached are left out, so the size is the
    // number of entries a player would see.
    std::vector<Item*> out;
    for (platform::Transform* t : handler->transform().children())
      if (!t->gameObject().IsDestroyed() && t->gameObject().activeSelf())
        if (Item* i = t->gameObject().GetComponent<Item>()) out.push_back(i);
    return out;
  }
  static std::vector<RoomItem*> Rooms(Peer& p) { return Entries<RoomItem>(Lobby(p).roomItemHandler); }
  static std::vector<CustomGamePlayerItem*> Players(Peer& p) {
    return Entries<CustomGamePlayerItem>(Lobby(p).playerItemHandler);
  }
  static std::vector<std::string> Names(Peer& p) {
    std::vector<std::string> out;
    for (auto* i : Players(p)) out.push_back(i->playerNameText->text);
    return out;
  }
  static bool KickShown(CustomGamePlayerItem* i) { return i->kickBTN->gameObject().activeSelf(); }
  static bool StartEnabled(Peer& p) { return Lobby(p).startBTN->interactable; }
  static Morvet::SampleMainMenu& Menu(Peer& p) {
    return *p.context->world().FindObjectOfType<Morvet::SampleMainMenu>();
  }
  // The main menu's one-shot message popup.
  static std::string Popup(Peer& p) {
    return Text(p.context->world().FindObjectOfType<Morvet::SampleMainMenu>()->messagePopupText);
  }

  // Steps the harness until the condition holds and returns false when the time runs out. The
  // seconds become a whole number of steps, rounded down. Not to be confused with h.RunFor, which
  // takes no condition and always spends the whole time.
  bool RunFor(double seconds, const std::function<bool()>& done) {
    return h.RunUntil(done, static_cast<int>(seconds / h.frameSeconds()));
  }
  // `owner` creates a custom game (connector operation) and is in it.
  void Create(Peer& owner, int map, int size, bool bots) {
    // A fatal check in a helper leaves only the helper, not the test that called it. If the room
    // is not created, the test goes on and its later checks fail as well, so the first failure is
    // the one to read.
    Con(owner).CreateCustomGame(map, size, bots);
    ASSERT_TRUE(RunFor(3, [&] { return Con(owner).isInCustomGame(); }));
  }
  // `guest` opens the browser and joins `room` through its entry.
  void JoinFromBrowser(Peer& guest, const std::string& room) {
    // Hides the panel first, so that finding it active after the click proves that the menu button
    // opened it.
    Lobby(guest).panel->SetActive(false);
    Menu(guest).customMatchBTN->Click();
    ASSERT_TRUE(Lobby(guest).panel->activeSelf());
    ASSERT_TRUE(RunFor(3, [&] {
      for (RoomItem* r : Rooms(guest))
        if (r->nameText->text == room) return true;
      return false;
    })) << room;
    // Asks for the entries again after the wait, rather than keeping a pointer found during it,
    // and presses the real join button of the one with the wanted name.
    for (RoomItem* r : Rooms(guest))
      if (r->nameText->text == room) r->joinBTN->Click();
    ASSERT_TRUE(RunFor(3, [&] { return Con(guest).isInCustomGame(); }));
  }

  test::NetHarness h{Fast()};
};

TEST_F(LobbyTest, BrowserShowsTheCustomGamesAndJoinsOnlyOpenOnes) {
  Peer& ann = AddInLobby("ann");
  Peer& bob = AddInLobby("bob");
  LobbyBrowserUI& lobby = Lobby(ann);
  EXPECT_EQ(Text(lobby.listStatusText), Lookup(ann, "lobby_panel_warning"));
  EXPECT_TRUE(Rooms(ann).empty());

  // Map 1 and size 3 return in the entry as the second map name and "1/3". The game carries its
  // owner's nickname as its name.
  Create(bob, 1, 3, false);
  ASSERT_TRUE(RunFor(3, [&] { return Rooms(ann).size() == 1; }));
  EXPECT_EQ(Text(lobby.listStatusText), "");
  RoomItem* r = Rooms(ann)[0];
  EXPECT_EQ(r->nameText->text, "bob");
  EXPECT_EQ(r->mapText->text, Con(ann).maps.at(1));
  EXPECT_EQ(r->playerNumberText->text, "1/3");
  EXPECT_EQ(r->statusText->text, Lookup(ann, "room_item_open"));
  EXPECT_TRUE(r->joinBTN->interactable);

  // A game that has started (closed) is listed but cannot be joined.
  bob.client->SetRoomOpen(false);
  // Waits for the listing to report the room closed, not just for one entry, since one was there
  // before. The entry is then fetched again instead of trusting the old pointer.
  ASSERT_TRUE(RunFor(3, [&] { return Rooms(ann).size() == 1 && !Rooms(ann)[0]->info.open; }));
  r = Rooms(ann)[0];
  EXPECT_EQ(r->statusText->text, Lookup(ann, "room_item_started"));
  EXPECT_FALSE(r->joinBTN->interactable);

  // A map index from another client outside the catalogue shows as unknown.
  Peer& cat = AddInLobby("cat");
  // Creates the room through the network client and bypasses the connector, so that it can carry
  // map 99. The map and the matchmaking flag are also named as listed properties, because the
  // browser needs them without joining the room.
  net::RoomOptions o;
  o.maxPlayers = 2;
  o.initial = {{Morvet::RoomKeys::map, std::int32_t{99}}, {Morvet::RoomKeys::isInMatchmaking, false}};
  o.listed = {Morvet::RoomKeys::map, Morvet::RoomKeys::isInMatchmaking};
  cat.client->CreateRoom("odd", o);
  ASSERT_TRUE(RunFor(3, [&] { return Rooms(ann).size() == 2; }));
  for (RoomItem* i : Rooms(ann))
    if (i->nameText->text == "odd") {
      EXPECT_EQ(i->mapText->text, Morvet::kUnknownMapName);
    }

  // Both gone: the warning is back.
  bob.client->LeaveRoom();
  cat.client->LeaveRoom();
  // Each room had a single player, so both rooms end when their creators leave, and the list is
  // empty again.
  ASSERT_TRUE(RunFor(3, [&] { return Rooms(ann).empty(); }));
  EXPECT_EQ(Text(lobby.listStatusText), Lookup(ann, "lobby_panel_warning"));
}

TEST_F(LobbyTest, RoomScreenListsTheHostFirstAndKickButtonsOnlyOnTheOwnersScreen) {
  Peer& ann = AddInLobby("ann");
  Peer& bob = AddInLobby("bob");
  Create(ann, 0, 3, false);
  EXPECT_EQ(Names(ann), std::vector<std::string>{"ann"});
  EXPECT_FALSE(StartEnabled(ann)) << "alone without bots";
  EXPECT_EQ(Text(Lobby(ann).currentNumberOfPlayersInRoomText), Lookup(ann, "custom_room_head_players") + " (1/3)");
  EXPECT_EQ(Text(Lobby(ann).enableBotsText), "No");
  EXPECT_EQ(Text(Lobby(ann).chosenPlayerNumberText), "3");
  // The room screen's panel is opaque over its whole inside: nothing under it shows through.
  platform::Transform* face = ann.context->world().Find("CustomGameRoom")->transform().Find("Panel")->Find("Face");
  ASSERT_NE(face, nullptr);
  auto* faceImage = face->gameObject().GetComponent<platform::Image>();
  ASSERT_NE(faceImage, nullptr);
  EXPECT_FLOAT_EQ(faceImage->color.a, 1);
  EXPECT_TRUE(face->gameObject().activeInHierarchy());

  JoinFromBrowser(bob, "ann");
  ASSERT_TRUE(RunFor(2, [&] { return Players(ann).size() == 2 && Players(bob).size() == 2; }));
  for (Peer* p : {&ann, &bob}) {
    SCOPED_TRACE(p->name);
    EXPECT_EQ(Names(*p), (std::vector<std::string>{"ann", "bob"}));
    auto items = Players(*p);
    EXPECT_TRUE(items[0]->hostIndicator->activeSelf());
    EXPECT_FALSE(items[1]->hostIndicator->activeSelf());
    // Own name in the own colour.
    CustomGamePlayerItem* own = items[p == &ann ? 0 : 1];
    EXPECT_EQ(own->playerNameText->color, own->ownerColor);
  }
  EXPECT_FALSE(KickShown(Players(ann)[0])) << "never on one's own entry";
  EXPECT_TRUE(KickShown(Players(ann)[1]));
  EXPECT_FALSE(KickShown(Players(bob)[0]));
  EXPECT_FALSE(KickShown(Players(bob)[1]));
  EXPECT_TRUE(StartEnabled(ann));
  EXPECT_FALSE(StartEnabled(bob)) << "only the owner starts";
  EXPECT_EQ(Text(Lobby(ann).currentNumberOfPlayersInRoomText), Lookup(ann, "custom_room_head_players") + " (2/3)");
  ASSERT_FALSE(Chat(ann).lines().empty());
  EXPECT_EQ(Chat(ann).lines().back().text, "bob joined the game.");
  EXPECT_TRUE(Chat(ann).lines().back().system);

  // The owner kicks bob: he is back in the browser with a message.
  Players(ann)[1]->kickBTN->Click();
  ASSERT_TRUE(RunFor(3, [&] { return !bob.client->InRoom() && Lobby(bob).panel->activeSelf(); }));
  ASSERT_TRUE(RunFor(1, [&] { return Popup(bob) == Morvet::kKickedMessage; })) << Popup(bob);
  ASSERT_TRUE(RunFor(2, [&] { return Players(ann).size() == 1; }));
  EXPECT_EQ(Chat(ann).lines().back().text, "bob was removed from the game.") << "the host is told the kick took";
  EXPECT_TRUE(Chat(ann).lines().back().negative);
  EXPECT_FALSE(StartEnabled(ann));
  // bob cannot come straight back.
  net::RoomInfo game;
  game.name = ann.client->CurrentRoom()->name;
  Con(bob).JoinCustomGame(game);
  h.RunFor(1);
  EXPECT_FALSE(bob.client->InRoom());
  EXPECT_EQ(Players(ann).size(), 1u);
  EXPECT_NE(Popup(bob).find("removed"), std::string::npos) << Popup(bob);
}

TEST_F(LobbyTest, AnOwnerAloneWithBotsStartsAtOnceAndTheWeaponIsUsedUpAtTheLoad) {
  Peer& ann = AddInLobby("ann");
  CountingChoices choices;
  Con(ann).characterSelector = &choices;
  // One human in a game of four with bots: the start need not wait for anyone, and the three free
  // places become the three bots checked below.
  Create(ann, 2, 4, true);
  EXPECT_TRUE(StartEnabled(ann));
  EXPECT_EQ(Text(Lobby(ann).enableBotsText), "Yes");
  Lobby(ann).startBTN->Click();
  Lobby(ann).startBTN->Click();  // a second press adds nothing and uses nothing up
  // Read right after the clicks, before any step has run, so the load cannot have happened yet.
  EXPECT_EQ(choices.removed, 0) << "not before the game loads";
  ASSERT_TRUE(RunFor(3, [&] { return InGame(ann); }));
  EXPECT_EQ(choices.removed, 1);
  EXPECT_EQ(Morvet::BotsFromRoom(ann.client->RoomProperties()).size(), 3u);
  // The room is closed once the game has started, which is what makes other browsers list it as
  // started.
  EXPECT_FALSE(ann.client->CurrentRoom()->open);
}

TEST_F(LobbyTest, AStartPressedEarlyLoadsWhenTheLastHumanJoins) {
  Peer& ann = AddInLobby("ann");
  Peer& bob = AddInLobby("bob");
  Peer& cat = AddInLobby("cat");
  Peer& dan = AddInLobby("dan");
  CountingChoices choices;
  Con(ann).characterSelector = &choices;
  Create(ann, 0, 4, false);
  JoinFromBrowser(bob, "ann");
  JoinFromBrowser(cat, "ann");
  ASSERT_TRUE(RunFor(2, [&] { return Players(ann).size() == 3; }));
  ASSERT_TRUE(StartEnabled(ann));
  // Pressed with three of four places taken and bots off. The press is remembered: nothing loads
  // yet, and when dan fills the last place all four clients load without another click.
  Lobby(ann).startBTN->Click();
  // Gives a wrong early load time to show itself. The checks after it are that nothing has
  // happened, which an immediate check could not prove.
  h.RunFor(1.5);
  EXPECT_FALSE(InGame(ann)) << "three of four";
  EXPECT_TRUE(Morvet::BotsFromRoom(ann.client->RoomProperties()).empty());
  JoinFromBrowser(dan, "ann");
  ASSERT_TRUE(RunFor(3, [&] { return InGame(ann) && InGame(bob) && InGame(cat) && InGame(dan); }));
  // Only ann's connector was given the counting choices, so this is her weapon alone, used up once
  // although she pressed long before the load.
  EXPECT_EQ(choices.removed, 1);
}

TEST_F(LobbyTest, WhenTheOwnerLeavesTheNewMasterCanStartAndAnEarlierStartDoesNotCarryOver) {
  Peer& ann = AddInLobby("ann");
  Peer& bob = AddInLobby("bob");
  Peer& cat = AddInLobby("cat");
  CountingChoices choices;
  Con(ann).characterSelector = &choices;
  Create(ann, 0, 3, false);
  JoinFromBrowser(bob, "ann");
  JoinFromBrowser(cat, "ann");
  ASSERT_TRUE(RunFor(2, [&] { return Players(bob).size() == 3; }));
  EXPECT_FALSE(StartEnabled(bob));
  ann.client->LeaveRoom();
  // Either of the two guests may become the new master, so the test accepts both and carries on
  // with whichever it is.
  ASSERT_TRUE(RunFor(3, [&] { return bob.client->IsMasterClient() || cat.client->IsMasterClient(); }));
  Peer& master = bob.client->IsMasterClient() ? bob : cat;
  // The new master can start with two of three places taken, just as an owner with one guest can.
  ASSERT_TRUE(RunFor(1, [&] { return StartEnabled(master); }));
  EXPECT_TRUE(Players(master)[0]->hostIndicator->activeSelf());
  // The host comes first in the list, so the new master has moved to the top of their own screen,
  // with the kick button now on the other entry only.
  EXPECT_EQ(Players(master)[0]->playerNameText->text, master.name);
  EXPECT_FALSE(KickShown(Players(master)[0]));
  EXPECT_TRUE(KickShown(Players(master)[1]));
  EXPECT_EQ(choices.removed, 0) << "ann left before any game loaded";
  EXPECT_FALSE(InGame(master));
}

TEST_F(LobbyTest, TheChatInputShowsItsLengthNearTheLimitAndMarksTheLimit) {
  Peer& ann = AddInLobby("ann");
  Create(ann, 0, 3, false);
  ChatSystem& chat = Chat(ann);
  ASSERT_TRUE(chat.lengthShown && chat.inputField);
  const int limit = chat.inputField->characterLimit;
  ASSERT_GT(limit, ChatSystem::kLengthShownFrom);
  struct Case {
    std::string typed;
    std::string shown;
    bool atLimit;
  } cases[] = {
      {std::string(static_cast<std::size_t>(limit - 41), 'a'), "", false},
      {std::string(static_cast<std::size_t>(limit - 40), 'a'), std::to_string(limit - 40) + "/" + std::to_string(limit),
       false},
      {std::string(static_cast<std::size_t>(limit - 10), 'a') + "\u00e9\u00e9",  // characters, not bytes
       std::to_string(limit - 8) + "/" + std::to_string(limit), false},
      {std::string(static_cast<std::size_t>(limit + 50), 'a'), std::to_string(limit) + "/" + std::to_string(limit),
       true},  // cut at the limit, and marked
  };
  for (const Case& c : cases) {
    chat.inputField->SetText(c.typed);
    h.Step();
    EXPECT_EQ(chat.lengthShown->text, c.shown) << c.typed.size() << " bytes";
    EXPECT_EQ(chat.lengthShown->color == chat.negativeNotifColor, c.atLimit) << c.typed.size() << " bytes";
  }
}

TEST_F(LobbyTest, ChatShowsTheHistoryBatchWholeEscapesMarkupAndUsesOwnColoursForANamesake) {
  Peer& ann = AddInLobby("ann");
  Peer& bob = AddInLobby("bob");
  Create(ann, 0, 3, false);
  ChatSystem& chat = Chat(ann);
  // The chat connects separately from the room, so being in the custom game is not enough for
  // sending yet.
  ASSERT_TRUE(RunFor(3, [&] { return chat.CanChat(); }));
  EXPECT_TRUE(chat.sendButton->interactable);
  EXPECT_FALSE(chat.loadingIndicator->activeSelf());

  // An empty input is not sent.
  chat.SendChatMessage();
  // Six lines, one with markup; bob joins and gets the last five as one batch.
  for (const char* text : {"one", "two", "three", "four", "<color=#FF0000>five</color>", "<size=90>six"}) {
    chat.inputField->SetText(text);
    chat.sendButton->Click();
    EXPECT_EQ(chat.inputField->text(), "");
  }
  // Exactly six lines also shows that the empty message sent above was dropped; it would have been
  // the seventh.
  ASSERT_TRUE(RunFor(2, [&] { return chat.lines().size() == 6; }));
  JoinFromBrowser(bob, "ann");
  ChatSystem& bobChat = Chat(bob);
  // Six lines were sent and five arrive, so "one" is the line that falls out of the history. Bob
  // was not in the room when they were written, so none of them can have reached him live.
  ASSERT_TRUE(RunFor(3, [&] { return bobChat.lines().size() == 5; }));
  std::vector<std::string> texts;
  for (auto& l : bobChat.lines()) {
    texts.push_back(l.text);
    EXPECT_EQ(l.from, "ann");
    EXPECT_FALSE(l.ours);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"two", "three", "four", "<color=#FF0000>five</color>", "<size=90>six"}));
  // What ann typed shows as she typed it; only the system's tags colour it.
  const std::string shown = bobChat.messageDisplay->VisibleText();
  EXPECT_NE(shown.find("ann: <color=#FF0000>five</color>"), std::string::npos) << shown;
  EXPECT_NE(shown.find("ann: <size=90>six"), std::string::npos) << shown;
  // A size tag that took effect would give its run the size 90. Size 0 on every run shows that the
  // typed tag stayed plain text, also for whatever follows it.
  for (const auto& run : bobChat.messageDisplay->Runs()) EXPECT_EQ(run.size, 0) << run.text;

  // A chat member named like bob writes: bob's screen shows it in the own colours.
  net::ChatClient& twin = h.AddChatClient(nullptr);
  twin.Connect("embedded", "arena-chat", "0.1", "bob");
  ASSERT_TRUE(RunFor(2, [&] { return twin.IsConnected(); }));
  twin.Subscribe("ann", 0);
  // Gives the subscription a few steps to take effect before the message is published.
  h.Step(3);
  twin.Publish("ann", "same name");
  ASSERT_TRUE(RunFor(2, [&] { return bobChat.lines().back().text == "same name"; }));
  // Whether a line is one's own is decided by the sender's name, so a namesake's line counts as
  // bob's own on his screen, although he did not write it.
  EXPECT_TRUE(bobChat.lines().back().ours);
  EXPECT_NE(bobChat.messageDisplay->text.find("<color=#" + platform::ColorToHexRGBA(bobChat.ourColor) + ">bob</color>"),
            std::string::npos);

  // Leaving the room ends the chat: nothing can be sent, the indicator shows.
  bob.client->LeaveRoom();
  ASSERT_TRUE(RunFor(2, [&] { return !bobChat.CanChat(); }));
  // The chat is already closed at this point; one more step lets the button and the indicator
  // follow.
  h.Step();
  EXPECT_FALSE(bobChat.sendButton->interactable);
  EXPECT_TRUE(bobChat.loadingIndicator->activeSelf());
}

TEST_F(LobbyTest, WithoutAChatApplicationIdNothingConnects) {
  Peer& ann = AddInLobby("ann");
  // Cleared before the room is created, because entering the custom game is what would start the
  // chat connection. The client is then never made, and the screen stays as it is while loading.
  Chat(ann).appId.clear();
  Create(ann, 0, 2, false);
  h.RunFor(1);
  EXPECT_FALSE(Chat(ann).CanChat());
  EXPECT_EQ(Chat(ann).chatClient, nullptr);
  EXPECT_FALSE(Chat(ann).sendButton->interactable);
  EXPECT_TRUE(Chat(ann).loadingIndicator->activeSelf());
}

TEST_F(LobbyTest, RefusalsReachThePopupAndPublicRoomsHaveNoChat) {
  Peer& ann = AddInLobby("ann");
  Peer& bob = AddInLobby("bob");
  Peer& twin = AddInLobby("twin");
  Create(ann, 0, 2, false);
  // A game named like a running one is refused.
  twin.client->SetNickname("ann");
  Con(twin).CreateCustomGame(0, 2, false);
  ASSERT_TRUE(RunFor(3, [&] { return Popup(twin) == LobbyBrowserUI::kCreationFailed; })) << Popup(twin);
  EXPECT_FALSE(twin.client->InRoom());
  // A join the service refuses (the game is full) shows the service's message.
  JoinFromBrowser(bob, "ann");
  // Waits until this client's own browser shows 2/2, so the game is known to be full before the
  // join is tried.
  ASSERT_TRUE(RunFor(3, [&] { return Rooms(twin).size() == 1 && Rooms(twin)[0]->playerNumberText->text == "2/2"; }));
  // Goes through the connector with the listed info instead of the entry's button, so the refusal
  // comes from the service and not from the screen.
  Con(twin).JoinCustomGame(Rooms(twin)[0]->info);
  // The earlier refusal is still in the popup, so the wait asks for a message that is neither
  // empty nor that one. The service's wording is left open.
  ASSERT_TRUE(RunFor(3, [&] { return !Popup(twin).empty() && Popup(twin) != LobbyBrowserUI::kCreationFailed; }));
  EXPECT_FALSE(twin.client->InRoom());
  EXPECT_TRUE(Con(twin).tryingToJoinCustom) << "no automatic retry for a custom game";

  // In a public room neither notices nor a chat connection.
  bob.client->LeaveRoom();
  ann.client->LeaveRoom();
  // Both clients must be back in the Ready state before they look for a match; leaving a room
  // takes some steps.
  ASSERT_TRUE(RunFor(3, [&] {
    return ann.client->State() == net::ClientState::Ready && bob.client->State() == net::ClientState::Ready;
  }));
  Con(ann).FindMatch();
  ASSERT_TRUE(RunFor(3, [&] { return ann.client->InRoom(); }));
  Con(bob).FindMatch();
  ASSERT_TRUE(RunFor(3, [&] { return bob.client->InRoom() && ann.client->CurrentRoom()->PlayerCount() == 2; }));
  h.RunFor(1);
  // The second player's arrival would have added a notice in a custom game, so an empty chat after
  // another second is a real check.
  EXPECT_TRUE(Chat(ann).lines().empty());
  EXPECT_FALSE(Chat(ann).CanChat());
}

TEST(SelectorUITest, StepsStopAtTheEndsWithoutLoopAndWrapWithIt) {
  platform::Context ctx;
  platform::ContextScope scope(ctx);
  auto* o = ctx.world().CreateObject("Selector");
  auto* s = o->AddComponent<Morvet::SelectorUI>();
  auto* next = ctx.world().CreateObject("Next")->AddComponent<platform::Button>();
  auto* prev = ctx.world().CreateObject("Prev")->AddComponent<platform::Button>();
  auto* value = ctx.world().CreateObject("Value")->AddComponent<platform::Text>();
  s->next = next;
  s->prev = prev;
  s->valueText = value;
  s->items = {{"two", 2, {}}, {"four", 4, {}}, {"six", 6, {}}};
  int changes = 0;
  s->onChangeSelected.Add([&] { ++changes; });
  // The first frame lets the selector start and show its initial state before the steps begin.
  ctx.Tick(0.016f);
  struct Step {
    bool loop;
    bool forward;
    int selected;  // after the step
    int changes;   // raised so far
    bool nextOn, prevOn;
  };
  // The rows build on each other: each one starts from the selection and the number of changes the
  // row before left behind, so they cannot be reordered. A step blocked at an end must not raise a
  // change, which is why 2 appears twice in a row.
  const Step steps[] = {
      {false, false, 0, 0, true, false},  // at the start: prev does nothing and is greyed out
      {false, true, 1, 1, true, true},   {false, true, 2, 2, false, true},
      {false, true, 2, 2, false, true},  // at the end: next does nothing
      {true, true, 0, 3, false, true},   // with loop it wraps (buttons keep their state)
      {true, false, 2, 4, false, true},
  };
  for (const Step& k : steps) {
    SCOPED_TRACE(testing::Message() << "loop " << k.loop << " forward " << k.forward << " -> " << k.selected);
    s->loop = k.loop;
    k.forward ? s->Next() : s->Prev();
    // The text and the buttons are read only after a frame, so the test also holds if the selector
    // refreshes them in its update.
    ctx.Tick(0.016f);
    EXPECT_EQ(s->curSelected, k.selected);
    EXPECT_EQ(changes, k.changes);
    // The text shows the value of the item and not its name: "4" for the entry named "four".
    EXPECT_EQ(value->text, std::to_string(s->items[static_cast<std::size_t>(k.selected)].value));
    EXPECT_EQ(next->interactable, k.nextOn);
    EXPECT_EQ(prev->interactable, k.prevOn);
  }
}

}  // namespace
