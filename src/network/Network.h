#pragma once
// One client's link between its scene objects and the room service: it runs
// the service connection between frames, turns the room's network objects into
// scene objects (blueprints by name), routes remote calls and state-stream
// records to them, and follows the master client's scene loads.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/Client.h"
#include "network/NetworkView.h"
#include "platform/core/Context.h"

namespace platform {

class Network final : public Subsystem, public net::ClientListener {
 public:
  explicit Network(Context& ctx);
  ~Network() override;
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // Takes over a service connection (the game makes it with its transports).
  void Attach(std::unique_ptr<net::Client> client);
  net::Client* client() const { return client_.get(); }
  bool InRoom() const { return client_ && client_->InRoom(); }
  bool IsMasterClient() const { return client_ && client_->IsMasterClient(); }
  std::int32_t LocalNumber() const { return client_ ? client_->LocalNumber() : 0; }
  // The room's network time in seconds (0 without a connection).
  double time() const { return client_ ? client_->NetworkTime() : 0; }

  // Creates a network object owned by this client (or by the room: master
  // client only) and its scene object here at once; every other member gets
  // its copy. nullptr when the service refuses or the blueprint is unknown.
  GameObject* Instantiate(const std::string& blueprint, Vec3 position, float rotation = 0, std::uint8_t group = 0,
                          const net::Values& data = {});
  GameObject* InstantiateRoomObject(const std::string& blueprint, Vec3 position, float rotation = 0,
                                    std::uint8_t group = 0, const net::Values& data = {});
  // Removes a network object from every client (owner, or master for room objects).
  void Destroy(GameObject* object);
  NetworkView* Find(std::uint32_t id) const;

  // Master client: loads `scene` on every member of the room.
  bool LoadLevel(const std::string& scene);

  // Counts a remote call this client refused (a sender that may not send it,
  // or a value out of range) as bad input from `sender`. The first refusal of
  // each call name and sender is logged; a flood of the same adds to the
  // count only.
  void RefuseCall(const std::string& method, std::int32_t sender, std::string_view why);
  // Remote calls refused on this client so far.
  std::uint64_t refusals() const { return refusals_; }

  // Subsystem
  void BeginFrame() override;

  // net::ClientListener
  void OnObjectCreated(const net::NetworkObject& object) override;
  void OnObjectDestroyed(const net::NetworkObject& object) override;
  void OnRemoteCall(const net::RemoteCall& call) override;
  void OnStreamRecord(const net::NetworkObject& object, net::StreamReader& in, double sentTime) override;
  void OnLoadScene(const std::string& scene) override;
  void OnLeftRoom(net::LeaveReason reason) override;

 private:
  GameObject* Create(const std::string& blueprint, Vec3 position, float rotation, std::uint8_t group,
                     const net::Values& data, bool roomObject);
  GameObject* Spawn(const net::ObjectInfo& info);
  void DropViews();

  Context& ctx_;
  std::unique_ptr<net::Client> client_;
  std::map<std::uint32_t, Ref<NetworkView>> views_;
  // Objects destroyed here whose destruction the service has not echoed yet:
  // the echo of their creation may still be on its way and makes no copy.
  std::set<std::uint32_t> destroyedHere_;
  std::set<std::string> missingBlueprints_;
  std::set<std::pair<std::string, std::int32_t>> refusedCalls_;  // call names and senders already logged
  std::uint64_t refusals_ = 0;
  ListenerId sceneLoadedListener_ = 0;
};

}  // namespace platform
