#include "network/NetworkView.h"

#include "network/Network.h"
#include "platform/core/Log.h"

namespace platform {

bool NetworkView::isMine() const {
  if (!network_ || !network_->client() || id_ == 0) return true;
  return network_->client()->IsMine(id_);
}

std::int32_t NetworkView::masterNumber() const {
  const net::Client* c = network_ ? network_->client() : nullptr;
  return c ? c->MasterNumber() : 0;
}

void NetworkView::RegisterRpc(Component& owner, std::string method, RpcHandler handler) {
  handlers_.push_back(Handler{Ref<Component>(&owner), std::move(method), std::move(handler)});
}

bool NetworkView::Rpc(const std::string& method, net::Target target, const net::Values& args) {
  if (!network_ || !network_->client() || id_ == 0) {
    log::Warn("NetworkView: remote call \"", method, "\" on an object that is not on the network");
    return false;
  }
  return network_->client()->Call(id_, method, target, args);
}

void NetworkView::RefuseCall(const std::string& method, const RpcInfo& info, std::string_view why) {
  if (network_) network_->RefuseCall(method, info.sender, why);
  else log::Warn("NetworkView: \"", method, "\" from participant ", info.sender, " refused: ", why);
}

void NetworkView::Dispatch(const std::string& method, const net::Values& args, const RpcInfo& info) {
  bool answered = false;
  // Handlers may register more handlers or destroy the object: walk a copy.
  auto handlers = handlers_;
  for (auto& h : handlers) {
    if (h.method != method || !h.owner) continue;
    answered = true;
    h.fn(args, info);
  }
  if (!answered) log::Warn("NetworkView: nothing answers \"", method, "\" on ", gameObject().name, " (", id_, ")");
}

void NetworkView::WriteStream(net::StreamWriter& out) {
  for (auto& o : observers_)
    if (o.owner) o.observer->OnStreamWrite(out);
}

void NetworkView::ReadStream(net::StreamReader& in, double sentTime) {
  for (auto& o : observers_)
    if (o.owner) o.observer->OnStreamRead(in, sentTime);
}

void NetworkView::Link(Network* network, std::uint32_t id, std::int32_t owner, std::int32_t creator, std::uint8_t group,
                       net::Values data) {
  network_ = network;
  id_ = id;
  owner_ = owner;
  creator_ = creator;
  group_ = group;
  data_ = std::move(data);
}

void NetworkView::OnDestroy() {
  if (network_ && network_->client() && id_ != 0) network_->client()->ClearStreamWriter(id_);
}

}  // namespace platform
