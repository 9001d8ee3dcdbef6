#include "view/lobby/ChatSystem.h"

#include "network/ChatService.h"
#include "network/Network.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "sim/online/Connector.h"

namespace Morvet {

namespace {

net::Client* ClientOf(platform::Context& ctx) { return ctx.Get<platform::Network>().client(); }

}  // namespace

void ChatSystem::Awake() {
  // A layout group assigned beforehand wins over the one on the parent.
  if (vlg) return;
  if (platform::Transform* parent = transform().parent())
    vlg = parent->gameObject().GetComponent<platform::LayoutGroup>();
}

void ChatSystem::OnEnable() {
  Connector* c = Connector::instance(context());
  if (!c) return;
  joinListener_ = c->onJoinRoom.Add([this] { OnJoinedRoom(); });
  leaveListener_ = c->onLeaveRoom.Add([this] { OnLeftRoom(); });
}

void ChatSystem::OnDisable() {
  // The connector may already be gone here; the ids are zeroed either way, so a later enable
  // starts afresh.
  if (Connector* c = Connector::instance(context())) {
    c->onJoinRoom.Remove(joinListener_);
    c->onLeaveRoom.Remove(leaveListener_);
  }
  joinListener_ = leaveListener_ = 0;
}

void ChatSystem::OnDestroy() {
  // The client holds this component as its listener, so it must not outlive it.
  if (chatClient) chatClient->Disconnect();
  chatClient.reset();
}

std::string ChatSystem::RoomName() const {
  const net::Client* c = ClientOf(context());
  // An empty name stands for "not in a room"; the callers test for it before they subscribe or
  // publish.
  return c && c->InRoom() ? c->CurrentRoom()->name : std::string();
}

std::string ChatSystem::Nickname() const {
  const net::Client* c = ClientOf(context());
  return c ? c->Nickname() : std::string();
}

void ChatSystem::OnJoinedRoom() {
  lines_.clear();
  if (platform::Text* t = messageDisplay.Get()) t->text.clear();
  // The chat belongs to the custom-game room screen; public rooms have none.
  const Connector* c = Connector::instance(context());
  if (c && c->isInCustomGame()) ConnectToChat();
}

void ChatSystem::OnLeftRoom() {
  // Clearing the channel makes CanChat false at once. The shown lines stay until the next join.
  channel_.clear();
  if (chatClient) chatClient->Disconnect();
}

void ChatSystem::ConnectToChat() {
  // Without an application id chat is simply off, so this returns silently, while a missing
  // service below is logged.
  if (appId.empty()) return;
  net::Client* c = ClientOf(context());
  auto* service = context().Find<platform::ChatService>();
  if (!c || !service || !service->factory) {
    platform::log::Warn("ChatSystem: no chat service for this client");
    return;
  }
  // Without this, rejoining a room of the same name could match the old channel before the new
  // client has subscribed.
  channel_.clear();
  if (chatClient) chatClient->Disconnect();
  chatClient = std::make_unique<net::ChatClient>(service->factory, this);
  const Connector* connector = Connector::instance(context());
  const std::string version = connector ? connector->gameVersion : c->GameVersion();
  // The chat lives beside the room service of the client's region.
  chatClient->Connect(c->Settings().regions.AddressOf(c->Region()), appId, version, c->Nickname());
}

bool ChatSystem::CanChat() const {
  // Comparing with the current room catches a stale subscription: with channel_ "A" while sitting
  // in room "B", sending stays locked.
  return chatClient && chatClient->IsConnected() && !channel_.empty() && channel_ == RoomName();
}

void ChatSystem::OnChatConnected() {
  // The room is read now, not when connecting began, so a player who left meanwhile subscribes to
  // nothing.
  const std::string room = RoomName();
  if (!room.empty() && chatClient) chatClient->Subscribe(room, kHistory);
}

void ChatSystem::OnSubscribed(const std::string& channel) {
  // A late confirmation for a room already left is ignored.
  if (channel == RoomName()) channel_ = channel;
}

void ChatSystem::OnChatError(net::ErrorCode, const std::string& message) {
  platform::log::Warn("ChatSystem: ", message);
}

void ChatSystem::Update() {
  if (chatClient) chatClient->Service();
  const bool can = CanChat();
  if (platform::Button* b = sendButton.Get()) b->interactable = can;
  if (platform::GameObject* o = loadingIndicator.Get(); o && o->activeSelf() == can) o->SetActive(!can);
  if (can && context().Get<platform::Input>().GetKeyDown(platform::Key::Return)) SendChatMessage();
  ShowLength();
}

void ChatSystem::ShowLength() {
  platform::Text* shown = lengthShown.Get();
  const platform::InputField* input = inputField.Get();
  if (!shown || !input || input->characterLimit <= 0) return;
  const auto typed = static_cast<int>(platform::Utf8Length(input->text()));
  const int limit = input->characterLimit;
  shown->text = typed >= limit - kLengthShownFrom ? std::to_string(typed) + "/" + std::to_string(limit) : "";
  shown->color = typed >= limit ? negativeNotifColor : othersChatColor;
}

void ChatSystem::SendChatMessage() {
  platform::InputField* input = inputField.Get();
  if (!input || input->text().empty()) return;
  const std::string room = RoomName();
  // A refused publish returns before the field is cleared, so the player keeps the typed text.
  if (room.empty() || !chatClient || !chatClient->Publish(room, input->text())) return;
  input->SetText("");
}

void ChatSystem::OnChatMessages(const std::string& channel, const std::vector<std::string>& senders,
                                const std::vector<std::string>& messages) {
  if (channel != RoomName()) return;
  // Every message of the batch, in order (the history comes as one batch).
  const std::string self = Nickname();
  // The shorter list sets the limit: 5 messages with 4 senders show 4 lines.
  for (std::size_t i = 0; i < messages.size() && i < senders.size(); ++i)
    DisplayChat(messages[i], senders[i], senders[i] == self, false, false);
}

void ChatSystem::SendSystemChatMessage(const std::string& message, bool negative) {
  // Needs no chat connection, as the notice is only shown locally.
  DisplayChat(message, "", false, true, negative);
}

void ChatSystem::DisplayChat(const std::string& message, const std::string& from, bool ours, bool systemMessage,
                             bool negative) {
  using platform::ColorToHexRGBA;
  using platform::EscapeRichText;
  std::string line;
  if (systemMessage) {
    line = "\n<color=#" + ColorToHexRGBA(negative ? negativeNotifColor : positiveNotifColor) + ">" +
           EscapeRichText(message) + "</color>";
  } else {
    line = "\n<color=#" + ColorToHexRGBA(ours ? ourColor : othersColor) + ">" + EscapeRichText(from) +
           "</color>: <color=#" + ColorToHexRGBA(ours ? ourChatColor : othersChatColor) + ">" +
           EscapeRichText(message) + "</color>";
  }
  if (platform::Text* t = messageDisplay.Get()) t->text += line;
  // The record keeps the raw text, without escapes or tags, and is made even when no display is
  // set.
  lines_.push_back(Line{systemMessage ? std::string() : from, message, ours, systemMessage, negative});
  // The scroll content takes the new height at once.
  if (vlg) vlg->LayoutNow();
  // The listener gets a reference into lines_, valid only until the next line is added or the list
  // is cleared; it must copy what it wants to keep.
  onLine.Raise(lines_.back());
}

}  // namespace Morvet
