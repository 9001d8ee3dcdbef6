#pragma once
// A thrown grenade, a network object owned by the thrower's client. The
// owner simulates it (impulse at creation, bounces, fuse) and streams its
// position to the remote copies; at the end of the fuse the owner sends
// "Explode", applies the blast damage and removes the object. The view
// dresses its "Graphic" child and plays the bounces it hears of.
#include <memory>
#include <string>

#include "network/NetworkView.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform {
class Rigidbody2D;
}  // namespace platform

namespace Morvet {

class PlayerInstance;

class GrenadeController : public platform::Component, public platform::StreamObserver {
 public:
  int damage = 90;
  float radius = 3;
  float delay = 2;
  std::string explosionEffect;                  // the effect its explosion shows
  platform::Ref<platform::GameObject> graphic;  // hidden once it explodes
  platform::Ref<platform::Rigidbody2D> rg;
  std::shared_ptr<PlayerInstance> owner;
  // A bounce on this client ("CollisionSound").
  platform::Event<> bounced;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const platform::Collision& collision) override;

  // A bounce on this client ("CollisionSound"): raises `bounced`.
  void CollisionSound();
  // Owner: announces the explosion to every client.
  void ExplodeCallFromOwner();
  // The explosion on this client ("Explode"); the owner also deals the damage.
  void Explode();
  // On the referee: where the grenade went off backs its thrower's hits.
  void RefereeBlast(platform::Vec2 at);

  bool exploded() const { return exploded_; }

  void OnStreamWrite(net::StreamWriter& out) override;
  void OnStreamRead(net::StreamReader& in, double sentTime) override;

 private:
  bool IsOwner() const;
  platform::Ref<platform::NetworkView> view_;
  bool exploded_ = false;
};

}  // namespace Morvet
