/*
 * Answers questions about a game object by walking up its chain of parents, and reports active
 * flag changes and new components to the world it points back to.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace platform {

GameObject::GameObject(World& world, std::string name_) : name(std::move(name_)), world_(&world), transform_(*this) {}

GameObject::~GameObject() = default;

Context& GameObject::context() const { return world_->context(); }

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || IsDestroyed()) return;
  // Taken before the flag flips, so the world receives the old effective state; under an inactive
  // parent that state is false before and after.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  world_->OnActiveChanged(*this, was);
}

bool GameObject::persistent() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject().persistent_;
}

void GameObject::Attach(std::shared_ptr<Component> c) {
  c->gameObject_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  // The component is stored even so, but marked destroyed, so Cast skips it.
  if (IsDestroyed()) {
    ref.destroyed_ = true;
    return;
  }
  world_->OnAttached(ref);
}

}  // namespace platform
