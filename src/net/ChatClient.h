#pragma once
// The chat service client: channels with history, publish, receive batches.
// Like Client, it is serviced between frames and its callbacks run inside
// Service(). It uses its own connection to the service.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Client.h"

namespace net {

class ChatListener {
 public:
  virtual ~ChatListener() = default;
  virtual void OnChatConnected() {}
  virtual void OnChatDisconnected(const std::string& /*reason*/) {}
  virtual void OnSubscribed(const std::string& /*channel*/) {}
  virtual void OnUnsubscribed(const std::string& /*channel*/) {}
  // A batch of messages of one channel; senders[i] wrote messages[i].
  virtual void OnChatMessages(const std::string& /*channel*/, const std::vector<std::string>& /*senders*/,
                              const std::vector<std::string>& /*messages*/) {}
  virtual void OnChatError(ErrorCode, const std::string&) {}
};

enum class ChatState { Disconnected, Connecting, Connected };

class ChatClient {
 public:
  ChatClient(TransportFactory factory, ChatListener* listener);
  ~ChatClient();
  ChatClient(const ChatClient&) = delete;
  ChatClient& operator=(const ChatClient&) = delete;

  // `address` as in the region table ("host:port" or "embedded").
  bool Connect(const std::string& address, const std::string& appId, const std::string& appVersion,
               const std::string& userId);
  void Disconnect();
  void Service();
  ChatState State() const { return state_; }
  bool IsConnected() const { return state_ == ChatState::Connected; }
  const std::string& UserId() const { return userId_; }

  // `history`: how many past messages of the channel to receive at once.
  bool Subscribe(const std::string& channel, int history);
  bool Unsubscribe(const std::string& channel);
  bool Publish(const std::string& channel, const std::string& message);

 private:
  template <class M>
  bool Send(const M& m);
  void Closed(const std::string& reason);

  TransportFactory factory_;
  ChatListener* listener_;
  std::unique_ptr<ClientTransport> transport_;
  ChatState state_ = ChatState::Disconnected;
  std::string appId_, appVersion_, userId_, refusal_;
};

}  // namespace net
