#pragma once
// Server side of the chat service: channels with a bounded history, their
// subscribers, and fan-out of published messages. Sender names are the user
// ids the server recorded at the chat handshake.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "net/Protocol.h"
#include "net/Transport.h"

namespace net {

class ChatHub {
 public:
  using SendFn = std::function<void(PeerId, const Bytes&)>;
  ChatHub(std::size_t historyLimit, SendFn send) : historyLimit_(historyLimit), send_(std::move(send)) {}

  // Subscribes and sends up to `history` past messages as one batch.
  void Subscribe(PeerId peer, const std::string& channel, std::size_t history);
  void Unsubscribe(PeerId peer, const std::string& channel);
  void Publish(const std::string& channel, const std::string& sender, const std::string& message);
  void RemovePeer(PeerId peer);
  std::size_t ChannelsOf(PeerId peer) const;
  bool IsSubscribed(PeerId peer, const std::string& channel) const;

 private:
  struct Entry {
    std::string sender, message;
  };
  struct Channel {
    std::set<PeerId> subscribers;
    std::deque<Entry> history;
  };
  std::size_t historyLimit_;
  SendFn send_;
  std::map<std::string, Channel> channels_;
  std::map<PeerId, std::set<std::string>> peerChannels_;
};

}  // namespace net
