#include "net/ChatHub.h"

namespace net {

void ChatHub::Subscribe(PeerId peer, const std::string& channel, std::size_t history) {
  Channel& c = channels_[channel];
  c.subscribers.insert(peer);
  peerChannels_[peer].insert(channel);
  send_(peer, Encode(ChatSubscribed{.channel = channel}));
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
  send_(peer, Encode(batch));
}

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
  send_(peer, Encode(ChatUnsubscribed{.channel = channel}));
}

void ChatHub::Publish(const std::string& channel, const std::string& sender, const std::string& message) {
  auto found = channels_.find(channel);
  if (found == channels_.end()) return;  // nobody listens there
  Channel& c = found->second;
  c.history.push_back({sender, message});
  c.bytes += sender.size() + message.size();
  historyBytes_ += sender.size() + message.size();
  while (!c.history.empty() && (c.history.size() > historyLimit_ || c.bytes > historyBytesLimit_)) {
    const std::size_t n = c.history.front().sender.size() + c.history.front().message.size();
    c.bytes -= n;
    historyBytes_ -= n;
    c.history.pop_front();
  }
  const Bytes bytes = Encode(ChatMessages{.channel = channel, .senders = {sender}, .messages = {message}});
  for (PeerId p : c.subscribers) send_(p, bytes);
}

void ChatHub::RemovePeer(PeerId peer) {
  auto pc = peerChannels_.find(peer);
  if (pc == peerChannels_.end()) return;
  for (const auto& name : pc->second) {
    auto it = channels_.find(name);
    if (it != channels_.end()) Leave(it, peer);
  }
  peerChannels_.erase(pc);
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
