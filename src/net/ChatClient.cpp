#include "net/ChatClient.h"

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace net {
namespace log = platform::log;

ChatClient::ChatClient(TransportFactory factory, ChatListener* listener)
    : factory_(std::move(factory)), listener_(listener) {}

// Says goodbye without telling the listener, unlike Disconnect.
ChatClient::~ChatClient() {
  if (transport_) {
    transport_->Disconnect();
    transport_->Flush();
  }
}

// True means only that the attempt has begun; OnChatConnected reports success. A call while
// connecting or connected returns false and changes nothing.
bool ChatClient::Connect(const std::string& address, const std::string& appId, const std::string& appVersion,
                         const std::string& userId) {
  if (state_ != ChatState::Disconnected) return false;
  transport_ = factory_ ? factory_(address) : nullptr;
  if (!transport_) {
    log::Warn("net: chat service not reachable at '", address, "'");
    if (listener_) listener_->OnChatDisconnected("no chat service at this address");
    return false;
  }
  appId_ = appId;
  appVersion_ = appVersion;
  userId_ = userId;
  // Keeps a refusal from an earlier attempt from being reported as the reason for this one.
  refusal_.clear();
  state_ = ChatState::Connecting;
  return true;
}

void ChatClient::Disconnect() {
  if (!transport_) return;
  transport_->Disconnect();
  transport_->Flush();
  Closed("disconnected by the client");
}

void ChatClient::Closed(const std::string& reason) {
  // Transport and state are reset before the callback, so a listener can call Connect again from
  // within it.
  transport_.reset();
  state_ = ChatState::Disconnected;
  if (listener_) listener_->OnChatDisconnected(reason);
}

template <class M>
bool ChatClient::Send(const M& m) {
  // Operations are dropped, not queued, until the welcome arrives.
  if (state_ != ChatState::Connected) {
    log::Warn("net: chat operation ignored: not connected");
    return false;
  }
  transport_->Send(Channel::Reliable, Encode(m));
  return true;
}

bool ChatClient::Subscribe(const std::string& channel, int history) {
  // A negative history is raised to 0, so -5 asks for none.
  return Send(ChatSubscribe{.channel = channel, .history = std::max(0, history)});
}
bool ChatClient::Unsubscribe(const std::string& channel) { return Send(ChatUnsubscribe{.channel = channel}); }
bool ChatClient::Publish(const std::string& channel, const std::string& message) {
  return Send(ChatPublish{.channel = channel, .message = message});
}

void ChatClient::Service() {
  TransportEvent ev;
  while (transport_ && transport_->Poll(ev)) {
    if (ev.kind == TransportEvent::Kind::Connected) {
      transport_->Send(Channel::Reliable,
                       Encode(ChatHello{.appId = appId_, .appVersion = appVersion_, .userId = userId_}));
    } else if (ev.kind == TransportEvent::Kind::Disconnected) {
      Closed(refusal_.empty() ? "connection lost" : refusal_);
    } else if (ev.kind == TransportEvent::Kind::Received) {
      ServerMessage msg;
      try {
        msg = DecodeServerMessage(ev.data);
      } catch (const DecodeError& e) {
        log::Warn("net: dropped a malformed chat message: ", e.what());
        continue;
      }
      if (std::holds_alternative<ChatWelcome>(msg)) {
        state_ = ChatState::Connected;
        if (listener_) listener_->OnChatConnected();
      } else if (auto* m = std::get_if<ChatMessages>(&msg)) {
        // Lines from other nodes or older services may not be text: what the
        // listener gets always is.
        for (auto* list : {&m->senders, &m->messages})
          for (std::string& text : *list) text = platform::ToValidUtf8(text);
        if (m->senders.size() == m->messages.size() && listener_)
          listener_->OnChatMessages(m->channel, m->senders, m->messages);
      } else if (auto* s = std::get_if<ChatSubscribed>(&msg)) {
        if (listener_) listener_->OnSubscribed(s->channel);
      } else if (auto* u = std::get_if<ChatUnsubscribed>(&msg)) {
        if (listener_) listener_->OnUnsubscribed(u->channel);
      } else if (auto* e = std::get_if<Error>(&msg)) {
        if (state_ == ChatState::Connecting) refusal_ = e->message;
        log::Warn("net: chat service refused: ", e->message);
        if (listener_) listener_->OnChatError(e->code, e->message);
      }
    }
  }
  if (transport_) transport_->Flush();
}

}  // namespace net
