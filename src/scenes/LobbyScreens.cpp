#include "scenes/LobbyScreens.h"

#include "platform/core/Context.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsTable.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "scenes/MenuBuilder.h"
#include "sim/online/Connector.h"
#include "view/lobby/ChatSystem.h"
#include "view/lobby/LobbyBrowserUI.h"
#include "view/lobby/LobbyItems.h"
#include "view/lobby/SelectorUI.h"
#include "view/menu/SampleMainMenu.h"

namespace Morvet {

namespace {

using platform::Color;
using platform::GameObject;
using platform::TextAlignment;
using platform::Vec2;
// Anchor at the middle of the left edge: the x positions of row columns count from the row's left
// side.
constexpr Vec2 kLeft{0, 0.5f};
constexpr int kChatCharacters = 200;
// The room sizes the creation form offers.
constexpr int kRoomSizes[] = {2, 3, 4, 5, 6, 8};
constexpr Color kRowColour{1, 1, 1, 0.08f};

const platform::SettingsTable<ChatSystem>& ChatSettings() {
  static const platform::SettingsTable<ChatSystem> table{
      "online",
      {
          {"online.chatAppId", &ChatSystem::appId, "application id the lobby chat connects with (empty: no chat)"},
      }};
  return table;
}

// A column of rows inside a masked viewport that scrolls.
GameObject* ScrollList(MenuBuilder& ui, GameObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                       float spacing) {
  // The outer node is the fixed, masked window and the inner one holds the rows. The inner node is
  // returned because rows must be added there; put on the window itself they would not scroll.
  GameObject* view = ui.Node(parent, name, pos, size);
  ui.Picture(view, "ui/panel_dark", {1, 1, 1, 0.5f});
  view->AddComponent<platform::RectMask>();
  GameObject* content = ui.Node(view, "Content", {0, 0}, size, {0.5f, 1});
  auto* rt = content->GetComponent<platform::RectTransform>();
  // With the pivot and the anchor both at the top centre, the column keeps its first row in place
  // and grows downwards as rows are added.
  rt->pivot = {0.5f, 1};
  auto* column = content->AddComponent<platform::VerticalLayoutGroup>();
  column->spacing = spacing;
  column->padding = {8, 8, 8, 8};
  column->fitContent = true;
  auto* scroll = view->AddComponent<platform::ScrollRect>();
  scroll->content = rt;
  return content;
}

// "<" and ">" around a caption that shows the selector's item. The arrows'
// glyphs point the way they step, so the row keeps its sides in a
// right-to-left language.
SelectorUI* Selector(MenuBuilder& ui, GameObject* parent, const std::string& name, Vec2 pos, bool showValue) {
  GameObject* o = ui.Node(parent, name, pos, {300, 52});
  o->GetComponent<platform::RectTransform>()->direction = platform::LayoutDirection::LeftToRight;
  auto* s = o->AddComponent<SelectorUI>();
  platform::Ref<SelectorUI> self(s);
  auto arrow = [&](const char* label, float x, void (SelectorUI::*step)()) {
    platform::Button* b = ui.Button(o, label[0] == '<' ? "Prev" : "Next", "grey", "", {x, 0}, {52, 52}, [self, step] {
      if (SelectorUI* sel = self.Get()) (sel->*step)();
    });
    ui.Label(ui.Fill(&b->gameObject(), "Arrow"), "", 28)->text = label;
    return b;
  };
  s->prev = arrow("<", -124, &SelectorUI::Prev);
  s->next = arrow(">", 124, &SelectorUI::Next);
  platform::Text* caption = ui.Label(o, "Caption", "", {0, 0}, {190, 48}, 24);
  if (showValue) s->valueText = caption;
  else s->nameText = caption;
  return s;
}

// Makes one row for the room list. With centred columns, the status covers x 10 to 130, the name
// 135 to 305 and the map 310 to 440, so a wider column needs the ones after it moved. The Join
// button is anchored to the right edge instead.
RoomItem* MakeRoomItem(MenuBuilder& ui, platform::Transform& parent, const platform::Ref<LobbyBrowserUI>& lb) {
  GameObject* row = ui.Node(&parent.gameObject(), "RoomItem", {0, 0}, {600, 60});
  row->AddComponent<platform::Image>()->color = kRowColour;
  auto* item = row->AddComponent<RoomItem>();
  item->statusText = ui.Label(row, "Status", "", {70, 0}, {120, 50}, 18, kLeft, TextAlignment::MiddleLeft);
  item->nameText = ui.Label(row, "Name", "", {220, 0}, {170, 50}, 22, kLeft, TextAlignment::MiddleLeft);
  item->mapText = ui.Label(row, "Map", "", {375, 0}, {130, 50}, 20, kLeft, TextAlignment::MiddleLeft);
  item->playerNumberText = ui.Label(row, "Players", "", {480, 0}, {70, 50}, 20, kLeft, TextAlignment::MiddleLeft);
  platform::Ref<RoomItem> self(item);
  item->joinBTN = ui.Button(row, "Join", "green", "lobby_join", {-60, 0}, {104, 46},
                            [self] {
                              if (RoomItem* i = self.Get()) i->Join();
                            },
                            {1, 0.5f});
  // May come after the button, because the click callback looks at the item only when pressed.
  item->lb = lb;
  return item;
}

// Makes one row for the room's player list. The host star is an object of its own, so it can be
// switched on or off without touching the rest of the row.
CustomGamePlayerItem* MakePlayerItem(MenuBuilder& ui, platform::Transform& parent) {
  GameObject* row = ui.Node(&parent.gameObject(), "PlayerItem", {0, 0}, {380, 50});
  row->AddComponent<platform::Image>()->color = kRowColour;
  auto* item = row->AddComponent<CustomGamePlayerItem>();
  GameObject* host = ui.Node(row, "Host", {26, 0}, {34, 34}, kLeft);
  ui.Picture(host, "ui/star")->raycastTarget = false;
  item->hostIndicator = host;
  item->playerNameText = ui.Label(row, "Name", "", {170, 0}, {220, 46}, 22, kLeft, TextAlignment::MiddleLeft);
  platform::Ref<CustomGamePlayerItem> self(item);
  item->kickBTN = ui.Button(row, "Kick", "red", "lobby_kick", {-50, 0}, {88, 40},
                            [self] {
                              if (CustomGamePlayerItem* i = self.Get()) i->Kick();
                            },
                            {1, 0.5f});
  return item;
}

}  // namespace

// Kept apart from the build so that the setting can be declared before a menu exists.
void DeclareLobbySettings() { ChatSettings().Declare(); }

void BuildLobbyScreens(MenuBuilder& ui, GameObject* canvas, SampleMainMenu& menu, Connector& connector) {
  platform::Context& ctx = canvas->context();
  // The controllers sit on an object that stays active, so they follow the
  // connector's room events while their screens are hidden.
  GameObject* controllers = ui.Node(canvas, "Lobby", {0, 0}, {0, 0});
  auto* lobby = controllers->AddComponent<LobbyBrowserUI>();
  platform::Ref<LobbyBrowserUI> lb(lobby);

  // ---- the browser and the creation form ----
  GameObject* browserPanel = nullptr;
  GameObject* browser = ui.Overlay(canvas, "LobbyBrowser", {1120, 620}, &browserPanel);
  lobby->panel = browser;
  ui.Label(browserPanel, "Header", "lobby_header", {0, 270}, {600, 50}, 34);
  GameObject* list = ScrollList(ui, browserPanel, "RoomList", {-220, -10}, {640, 440}, 6);
  lobby->roomItemHandler = list;
  lobby->roomItemPrefab = [ui, lb](platform::Transform& parent) mutable { return MakeRoomItem(ui, parent, lb); };
  lobby->listStatusText = ui.Label(browserPanel, "ListStatus", "", {-220, -10}, {600, 60}, 24);

  GameObject* form = ui.Node(browserPanel, "CreateForm", {330, -10}, {400, 440});
  ui.Picture(form, "ui/panel_dark", {1, 1, 1, 0.5f});
  ui.Label(form, "Header", "lobby_create_game", {0, 180}, {360, 44}, 28);
  ui.Label(form, "MapCaption", "lobby_map", {0, 126}, {360, 30}, 20);
  SelectorUI* maps = Selector(ui, form, "MapSelector", {0, 86}, false);
  for (const std::string& m : connector.maps) maps->items.push_back({m, 0, {}});
  lobby->mapSelector = maps;
  lobby->mapNameText = maps->nameText.Get();
  maps->nameText = {};  // the browser shows the map's name itself
  ui.Label(form, "SizeCaption", "lobby_max_players", {0, 30}, {360, 30}, 20);
  SelectorUI* sizes = Selector(ui, form, "PlayerNumberSelector", {0, -10}, true);
  for (int n : kRoomSizes) sizes->items.push_back({std::to_string(n), n, {}});
  lobby->playerNumberSelector = sizes;
  GameObject* bots = ui.Node(form, "EnableBots", {-70, -80}, {44, 44});
  ui.Picture(bots, "ui/slot");
  auto* botsToggle = bots->AddComponent<platform::Toggle>();
  botsToggle->graphic = ui.Picture(ui.Fill(bots, "Check"), "ui/check");
  botsToggle->SetIsOnWithoutNotify(false);
  lobby->enableBotsOption = botsToggle;
  ui.Label(form, "BotsCaption", "lobby_bots", {30, -80}, {140, 40}, 22, {0.5f, 0.5f}, TextAlignment::MiddleLeft);
  ui.Button(form, "Create", "green", "lobby_create_game", {0, -160}, {260, 60}, [lb] {
    if (LobbyBrowserUI* l = lb.Get()) l->Create();
  });
  ui.Button(browserPanel, "Close", "red", "menu_close", {0, -270}, {200, 54}, [b = platform::Ref<GameObject>(browser)] {
    if (GameObject* o = b.Get()) o->SetActive(false);
  });
  if (platform::Button* open = menu.customMatchBTN.Get())
    open->onClick.Add([b = platform::Ref<GameObject>(browser)] {
      if (GameObject* o = b.Get()) o->SetActive(true);
    });

  // ---- the room screen ----
  GameObject* roomPanel = nullptr;
  GameObject* room = ui.Overlay(canvas, "CustomGameRoom", {1120, 640}, &roomPanel);
  ui.Face(roomPanel, {1120, 640});  // opaque: the browser under it does not show through
  menu.customGameRoomPanel = room;
  lobby->currentNumberOfPlayersInRoomText = ui.Label(roomPanel, "Header", "", {0, 280}, {700, 50}, 32);
  lobby->playerItemHandler = ScrollList(ui, roomPanel, "PlayerList", {-330, 40}, {400, 380}, 6);
  lobby->playerItemPrefab = [ui](platform::Transform& parent) mutable { return MakePlayerItem(ui, parent); };

  // Settings of the room under the list.
  auto setting = [&](const std::string& key, float y) {
    ui.Label(roomPanel, key, key, {-440, y}, {180, 34}, 20, {0.5f, 0.5f}, TextAlignment::MiddleLeft);
    return ui.Label(roomPanel, key + "Value", "", {-250, y}, {180, 34}, 20, {0.5f, 0.5f}, TextAlignment::MiddleLeft);
  };
  lobby->chosenMapText = setting("lobby_map", -180);
  lobby->chosenPlayerNumberText = setting("lobby_max_players", -214);
  lobby->enableBotsText = setting("lobby_bots", -248);

  // The chat on the right.
  GameObject* chatBox = ui.Node(roomPanel, "Chat", {190, 40}, {640, 380});
  ui.Picture(chatBox, "ui/panel_dark", {1, 1, 1, 0.5f});
  chatBox->AddComponent<platform::RectMask>();
  auto* column = chatBox->AddComponent<platform::VerticalLayoutGroup>();
  column->padding = {12, 12, 8, 8};
  GameObject* lines = ui.Node(chatBox, "Lines", {0, 0}, {616, 364});
  // The chat follows the room while the room screen is hidden, so it sits
  // beside the browser's controller.
  auto* chat = controllers->AddComponent<ChatSystem>();
  chat->vlg = column;
  ChatSettings().Apply(ctx.Get<platform::Settings>(), *chat);
  platform::Text* display = ui.Label(lines, "", 20, TextAlignment::LowerLeft);
  display->richText = true;
  chat->messageDisplay = display;
  lobby->chatSystem = chat;

  GameObject* inputBox = ui.Node(roomPanel, "ChatInput", {110, -180}, {480, 52});
  ui.Picture(inputBox, "ui/panel_dark");
  auto* input = inputBox->AddComponent<platform::InputField>();
  input->characterLimit = kChatCharacters;
  input->textComponent = ui.Label(ui.Fill(inputBox, "Text"), "", 22, TextAlignment::MiddleLeft);
  platform::Text* hint =
      ui.Label(ui.Fill(inputBox, "Placeholder"), "lobby_chat_placeholder", 20, TextAlignment::MiddleLeft);
  hint->color = {0.6f, 0.64f, 0.72f, 1};
  input->placeholder = hint;
  chat->inputField = input;
  chat->lengthShown =
      ui.Label(roomPanel, "ChatLength", "", {300, -140}, {100, 24}, 16, kCentre, TextAlignment::MiddleRight);
  platform::Ref<ChatSystem> chatRef(chat);
  chat->sendButton = ui.Button(roomPanel, "Send", "blue", "lobby_chat_send", {430, -180}, {140, 52}, [chatRef] {
    if (ChatSystem* c = chatRef.Get()) c->SendChatMessage();
  });
  GameObject* spinner = ui.Node(roomPanel, "ChatLoading", {190, 40}, {64, 64});
  ui.Picture(spinner, "ui/spinner")->raycastTarget = false;
  chat->loadingIndicator = spinner;

  lobby->startBTN = ui.Button(roomPanel, "StartGame", "green", "lobby_start_game", {140, -270}, {260, 62}, [lb] {
    if (LobbyBrowserUI* l = lb.Get()) l->StartGame();
  });
  ui.Button(roomPanel, "Leave", "red", "lobby_leave", {-140, -270}, {220, 62}, [lb] {
    if (LobbyBrowserUI* l = lb.Get()) l->Leave();
  });
}

}  // namespace Morvet
