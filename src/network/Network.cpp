#include "network/Network.h"

#include "platform/core/Log.h"

namespace platform {

Network::Network(Context& ctx) : ctx_(ctx) {
  ctx_.AddSubsystem(this);
  // Room events wait while a scene the room asked for is loading, so objects
  // made for the new scene are not swept away with the old one.
  sceneLoadedListener_ = ctx_.scenes().sceneLoaded.Add([this](const std::string&) {
    if (client_) client_->SetMessageQueueRunning(true);
  });
}

Network::~Network() {
  ctx_.scenes().sceneLoaded.Remove(sceneLoadedListener_);
  ctx_.RemoveSubsystem(this);
  if (client_) client_->RemoveListener(this);
}

void Network::Attach(std::unique_ptr<net::Client> client) {
  if (client_) client_->RemoveListener(this);
  DropViews();
  client_ = std::move(client);
  if (client_) client_->AddListener(this);
}

void Network::BeginFrame() {
  if (client_) client_->Service();
}

GameObject* Network::Instantiate(const std::string& blueprint, Vec3 position, float rotation, std::uint8_t group,
                                 const net::Values& data) {
  return Create(blueprint, position, rotation, group, data, false);
}

GameObject* Network::InstantiateRoomObject(const std::string& blueprint, Vec3 position, float rotation,
                                           std::uint8_t group, const net::Values& data) {
  return Create(blueprint, position, rotation, group, data, true);
}

GameObject* Network::Create(const std::string& blueprint, Vec3 position, float rotation, std::uint8_t group,
                            const net::Values& data, bool roomObject) {
  if (!client_ || !client_->InRoom()) {
    log::Error("Network: cannot create \"", blueprint, "\" outside a room");
    return nullptr;
  }
  if (!ctx_.world().HasBlueprint(blueprint)) {
    log::Error("Network: no blueprint named \"", blueprint, "\"");
    return nullptr;
  }
  net::Vec3 p{position.x, position.y, position.z};
  std::uint32_t id = roomObject ? client_->CreateRoomObject(blueprint, p, rotation, group, data)
                                : client_->CreateObject(blueprint, p, rotation, group, data);
  if (id == 0) return nullptr;
  net::ObjectInfo info;
  info.id = id;
  info.owner = roomObject ? 0 : client_->LocalNumber();
  info.creator = client_->LocalNumber();
  info.blueprint = blueprint;
  info.position = p;
  info.rotation = rotation;
  info.group = group;
  info.data = data;
  return Spawn(info);
}

GameObject* Network::Spawn(const net::ObjectInfo& info) {
  World& world = ctx_.world();
  GameObject* object = nullptr;
  {
    // Link the view before the copy's components wake, so their Awake sees
    // the owner and the creation data.
    World::ConstructionScope scope(world);
    if (!world.HasBlueprint(info.blueprint)) {
      if (missingBlueprints_.insert(info.blueprint).second)
        log::Error("Network: the room has objects of blueprint \"", info.blueprint, "\", which this game lacks");
      return nullptr;
    }
    object = world.Instantiate(info.blueprint, Vec3{info.position.x, info.position.y, info.position.z}, info.rotation);
    if (!object) return nullptr;
    NetworkView* view = object->GetComponent<NetworkView>();
    if (!view) view = object->AddComponent<NetworkView>();
    view->Link(this, info.id, info.owner, info.creator, info.group, info.data);
    views_[info.id] = view;
    Ref<NetworkView> ref(view);
    client_->SetStreamWriter(info.id, [ref](net::StreamWriter& out) {
      if (NetworkView* v = ref.Get()) v->WriteStream(out);
    });
  }
  return object;
}

void Network::Destroy(GameObject* object) {
  if (!object) return;
  NetworkView* view = object->GetComponent<NetworkView>();
  if (view && view->viewId() != 0 && client_ && client_->InRoom()) {
    if (!client_->DestroyObject(view->viewId())) return;
    destroyedHere_.insert(view->viewId());
    views_.erase(view->viewId());
  }
  ctx_.world().Destroy(object);
}

NetworkView* Network::Find(std::uint32_t id) const {
  auto it = views_.find(id);
  return it == views_.end() ? nullptr : it->second.Get();
}

bool Network::LoadLevel(const std::string& scene) {
  if (!client_ || !client_->IsMasterClient()) {
    log::Error("Network: only the master client loads a scene for the room");
    return false;
  }
  return client_->LoadScene(scene);
}

void Network::RefuseCall(const std::string& method, std::int32_t sender, std::string_view why) {
  ++refusals_;
  if (refusedCalls_.emplace(method, sender).second)
    log::Warn("Network: \"", method, "\" from participant ", sender, " refused: ", why,
              " (further refusals of it from this sender are counted, not logged)");
}

void Network::OnObjectCreated(const net::NetworkObject& object) {
  if (Find(object.info.id)) return;                  // made here by Instantiate
  if (destroyedHere_.count(object.info.id)) return;  // made and destroyed here already
  Spawn(object.info);
}

void Network::OnObjectDestroyed(const net::NetworkObject& object) {
  destroyedHere_.erase(object.info.id);
  auto it = views_.find(object.info.id);
  if (it == views_.end()) return;
  if (NetworkView* view = it->second.Get()) ctx_.world().Destroy(&view->gameObject());
  views_.erase(it);
}

void Network::OnRemoteCall(const net::RemoteCall& call) {
  NetworkView* view = Find(call.objectId);
  if (!view) {
    log::Debug("Network: remote call \"", call.method, "\" for an object not here (", call.objectId, ")");
    return;
  }
  view->Dispatch(call.method, call.args, RpcInfo{call.sender, call.sentTime});
}

void Network::OnStreamRecord(const net::NetworkObject& object, net::StreamReader& in, double sentTime) {
  if (NetworkView* view = Find(object.info.id)) view->ReadStream(in, sentTime);
}

void Network::OnLoadScene(const std::string& scene) {
  if (!ctx_.scenes().Has(scene)) {
    log::Error("Network: the room asks for scene \"", scene, "\", which this game does not have");
    return;
  }
  client_->SetMessageQueueRunning(false);
  ctx_.scenes().LoadScene(scene);
}

void Network::OnLeftRoom(net::LeaveReason) { DropViews(); }

void Network::DropViews() {
  for (auto& [id, ref] : views_) {
    if (NetworkView* v = ref.Get()) ctx_.world().Destroy(&v->gameObject());
    if (client_) client_->ClearStreamWriter(id);
  }
  views_.clear();
  destroyedHere_.clear();
}

}  // namespace platform
