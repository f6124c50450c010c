/*
 * Flips an object's own active flag and hands it new components; the world works out what either
 * means for the hierarchy.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* parent = transform_.Parent();
  world_->RefreshActive(*this, parent ? parent->Object().ActiveInHierarchy() : scene_ != nullptr);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component, const ComponentTraits& traits) {
  Component& c = *component;
  // Ownership moves into the list before attaching, so lookups during the attach already find the
  // component.
  components_.push_back(std::move(component));
  world_->AttachComponent(*this, c, traits);
  return c;
}

}  // namespace engine
