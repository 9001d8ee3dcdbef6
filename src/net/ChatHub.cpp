#include "net/ChatHub.h"

#include <algorithm>
#include <vector>

namespace net {

std::size_t ChatHub::Observe(PeerId peer) {
  if (!queued_) return 0;
  const std::size_t now = queued_(peer);
  std::size_t& last = unread_[peer];
  queuedTotal_ = queuedTotal_ - last + now;
  last = now;
  return now;
}

void ChatHub::SendTo(PeerId peer, const Bytes& bytes) {
  send_(peer, bytes);
  Observe(peer);
}

void ChatHub::Subscribe(PeerId peer, const std::string& channel, std::size_t history) {
  Channel& c = channels_[channel];
  c.subscribers.insert(peer);
  peerChannels_[peer].insert(channel);
  SendTo(peer, Encode(ChatSubscribed{.channel = channel}));
  SendHistory(peer, channel, history);
}

void ChatHub::SendHistory(PeerId peer, const std::string& channel, std::size_t history) {
  auto found = channels_.find(channel);
  if (found == channels_.end()) return;
  const Channel& c = found->second;
  const std::size_t n = std::min(history, c.history.size());
  if (n == 0) return;
  ChatMessages batch{.channel = channel, .senders = {}, .messages = {}};
  for (auto it = c.history.end() - static_cast<std::ptrdiff_t>(n); it != c.history.end(); ++it) {
    batch.senders.push_back(it->sender);
    batch.messages.push_back(it->message);
  }
  SendTo(peer, Encode(batch));
}

// May erase `it`, so callers must not use it afterwards. It leaves peerChannels_ alone because
// RemovePeer() is looping over that entry.
void ChatHub::Leave(std::map<std::string, Channel>::iterator it, PeerId peer) {
  it->second.subscribers.erase(peer);
  if (!it->second.subscribers.empty()) return;
  historyBytes_ -= it->second.bytes;
  channels_.erase(it);
}

void ChatHub::Unsubscribe(PeerId peer, const std::string& channel) {
  auto it = channels_.find(channel);
  if (it != channels_.end()) Leave(it, peer);
  auto pc = peerChannels_.find(peer);
  if (pc != peerChannels_.end()) {
    pc->second.erase(channel);
    if (pc->second.empty()) peerChannels_.erase(pc);
  }
  SendTo(peer, Encode(ChatUnsubscribed{.channel = channel}));
}

void ChatHub::Cut(PeerId peer, const std::string& why) {
  RemovePeer(peer);
  if (cut_) cut_(peer, why);
}

// Makes room for `incoming` more bytes: cuts off the subscribers furthest
// behind while the histories and unread bytes would pass the budget.
void ChatHub::FitBudget(std::size_t incoming) {
  if (bounds_.memoryBytes == 0) return;
  while (historyBytes_ + queuedTotal_ + incoming > bounds_.memoryBytes && !unread_.empty()) {
    const auto most = std::max_element(unread_.begin(), unread_.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most->second == 0) return;
    Cut(most->first, "its unread chat was the most while the chat was over its memory budget of " +
                         std::to_string(bounds_.memoryBytes) + " bytes");
  }
}

bool ChatHub::Publish(const std::string& channel, const std::string& sender, const std::string& message) {
  auto found = channels_.find(channel);
  if (found == channels_.end()) return true;  // nobody listens there
  const std::size_t size = sender.size() + message.size();
  if (bounds_.memoryBytes > 0 && historyBytes_ + size > bounds_.memoryBytes) return false;
  const Bytes bytes = Encode(ChatMessages{.channel = channel, .senders = {sender}, .messages = {message}});
  FitBudget(size + bytes.size() * found->second.subscribers.size());
  found = channels_.find(channel);  // cutting off subscribers may have closed it
  if (found == channels_.end()) return true;
  Channel& c = found->second;
  c.history.push_back({sender, message});
  c.bytes += size;
  historyBytes_ += size;
  while (!c.history.empty() && (c.history.size() > bounds_.history || c.bytes > bounds_.historyBytes)) {
    const std::size_t n = c.history.front().sender.size() + c.history.front().message.size();
    c.bytes -= n;
    historyBytes_ -= n;
    c.history.pop_front();
  }
  std::vector<PeerId> slow;
  for (PeerId p : c.subscribers) {
    if (bounds_.queueBytes > 0 && Observe(p) + bytes.size() > bounds_.queueBytes) slow.push_back(p);
    else SendTo(p, bytes);
  }
  for (PeerId p : slow)
    Cut(p, "it fell more than " + std::to_string(bounds_.queueBytes) + " bytes behind reading its chat");
  return true;
}

void ChatHub::RemovePeer(PeerId peer) {
  if (auto u = unread_.find(peer); u != unread_.end()) {
    queuedTotal_ -= u->second;
    unread_.erase(u);
  }
  auto pc = peerChannels_.find(peer);
  if (pc == peerChannels_.end()) return;
  for (const auto& name : pc->second) {
    auto it = channels_.find(name);
    if (it != channels_.end()) Leave(it, peer);
  }
  peerChannels_.erase(pc);
}

void ChatHub::Refresh() {
  if (!queued_) return;
  queuedTotal_ = 0;
  for (auto& [peer, unread] : unread_) queuedTotal_ += unread = queued_(peer);
}

std::size_t ChatHub::ChannelsOf(PeerId peer) const {
  auto pc = peerChannels_.find(peer);
  return pc == peerChannels_.end() ? 0 : pc->second.size();
}

bool ChatHub::IsSubscribed(PeerId peer, const std::string& channel) const {
  auto it = channels_.find(channel);
  return it != channels_.end() && it->second.subscribers.count(peer) != 0;
}

}  // namespace net
