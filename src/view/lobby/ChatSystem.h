#pragma once
// The chat of a custom-game room: one chat channel per room, named like the
// room, on the room service's chat. On joining a room it connects (when a chat
// application id is set), subscribes with the last 5 messages of history and
// shows every received message as a rich-text line; own messages (and those of
// a namesake) in the own colours. Members' joins and departures appear as
// system notices. What players typed is escaped, so only this component's own
// tags style a line.
#include <memory>
#include <string>
#include <vector>

#include "net/ChatClient.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
class GameObject;
class InputField;
class LayoutGroup;
class Text;
}  // namespace platform

namespace Morvet {

class ChatSystem : public platform::Component, public net::ChatListener {
 public:
  static constexpr int kHistory = 5;

  // One line the chat showed: a message (`from` its sender) or a notice.
  struct Line {
    std::string from;  // empty for a notice
    std::string text;
    bool ours = false;
    bool system = false;
    bool negative = false;
  };

  platform::Color ourColor{1, 0.85f, 0.2f, 1};
  platform::Color othersColor{0.45f, 0.8f, 1, 1};
  platform::Color ourChatColor{1, 1, 1, 1};
  platform::Color othersChatColor{0.85f, 0.88f, 0.95f, 1};
  platform::Color positiveNotifColor{0.4f, 0.95f, 0.45f, 1};
  platform::Color negativeNotifColor{1, 0.4f, 0.35f, 1};
  platform::Ref<platform::Text> messageDisplay;
  platform::Ref<platform::InputField> inputField;
  // "typed/limit" once the input nears its character limit (empty before),
  // in the negative colour at the limit, so a cut message is no surprise.
  platform::Ref<platform::Text> lengthShown;
  static constexpr int kLengthShownFrom = 40;  // characters left when it shows
  platform::Ref<platform::Button> sendButton;
  platform::Ref<platform::GameObject> loadingIndicator;
  std::unique_ptr<net::ChatClient> chatClient;
  platform::LayoutGroup* vlg = nullptr;  // found on the parent when not set
  // The chat application id; empty: no chat.
  std::string appId = "arena-chat";

  // The lines shown since the room was joined, in order.
  const std::vector<Line>& lines() const { return lines_; }
  // Raised after each line is shown.
  platform::Event<const Line&> onLine;

  // True while the client is subscribed to the room's channel and can send.
  bool CanChat() const;
  void ConnectToChat();
  void SendChatMessage();
  void SendSystemChatMessage(const std::string& message, bool negative);
  void DisplayChat(const std::string& message, const std::string& from, bool ours, bool systemMessage, bool negative);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // net::ChatListener
  void OnChatConnected() override;
  void OnSubscribed(const std::string& channel) override;
  void OnChatMessages(const std::string& channel, const std::vector<std::string>& senders,
                      const std::vector<std::string>& messages) override;
  void OnChatError(net::ErrorCode code, const std::string& message) override;

 private:
  void OnJoinedRoom();
  void OnLeftRoom();
  void ShowLength();
  std::string RoomName() const;
  std::string Nickname() const;

  std::vector<Line> lines_;
  std::string channel_;  // subscribed channel, empty until subscribed
  platform::ListenerId joinListener_ = 0, leaveListener_ = 0;
};

}  // namespace Morvet
