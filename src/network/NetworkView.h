#pragma once
// The scene side of a network object: which object of the room this game
// object mirrors, who drives it, its creation data, the remote calls its
// components answer and the components that write and read its state stream.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/StreamFrame.h"
#include "net/Value.h"
#include "platform/core/Component.h"

namespace net {
enum class Target : std::uint8_t;
}

namespace platform {

class Network;

// Who sent a remote call, and when the server took it (network time).
struct RpcInfo {
  std::int32_t sender = 0;
  double sentTime = 0;
};

// A component that takes part in its object's state stream.
class StreamObserver {
 public:
  virtual ~StreamObserver() = default;
  // On the client that drives the object, at the stream rate.
  virtual void OnStreamWrite(net::StreamWriter& out) = 0;
  // On every other client, for each record received; sentTime is the server's
  // send time (network time).
  virtual void OnStreamRead(net::StreamReader& in, double sentTime) = 0;
};

class NetworkView final : public Component {
 public:
  using RpcHandler = std::function<void(const net::Values& args, const RpcInfo& info)>;

  std::uint32_t viewId() const { return id_; }
  // Participant number of the owner; 0 for a room object (driven by the master client).
  std::int32_t ownerNumber() const { return owner_; }
  std::int32_t creatorNumber() const { return creator_; }
  bool isRoomObject() const { return owner_ == 0; }
  // Participant number of the room's master client as this client knows it;
  // 0 for a view not linked to the service.
  std::int32_t masterNumber() const;
  // Participant number of the client that drives the object: its owner, or
  // the master client for a room object.
  std::int32_t driverNumber() const { return isRoomObject() ? masterNumber() : owner_; }
  // True on the client that drives the object (its owner, or the master client
  // for room objects). A view not linked to the service counts as driven here.
  bool isMine() const;
  const net::Values& instantiationData() const { return data_; }
  std::uint8_t group() const { return group_; }

  // Adds the answer of `owner` to the remote call `method`; it runs while
  // `owner` lives.
  void RegisterRpc(Component& owner, std::string method, RpcHandler handler);
  // Sends a remote call on this object; false when it cannot be sent.
  bool Rpc(const std::string& method, net::Target target, const net::Values& args = {});
  // Reports a call on this object that its answer refused (see Network::RefuseCall).
  void RefuseCall(const std::string& method, const RpcInfo& info, std::string_view why);

  template <class T>
  void Observe(T* component) {
    observers_.push_back({Ref<Component>(component), static_cast<StreamObserver*>(component)});
  }

  // Called by Network.
  void Dispatch(const std::string& method, const net::Values& args, const RpcInfo& info);
  void WriteStream(net::StreamWriter& out);
  void ReadStream(net::StreamReader& in, double sentTime);
  void Link(Network* network, std::uint32_t id, std::int32_t owner, std::int32_t creator, std::uint8_t group,
            net::Values data);

  void OnDestroy() override;

 private:
  struct Handler {
    Ref<Component> owner;
    std::string method;
    RpcHandler fn;
  };
  struct Observer {
    Ref<Component> owner;
    StreamObserver* observer;
  };
  Network* network_ = nullptr;
  std::uint32_t id_ = 0;
  std::int32_t owner_ = 0, creator_ = 0;
  std::uint8_t group_ = 0;
  net::Values data_;
  std::vector<Handler> handlers_;
  std::vector<Observer> observers_;
};

}  // namespace platform
