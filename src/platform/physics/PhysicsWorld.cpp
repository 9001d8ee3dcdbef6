#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody2D.h"

namespace {
// A collider's handle rides in its fixtures' user data, a uintptr_t: slot
// index and generation share its bits. Where pointers have 32 bits (the
// browser's WebAssembly) the index takes 20 of them and the generation 12
// (compared modulo 4096); elsewhere 32 each.
constexpr unsigned kIndexBits = sizeof(std::uintptr_t) >= 8 ? 32 : 20;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;
constexpr std::uint64_t kGenerationMask = sizeof(std::uintptr_t) >= 8 ? 0xFFFFFFFFu : 0xFFFu;
std::uint64_t MakeHandle(std::uint32_t generation, std::uint32_t index) {
  return ((generation & kGenerationMask) << kIndexBits) | index;
}
std::uint32_t IndexOf(std::uint64_t handle) { return static_cast<std::uint32_t>(handle & kIndexMask); }
bool SameGeneration(std::uint64_t handle, std::uint32_t generation) {
  return (handle >> kIndexBits) == (generation & kGenerationMask);
}
}  // namespace
#include "platform/physics/ShapeBuilder.h"

namespace platform {
namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Takes the null that ColliderOf returns for a stale handle, so callers need no check of their
// own. A destroyed collider is refused even though its fixtures may still be in the tree. A
// layerMask of 0 matches nothing.
bool Accepts(const Collider* c, const QueryFilter& filter) {
  return c && !c->IsDestroyed() && (c->category() & filter.layerMask) != 0 &&
         (filter.includeTriggers || !c->isTrigger());
}

// Unit direction and usable length of a cast; false on bad input.
bool PrepareCast(const char* what, Vec2 origin, Vec2& direction, float& distance) {
  // Only NaN is refused for the distance: infinity passes and is clamped below to
  // kMaxCastDistance, and a negative length becomes 0.
  if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) {
    log::Error("Physics: ", what, " with a value that is not a finite number");
    return false;
  }
  direction = direction.Normalized();
  distance = std::clamp(distance, 0.0f, PhysicsWorld::kMaxCastDistance);
  return true;
}

// Stays are not queued, as DeliverStays derives them from the touching pairs. A solid pair ends
// without an event.
enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };

// Holds handles rather than collider pointers, because a collider may be gone when the event is
// delivered. Points, normal and velocities are filled only for CollisionEnter.
struct ContactEvent {
  EventKind kind;
  std::uint64_t a = 0, b = 0;
  // Objects of the bodies the colliders were attached to (they hear too).
  Ref<GameObject> bodyObjectA, bodyObjectB;
  std::vector<Vec2> points;
  Vec2 normal{};  // from a toward b
  Vec2 velocityA{}, velocityB{};
};

// Empty when the body sits on the collider's own object; otherwise Send would call that object's
// components twice.
Ref<GameObject> BodyObjectOf(const Collider& c) {
  Rigidbody2D* rb = c.attachedRigidbody();
  return rb && &rb->gameObject() != &c.gameObject() ? Ref<GameObject>(&rb->gameObject()) : Ref<GameObject>();
}

}  // namespace

// Box2D calls the contact hooks while the world may be locked, so they only update the pair tables
// and queue events. Game code is called later, from Dispatch and DeliverStays.
struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
  explicit Impl(PhysicsWorld& o) : owner(o), world(ToB2(kDefaultGravity)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
  }

  struct Slot {
    Collider* collider = nullptr;
    std::uint32_t generation = 1;
  };
  // Counts touching shape contacts between two colliders. With two shapes on one of them, touching
  // goes 0, 1, 2 and back to 0: the enter comes at the first contact and the end at the last.
  struct PairState {
    int touching = 0;
    bool trigger = false;
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;

  // Box2D may report the two fixtures in either order; putting the smaller handle first gives both
  // orders the same map entry.
  static PairKey Key(std::uint64_t a, std::uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }
  // The const_cast is only there to reach the accessor; the user data is read, not changed.
  static std::uint64_t HandleOf(const b2Fixture* f) {
    return static_cast<std::uint64_t>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
  }

  // Replaces Box2D's own filter data. Both sides must agree: if a's mask includes b's category but
  // b's mask lacks a's, the pair makes no contact.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    Collider* a = owner.ColliderOf(fa);
    Collider* b = owner.ColliderOf(fb);
    if (!a || !b) return false;
    return (a->category() & b->collidesWith()) != 0 && (b->category() & a->collidesWith()) != 0;
  }

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    ContactEvent ev;
    ev.a = HandleOf(fa);
    ev.b = HandleOf(fb);
    Collider* a = owner.ResolveCollider(ev.a);
    Collider* b = owner.ResolveCollider(ev.b);
    // Leaves before the pair entry is created, so EndContact finds no entry for this contact and
    // ignores it.
    if (!a || !b) return;
    PairKey key = Key(ev.a, ev.b);
    PairState& pair = pairs[key];
    if (pair.touching++ > 0) return;  // another shape of the same two colliders already touches
    pair.trigger = fa->IsSensor() || fb->IsSensor();
    // A held pair was touching before one side rebuilt its shapes. The same kind of contact
    // resumes silently; a trigger that became solid gets its exit first and then a collision
    // enter, and a solid pair that became a trigger gets only the enter.
    if (auto held = heldPairs.find(key); held != heldPairs.end()) {
      bool wasTrigger = held->second.trigger;
      heldPairs.erase(held);
      if (wasTrigger == pair.trigger) return;  // the reshaped collider still touches: no new enter
      if (wasTrigger) QueueExit(key);
    }
    ev.kind = pair.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
    ev.bodyObjectA = BodyObjectOf(*a);
    ev.bodyObjectB = BodyObjectOf(*b);
    if (!pair.trigger) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      int count = contact->GetManifold()->pointCount;
      for (int i = 0; i < count; ++i) ev.points.push_back(FromB2(wm.points[i]));
      ev.normal = FromB2(wm.normal);
      // Velocities are taken at the first contact point, so spin counts too. They are read here
      // because the solver has not yet resolved this contact; at delivery they would show the
      // result of the impact.
      b2Vec2 at = count > 0 ? wm.points[0] : fa->GetBody()->GetWorldCenter();
      ev.velocityA = FromB2(fa->GetBody()->GetLinearVelocityFromWorldPoint(at));
      ev.velocityB = FromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(at));
    }
    events.push_back(std::move(ev));
  }

  // Runs during a step and also when a touching fixture is destroyed between steps. While other
  // shapes of the pair still touch, it only lowers the count.
  void EndContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    std::uint64_t ha = HandleOf(fa), hb = HandleOf(fb);
    auto it = pairs.find(Key(ha, hb));
    if (it == pairs.end() || --it->second.touching > 0) return;
    bool trigger = it->second.trigger;
    pairs.erase(it);
    // The shapes are being rebuilt, not leaving. The pair moves to heldPairs with the current step
    // number, so the next step can decide whether it really ended.
    if (reshaping != 0 && (ha == reshaping || hb == reshaping)) {
      heldPairs[Key(ha, hb)] = HeldPair{trigger, stepCount};
      return;
    }
    if (!trigger) return;
    QueueExit(Key(ha, hb));
  }

  // Calls `hook` on every component of the collider's object and of its
  // body's object (a parent), skipping destroyed and inactive ones.
  template <class Hook>
  static void Send(Collider& self, const Ref<GameObject>& bodyObject, Hook&& hook) {
    GameObject* targets[2] = {&self.gameObject(), bodyObject.Get()};
    for (GameObject* obj : targets) {
      if (!obj || obj->IsDestroyed() || !obj->activeInHierarchy()) continue;
      auto components = obj->components();  // hooks may add or remove components
      for (auto& c : components)
        if (!c->IsDestroyed()) hook(*c);
    }
  }

  // Resolves the handles again, since an earlier hook in the same pass may have removed a
  // collider. If either is gone, neither side hears the event.
  void Dispatch(const ContactEvent& ev) {
    Collider* a = owner.ResolveCollider(ev.a);
    Collider* b = owner.ResolveCollider(ev.b);
    if (!a || !b) return;
    switch (ev.kind) {
      case EventKind::TriggerEnter:
        if (a->IsDestroyed() || b->IsDestroyed()) return;
        Send(*a, ev.bodyObjectA, [b](Component& c) { c.OnTriggerEnter(*b); });
        Send(*b, ev.bodyObjectB, [a](Component& c) { c.OnTriggerEnter(*a); });
        break;
      // Unlike the enters, this does not stop at a destroyed collider, so the surviving side still
      // learns that the overlap ended.
      case EventKind::TriggerExit:
        Send(*a, ev.bodyObjectA, [b](Component& c) { c.OnTriggerExit(*b); });
        Send(*b, ev.bodyObjectB, [a](Component& c) { c.OnTriggerExit(*a); });
        break;
      case EventKind::CollisionEnter: {
        if (a->IsDestroyed() || b->IsDestroyed()) return;
        // The event's normal points from a to b, and a Collision wants it from the other collider
        // toward this one, so a's copy is negated. If a falls at (0, -5) onto a resting b, a sees
        // a relative velocity of (0, 5) and b sees (0, -5).
        Collision forA{b, a, b->attachedRigidbody(), ev.points, -ev.normal, ev.velocityB - ev.velocityA};
        Collision forB{a, b, a->attachedRigidbody(), ev.points, ev.normal, ev.velocityA - ev.velocityB};
        Send(*a, ev.bodyObjectA, [&forA](Component& c) { c.OnCollisionEnter(forA); });
        Send(*b, ev.bodyObjectB, [&forB](Component& c) { c.OnCollisionEnter(forB); });
        break;
      }
    }
  }

  // Takes a and b in key order rather than fixture order, which is harmless because an exit
  // carries no normal or velocity.
  void QueueExit(const PairKey& key) {
    ContactEvent ev;
    ev.kind = EventKind::TriggerExit;
    ev.a = key.first;
    ev.b = key.second;
    if (Collider* a = owner.ResolveCollider(ev.a)) ev.bodyObjectA = BodyObjectOf(*a);
    if (Collider* b = owner.ResolveCollider(ev.b)) ev.bodyObjectB = BodyObjectOf(*b);
    events.push_back(std::move(ev));
  }

  // Held pairs that a step has not resumed have ended.
  void EndStaleHeldPairs() {
    for (auto it = heldPairs.begin(); it != heldPairs.end();) {
      // A pair held at step 7 survives while stepCount is 7. After the next step has raised it to
      // 8 without BeginContact taking the pair back, the pair has ended.
      if (it->second.step >= stepCount) {
        ++it;
        continue;
      }
      if (it->second.trigger) QueueExit(it->first);
      it = heldPairs.erase(it);
    }
  }

  // Events queued by callbacks during delivery are delivered in the same pass.
  void DeliverEvents() {
    while (!events.empty()) {
      // The event leaves the queue before its hooks run. A hook can re-enter this loop through
      // DeliverPendingContacts, and an event still queued would then be delivered twice.
      ContactEvent ev = std::move(events.front());
      events.pop_front();
      Dispatch(ev);
    }
  }

  // Box2D reports sensors only on begin and end: stay comes from the set of
  // pairs overlapping after the step.
  void DeliverStays() {
    // Works on a copy of the keys because hooks may remove fixtures and so change the pairs map
    // during the loop.
    std::vector<PairKey> keys;
    for (auto& [key, state] : pairs)
      if (state.trigger) keys.push_back(key);
    for (const PairKey& key : keys) {
      // A hook called for an earlier pair may have ended this one.
      if (pairs.find(key) == pairs.end()) continue;
      Collider* a = owner.ResolveCollider(key.first);
      Collider* b = owner.ResolveCollider(key.second);
      if (!a || !b || a->IsDestroyed() || b->IsDestroyed()) continue;
      Send(*a, BodyObjectOf(*a), [b](Component& c) { c.OnTriggerStay(*b); });
      // The hooks of the first side may have destroyed b, which then gets no stay.
      if (b->IsDestroyed()) continue;
      Send(*b, BodyObjectOf(*b), [a](Component& c) { c.OnTriggerStay(*a); });
    }
  }

  PhysicsWorld& owner;
  b2World world;
  std::vector<Slot> slots;
  // Indices of empty slots, reused last in, first out.
  std::vector<std::uint32_t> freeSlots;
  std::map<PairKey, PairState> pairs;
  struct HeldPair {
    bool trigger = false;
    std::uint64_t step = 0;  // held before this step
  };
  std::map<PairKey, HeldPair> heldPairs;
  // Handle of the collider now rebuilding its shapes, or 0 for none. Generations start at 1, so
  // the first handle is already 1 << 32 and 0 can serve as the marker.
  std::uint64_t reshaping = 0;
  std::uint64_t stepCount = 0;
  std::deque<ContactEvent> events;
  std::vector<Rigidbody2D*> bodies;
  // Colliders whose static bodies FixedStep syncs through SyncStaticBody. The pointers are not
  // owned.
  std::vector<Collider*> staticColliders;
  // Operations requested while the world was locked, run in order once Step has returned.
  std::vector<std::function<void()>> deferred;
};

PhysicsWorld::PhysicsWorld(Context& context) : impl_(std::make_unique<Impl>(*this)), context_(context) {
  context_.AddSubsystem(this);
}

PhysicsWorld::~PhysicsWorld() { context_.RemoveSubsystem(this); }

Vec2 PhysicsWorld::gravity() const { return FromB2(impl_->world.GetGravity()); }

void PhysicsWorld::SetGravity(Vec2 gravity) {
  if (!Finite(gravity)) {
    log::Error("Physics: gravity is not a finite number");
    return;
  }
  impl_->world.SetGravity(ToB2(gravity));
}

b2World& PhysicsWorld::box2d() { return impl_->world; }
bool PhysicsWorld::locked() const { return impl_->world.IsLocked(); }
int PhysicsWorld::bodyCount() const { return impl_->world.GetBodyCount(); }

// The operation may run later than the call, so whatever it captures must live until the end of
// the current step. An empty function is dropped.
void PhysicsWorld::RunUnlocked(std::function<void()> op) {
  if (!op) return;
  if (locked()) {
    impl_->deferred.push_back(std::move(op));
  } else {
    op();
  }
}

std::uint64_t PhysicsWorld::RegisterCollider(Collider& collider) {
  std::uint32_t index;
  if (!impl_->freeSlots.empty()) {
    index = impl_->freeSlots.back();
    impl_->freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(impl_->slots.size());
    impl_->slots.emplace_back();
  }
  if (index > kIndexMask) {
    log::Error("physics: more colliders than a fixture's handle can name; this one never collides");
    return 0;
  }
  Impl::Slot& slot = impl_->slots[index];
  slot.collider = &collider;
  return MakeHandle(slot.generation, index);
}

void PhysicsWorld::UnregisterCollider(std::uint64_t handle) {
  std::uint32_t index = IndexOf(handle);
  if (index >= impl_->slots.size()) return;
  Impl::Slot& slot = impl_->slots[index];
  if (!SameGeneration(handle, slot.generation) || !slot.collider) return;
  slot.collider = nullptr;
  // A handle is never 0, which stands for none.
  if ((++slot.generation & kGenerationMask) == 0) ++slot.generation;
  impl_->freeSlots.push_back(index);
}

Collider* PhysicsWorld::ResolveCollider(std::uint64_t handle) const {
  std::uint32_t index = IndexOf(handle);
  if (index >= impl_->slots.size()) return nullptr;
  const Impl::Slot& slot = impl_->slots[index];
  return SameGeneration(handle, slot.generation) ? slot.collider : nullptr;
}

Collider* PhysicsWorld::ColliderOf(const b2Fixture* fixture) const {
  return fixture ? ResolveCollider(Impl::HandleOf(fixture)) : nullptr;
}

void PhysicsWorld::AddBody(Rigidbody2D& body) { impl_->bodies.push_back(&body); }
void PhysicsWorld::RemoveBody(Rigidbody2D& body) { std::erase(impl_->bodies, &body); }
void PhysicsWorld::AddStaticCollider(Collider& c) { impl_->staticColliders.push_back(&c); }
void PhysicsWorld::RemoveStaticCollider(Collider& c) { std::erase(impl_->staticColliders, &c); }

void PhysicsWorld::DeliverPendingContacts() {
  // Events that arrive during a step stay queued; FixedStep delivers them when the step is over.
  if (locked()) return;
  impl_->DeliverEvents();
}

void PhysicsWorld::FixedStep(float dt) {
  // Written as !(dt > 0) so that NaN is refused along with zero and negative values.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  Impl& I = *impl_;
  // Destroyed components leave the simulation at once (their exits go out now),
  // although they are swept only at the end of the frame.
  for (Rigidbody2D* rb : std::vector<Rigidbody2D*>(I.bodies))
    if (rb->IsDestroyed()) rb->DestroyBody();
  // A snapshot, because the calls below may register or unregister colliders and change the slots.
  std::vector<Collider*> colliders;
  for (const Impl::Slot& s : I.slots)
    if (s.collider) colliders.push_back(s.collider);
  for (Collider* c : colliders)
    if (c->IsDestroyed()) c->OnDisable();

  // Game code may have moved transforms: teleport the bodies there.
  for (Rigidbody2D* rb : std::vector<Rigidbody2D*>(I.bodies)) rb->SyncFromTransform();
  for (Collider* c : std::vector<Collider*>(I.staticColliders)) c->SyncStaticBody();
  // Collected again, since disabling and syncing may have changed which colliders are registered.
  colliders.clear();
  for (const Impl::Slot& s : I.slots)
    if (s.collider) colliders.push_back(s.collider);
  for (Collider* c : colliders)
    if (ResolveCollider(c->handle_) == c) c->SyncShapePose();

  // Must come after the syncs and before Step. A reshape during the syncs is stamped with the old
  // number, so this step decides its fate; one made by a later callback carries the new number and
  // waits for the next step.
  ++I.stepCount;
  // The iteration counts are public fields, so at least one iteration is enforced here.
  I.world.Step(dt, std::max(1, velocityIterations), std::max(1, positionIterations));

  for (Rigidbody2D* rb : I.bodies) rb->SyncToTransform();
  // These run before delivery, so contacts they end are reported in this same step. The world is
  // unlocked now, so a RunUnlocked call from inside an operation executes at once.
  auto deferred = std::move(I.deferred);
  I.deferred.clear();
  for (auto& op : deferred) op();

  // Queues the exits of held pairs that did not resume, so it must precede DeliverEvents. Stays go
  // last, so a pair hears its enter before its first stay.
  I.EndStaleHeldPairs();
  I.DeliverEvents();
  I.DeliverStays();
}

// Must be paired with EndReshape; until then, EndContact holds the ended pairs of this collider
// instead of queuing exits.
void PhysicsWorld::BeginReshape(std::uint64_t handle) { impl_->reshaping = handle; }
void PhysicsWorld::EndReshape() { impl_->reshaping = 0; }

void PhysicsWorld::EndHeldContacts(std::uint64_t handle) {
  Impl& I = *impl_;
  for (auto it = I.heldPairs.begin(); it != I.heldPairs.end();) {
    if (it->first.first != handle && it->first.second != handle) {
      ++it;
      continue;
    }
    if (it->second.trigger) I.QueueExit(it->first);
    it = I.heldPairs.erase(it);
  }
  // Delivered after the loop, because hooks may change heldPairs and would invalidate the
  // iterator.
  DeliverPendingContacts();
}

// ---- queries -------------------------------------------------------------

namespace {

struct RayCollector final : b2RayCastCallback {
  const PhysicsWorld& physics;
  QueryFilter filter;
  bool nearestOnly;
  std::vector<RaycastHit> hits;
  RayCollector(const PhysicsWorld& p, QueryFilter f, bool nearest) : physics(p), filter(f), nearestOnly(nearest) {}

  // Box2D reports fixtures in tree order, not by distance. Returning the fraction shortens the
  // ray, so later reports cannot lie farther away than this one.
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    Collider* c = physics.ColliderOf(fixture);
    if (!Accepts(c, filter)) return -1;  // skip this fixture, keep the ray as it is
    RaycastHit hit;
    hit.collider = c;
    hit.point = FromB2(point);
    hit.normal = FromB2(normal);
    hit.fraction = fraction;
    hits.push_back(hit);
    return nearestOnly ? fraction : 1;  // clip to the closest hit, or go on for all
  }
};

// Every collider once, its nearest hit, nearest first.
void SortUnique(std::vector<RaycastHit>& hits) {
  // Sorting first makes a collider's first entry its nearest. Hits A 0.5, B 0.2, A 0.3 become B
  // 0.2, A 0.3. The stable sort keeps entries with equal fractions in the order they were added.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.fraction < b.fraction; });
  std::vector<RaycastHit> unique;
  for (const RaycastHit& h : hits)
    if (std::none_of(unique.begin(), unique.end(), [&](const RaycastHit& u) { return u.collider == h.collider; }))
      unique.push_back(h);
  hits = std::move(unique);
}

// Keeps references to the shape and transform, so both must outlive the query.
struct ShapeOverlap final : b2QueryCallback {
  const PhysicsWorld& physics;
  const b2Shape& shape;
  const b2Transform& xf;
  QueryFilter filter;
  bool firstOnly;
  std::vector<Collider*> found;
  ShapeOverlap(const PhysicsWorld& p, const b2Shape& s, const b2Transform& t, QueryFilter f, bool first)
      : physics(p), shape(s), xf(t), filter(f), firstOnly(first) {}

  bool ReportFixture(b2Fixture* fixture) override {
    Collider* c = physics.ColliderOf(fixture);
    // A collider with several fixtures, or a chain with many children, is reported repeatedly;
    // once found, it is not tested again. Returning true continues the query.
    if (!Accepts(c, filter) || std::find(found.begin(), found.end(), c) != found.end()) return true;
    const b2Shape* other = fixture->GetShape();
    const b2Transform& otherXf = fixture->GetBody()->GetTransform();
    // The tree only knows bounding boxes: test the shapes themselves.
    for (int32 i = 0; i < other->GetChildCount(); ++i) {
      if (b2TestOverlap(&shape, 0, other, i, xf, otherXf)) {
        found.push_back(c);
        return !firstOnly;
      }
    }
    return true;
  }
};

struct PointOverlap final : b2QueryCallback {
  const PhysicsWorld& physics;
  b2Vec2 point;
  QueryFilter filter;
  bool firstOnly;
  std::vector<Collider*> found;
  PointOverlap(const PhysicsWorld& p, b2Vec2 pt, QueryFilter f, bool first)
      : physics(p), point(pt), filter(f), firstOnly(first) {}

  bool ReportFixture(b2Fixture* fixture) override {
    Collider* c = physics.ColliderOf(fixture);
    if (!Accepts(c, filter) || std::find(found.begin(), found.end(), c) != found.end()) return true;
    // Box2D's TestPoint is false for edge and chain shapes, so a point query finds only shapes
    // that have an area.
    if (!fixture->TestPoint(point)) return true;
    found.push_back(c);
    return !firstOnly;
  }
};

struct CircleSweep final : b2QueryCallback {
  const PhysicsWorld& physics;
  b2CircleShape circle;
  b2Transform start;
  b2Vec2 translation;
  b2AABB sweep;
  Vec2 direction;
  QueryFilter filter;
  RaycastHit best;
  // Real fractions lie between 0 and 1, so starting at 2 lets the first hit win, even one at the
  // very end of the sweep.
  CircleSweep(const PhysicsWorld& p, QueryFilter f) : physics(p), filter(f) { best.fraction = 2; }

  void Consider(Collider* c, float fraction, Vec2 point, Vec2 normal) {
    // On a tie the earlier hit stays, which also makes repeated reports of the same chain
    // harmless.
    if (fraction >= best.fraction) return;
    best.collider = c;
    best.fraction = fraction;
    best.point = point;
    best.normal = normal;
  }

  bool ReportFixture(b2Fixture* fixture) override {
    Collider* c = physics.ColliderOf(fixture);
    if (!Accepts(c, filter)) return true;
    const b2Shape* shape = fixture->GetShape();
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    for (int32 i = 0; i < shape->GetChildCount(); ++i) {
      b2AABB box;
      shape->ComputeAABB(&box, xf, i);
      // Skips the children of a long chain that lie away from the swept area before the costlier
      // tests.
      if (!b2TestOverlap(box, sweep)) continue;
      if (b2TestOverlap(&circle, 0, shape, i, start, xf)) {  // starts overlapping
        // There is no surface point to report here, so the hit uses the circle's centre and a
        // normal straight against the cast.
        Consider(c, 0, FromB2(start.p), -direction);
        continue;
      }
      if (translation.LengthSquared() == 0) continue;
      // Proxy A is the resting shape and B the moving circle, so lambda is the fraction of the
      // translation covered at first touch.
      b2ShapeCastInput in;
      in.proxyA.Set(shape, i);
      in.proxyB.Set(&circle, 0);
      in.transformA = xf;
      in.transformB = start;
      in.translationB = translation;
      b2ShapeCastOutput out;
      if (b2ShapeCast(&out, &in) && out.lambda <= 1) Consider(c, out.lambda, FromB2(out.point), FromB2(out.normal));
    }
    // Candidates do not come in order of distance, so the search cannot stop at the first hit.
    return true;
  }
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                 QueryFilter filter) const {
  if (!PrepareCast("RaycastAll", origin, direction, distance)) return {};
  std::vector<RaycastHit> hits;
  // A ray that starts inside a collider hits it at its start.
  for (Collider* c : OverlapPointAll(origin, filter)) hits.push_back({c, origin, -direction, 0, 0});
  // A ray too short to leave its start in float (Box2D refuses those).
  const Vec2 end = origin + direction * distance;
  if (direction.SqrLength() > 0 && distance > 0 && (end - origin).SqrLength() > 0) {
    RayCollector collector(*this, filter, false);
    impl_->world.RayCast(&collector, ToB2(origin), ToB2(end));
    hits.insert(hits.end(), collector.hits.begin(), collector.hits.end());
  }
  SortUnique(hits);
  // Fractions refer to the clamped length: 0.25 of a cast of 40 is a distance of 10.
  for (RaycastHit& h : hits) h.distance = h.fraction * distance;
  return hits;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, QueryFilter filter) const {
  if (!PrepareCast("Raycast", origin, direction, distance)) return std::nullopt;
  if (Collider* inside = OverlapPoint(origin, filter)) return RaycastHit{inside, origin, -direction, 0, 0};
  const Vec2 end = origin + direction * distance;
  // The last test catches rays lost to rounding: at x = 100000 neighbouring floats are about 0.008
  // apart, so adding 0.001 gives the same point again.
  if (direction.SqrLength() == 0 || distance == 0 || (end - origin).SqrLength() == 0) return std::nullopt;
  RayCollector collector(*this, filter, true);
  impl_->world.RayCast(&collector, ToB2(origin), ToB2(end));
  if (collector.hits.empty()) return std::nullopt;
  // Holds also the farther hits accepted before the ray was clipped, so the nearest must be sorted
  // to the front.
  SortUnique(collector.hits);
  RaycastHit hit = collector.hits.front();
  hit.distance = hit.fraction * distance;
  return hit;
}

std::optional<RaycastHit> PhysicsWorld::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                                   QueryFilter filter) const {
  if (!PrepareCast("CircleCast", origin, direction, distance)) return std::nullopt;
  // The negated comparison refuses NaN as well as negative values.
  if (!(radius >= 0) || !std::isfinite(radius)) {
    log::Error("Physics: CircleCast radius must be zero or positive, got ", radius);
    return std::nullopt;
  }
  if (radius == 0) return Raycast(origin, direction, distance, filter);
  CircleSweep sweep(*this, filter);
  sweep.circle.m_p.SetZero();
  sweep.circle.m_radius = radius;
  sweep.start.Set(ToB2(origin), 0);
  sweep.translation = ToB2(direction * distance);
  sweep.direction = direction;
  b2Vec2 end = sweep.start.p + sweep.translation;
  b2Vec2 r(radius, radius);
  // The box covers the circle at both ends: from (0, 0) with radius 0.5, moving 10 along x, it
  // spans (-0.5, -0.5) to (10.5, 0.5).
  sweep.sweep.lowerBound = b2Min(sweep.start.p, end) - r;
  sweep.sweep.upperBound = b2Max(sweep.start.p, end) + r;
  impl_->world.QueryAABB(&sweep, sweep.sweep);
  if (!sweep.best.collider) return std::nullopt;
  RaycastHit hit = sweep.best;
  hit.distance = hit.fraction * distance;
  return hit;
}

namespace {
std::vector<Collider*> QueryShape(const PhysicsWorld& physics, b2World& world, const b2Shape& shape,
                                  const b2Transform& xf, QueryFilter filter, bool firstOnly) {
  b2AABB box;
  // Child 0 is enough because the query shapes passed in, circles and boxes, have a single child.
  shape.ComputeAABB(&box, xf, 0);
  ShapeOverlap query(physics, shape, xf, filter, firstOnly);
  world.QueryAABB(&query, box);
  // A member of a local object is not moved implicitly on return, so without std::move the vector
  // would be copied.
  return std::move(query.found);
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, QueryFilter filter) const {
  // A radius of exactly 0 also enters this branch but becomes a point query without an error here;
  // a bad centre is then reported by that query. Negative, NaN and infinite radii are logged and
  // find nothing.
  if (!Finite(center) || !(radius > 0) || !std::isfinite(radius)) {
    if (radius != 0) log::Error("Physics: OverlapCircle needs a finite centre and a positive radius");
    return radius == 0 ? OverlapPointAll(center, filter) : std::vector<Collider*>{};
  }
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform xf(ToB2(center), b2Rot(0));
  return QueryShape(*this, impl_->world, circle, xf, filter, false);
}

Collider* PhysicsWorld::OverlapCircle(Vec2 center, float radius, QueryFilter filter) const {
  if (!Finite(center) || !(radius > 0) || !std::isfinite(radius)) {
    if (radius != 0) log::Error("Physics: OverlapCircle needs a finite centre and a positive radius");
    return radius == 0 ? OverlapPoint(center, filter) : nullptr;
  }
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform xf(ToB2(center), b2Rot(0));
  // Stops at the first overlap, which depends on the order of Box2D's tree and need not be the
  // collider nearest the centre.
  auto found = QueryShape(*this, impl_->world, circle, xf, filter, true);
  return found.empty() ? nullptr : found.front();
}

namespace {
// Fills box and xf only when it returns true; callers must not use them otherwise.
bool MakeBox(Vec2 center, Vec2 size, float angleDegrees, b2PolygonShape& box, b2Transform& xf) {
  if (!Finite(center) || !Finite(size) || !std::isfinite(angleDegrees) || !(size.x > 0) || !(size.y > 0)) {
    log::Error("Physics: OverlapBox needs a finite centre and angle and a positive size");
    return false;
  }
  // SetAsBox takes half extents: a size of 4 by 2 becomes 2 and 1.
  box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
  box.m_radius = 0;  // the exact box, without Box2D's collision skin
  xf.Set(ToB2(center), angleDegrees * math::kDeg2Rad);
  return true;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees,
                                                   QueryFilter filter) const {
  b2PolygonShape box;
  b2Transform xf;
  if (!MakeBox(center, size, angleDegrees, box, xf)) return {};
  return QueryShape(*this, impl_->world, box, xf, filter, false);
}

Collider* PhysicsWorld::OverlapBox(Vec2 center, Vec2 size, float angleDegrees, QueryFilter filter) const {
  b2PolygonShape box;
  b2Transform xf;
  if (!MakeBox(center, size, angleDegrees, box, xf)) return nullptr;
  auto found = QueryShape(*this, impl_->world, box, xf, filter, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<Collider*> PhysicsWorld::OverlapPointAll(Vec2 point, QueryFilter filter) const {
  if (!Finite(point)) {
    log::Error("Physics: OverlapPoint with a value that is not a finite number");
    return {};
  }
  // A box of zero size at the point makes the tree return the fixtures whose bounds contain it;
  // PointOverlap then tests the shapes themselves.
  b2AABB box;
  box.lowerBound = ToB2(point);
  box.upperBound = ToB2(point);
  PointOverlap query(*this, ToB2(point), filter, false);
  impl_->world.QueryAABB(&query, box);
  return std::move(query.found);
}

Collider* PhysicsWorld::OverlapPoint(Vec2 point, QueryFilter filter) const {
  if (!Finite(point)) {
    log::Error("Physics: OverlapPoint with a value that is not a finite number");
    return nullptr;
  }
  b2AABB box;
  box.lowerBound = ToB2(point);
  box.upperBound = ToB2(point);
  PointOverlap query(*this, ToB2(point), filter, true);
  impl_->world.QueryAABB(&query, box);
  return query.found.empty() ? nullptr : query.found.front();
}

}  // namespace platform
