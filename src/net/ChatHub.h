#pragma once
// Server side of the chat service: channels with a bounded history, their
// subscribers, and fan-out of published messages. Sender names are the user
// ids the server recorded at the chat handshake. A channel lives while it has
// subscribers; its history goes with its last subscriber.
//
// Chat memory is bounded twice: a subscriber whose unread bytes (what the
// transport still holds for it) would pass its share is cut off, and when the
// histories and all subscribers' unread bytes together pass the chat budget,
// the subscribers furthest behind are cut off until they fit again. The
// others keep their chat.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "net/Protocol.h"
#include "net/Transport.h"

namespace net {

// The room property (an array of user ids) naming who may chat in the
// room's channel besides its members.
inline constexpr const char* kChatGuestsKey = "chatGuests";

struct ChatBounds {
  std::size_t history = 100;             // messages kept per channel
  std::size_t historyBytes = 32 * 1024;  // bytes of senders and texts kept per channel
  std::size_t queueBytes = 0;            // unread bytes one subscriber may have; 0: no bound
  std::size_t memoryBytes = 0;           // histories and unread bytes together; 0: no bound
};

class ChatHub {
 public:
  using SendFn = std::function<void(PeerId, const Bytes&)>;
  // Bytes the transport still holds for a peer.
  using QueuedFn = std::function<std::size_t(PeerId)>;
  // Called for a subscriber cut off (already gone from every channel), with the reason.
  using CutFn = std::function<void(PeerId, const std::string&)>;
  ChatHub(ChatBounds bounds, SendFn send, QueuedFn queued = {}, CutFn cut = {})
      : bounds_(bounds), send_(std::move(send)), queued_(std::move(queued)), cut_(std::move(cut)) {}

  // Subscribes and sends up to `history` past messages as one batch.
  void Subscribe(PeerId peer, const std::string& channel, std::size_t history);
  // Sends a subscriber up to `history` past messages of the channel as one batch.
  void SendHistory(PeerId peer, const std::string& channel, std::size_t history);
  void Unsubscribe(PeerId peer, const std::string& channel);
  // False (nothing kept or sent) when the histories alone fill the chat budget.
  bool Publish(const std::string& channel, const std::string& sender, const std::string& message);
  void RemovePeer(PeerId peer);
  // Reads every subscriber's unread bytes afresh (they shrink as readers catch up).
  void Refresh();
  std::size_t ChannelsOf(PeerId peer) const;
  bool IsSubscribed(PeerId peer, const std::string& channel) const;
  std::size_t Channels() const { return channels_.size(); }
  std::size_t HistoryBytes() const { return historyBytes_; }
  // Unread bytes of all subscribers as last read.
  std::size_t QueuedBytes() const { return queuedTotal_; }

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
  void SendTo(PeerId peer, const Bytes& bytes);
  std::size_t Observe(PeerId peer);
  void Cut(PeerId peer, const std::string& why);
  void FitBudget(std::size_t incoming);
  ChatBounds bounds_;
  std::size_t historyBytes_ = 0, queuedTotal_ = 0;
  SendFn send_;
  QueuedFn queued_;
  CutFn cut_;
  std::map<std::string, Channel> channels_;
  std::map<PeerId, std::set<std::string>> peerChannels_;
  std::unordered_map<PeerId, std::size_t> unread_;  // per subscriber: unread bytes as last read
};

}  // namespace net
