#pragma once
// Server side of the chat service: channels with a bounded history, their
// subscribers, and fan-out of published messages. Sender names are the user
// ids the server recorded at the chat handshake. A channel lives while it has
// subscribers; its history goes with its last subscriber.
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
  // History is bounded in messages and in bytes (of senders and texts).
  ChatHub(std::size_t historyLimit, std::size_t historyBytes, SendFn send)
      : historyLimit_(historyLimit), historyBytesLimit_(historyBytes), send_(std::move(send)) {}

  // Subscribes and sends up to `history` past messages as one batch.
  void Subscribe(PeerId peer, const std::string& channel, std::size_t history);
  // Sends a subscriber up to `history` past messages of the channel as one batch.
  void SendHistory(PeerId peer, const std::string& channel, std::size_t history);
  void Unsubscribe(PeerId peer, const std::string& channel);
  void Publish(const std::string& channel, const std::string& sender, const std::string& message);
  void RemovePeer(PeerId peer);
  std::size_t ChannelsOf(PeerId peer) const;
  bool IsSubscribed(PeerId peer, const std::string& channel) const;
  std::size_t Channels() const { return channels_.size(); }
  std::size_t HistoryBytes() const { return historyBytes_; }

 private:
  struct Entry {
    std::string sender, message;
  };
  struct Channel {
    std::set<PeerId> subscribers;
    std::deque<Entry> history;
    std::size_t bytes = 0;
  };
  void Leave(std::map<std::string, Channel>::iterator it, PeerId peer);
  std::size_t historyLimit_, historyBytesLimit_, historyBytes_ = 0;
  SendFn send_;
  std::map<std::string, Channel> channels_;
  std::map<PeerId, std::set<std::string>> peerChannels_;
};

}  // namespace net
