// Scene objects: the nodes of the scene graph. Each has a name, tag, layer, active flag, a
// transform and an ordered list of components it owns. The world owns the objects.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Component;
class Scene;
class World;
struct ComponentTraits;

class SceneObject : public RefTarget {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  World& GetWorld() const { return *world_; }
  Scene* GetScene() const { return scene_; }
  // Going away: true from Destroy (of it or an ancestor) on.
  bool Destroyed() const { return life_ != LifeState::Alive; }
  LifeState Life() const { return life_; }

  // Adds a component; on an active, awake object it wakes at once (OnCreate, OnEnable).
  template <class T, class... A>
  T& AddComponent(A&&... args);
  Component& AddComponent(std::unique_ptr<Component> component, const ComponentTraits& traits);

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Whether lookups through this object see c: not when c was destroyed on its own or its
  // lifecycle ended. While the whole object goes away, its other components still answer (its
  // OnDestroy handlers use them).
  bool Finds(const Component& c) const {
    return c.Life() != LifeState::Dead && !(c.Destroyed() && !Destroyed());
  }
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Whether pred holds for one of the components GetComponentsInChildren<T> would list, asked in
  // the same order and without making the list (for checks made every frame). pred must not
  // change the hierarchy.
  template <class T, class Pred>
  bool AnyComponentInChildren(bool includeInactive, Pred&& pred) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Sends a hook-style message to every component (used for application notifications).
  template <class F>
  void ForEachComponent(F&& f) const {
    for (size_t i = 0; i < components_.size(); ++i) f(*components_[i]);  // f may add components
  }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class Scene;
  template <class T, class F>
  void WalkChildren(bool includeInactive, F&& f) const;

  World* world_;
  Scene* scene_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object enters a scene
  bool awakeAllowed_ = false;       // false while a loader builds the tree
  LifeState life_ = LifeState::Alive;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... A>
T& SceneObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto component = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *component;
  AddComponent(std::move(component), TraitsOf<T>(RegisteredTypeOf<T>()));
  return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_) {
    if (!Finds(*c)) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_) {
    if (!Finds(*c)) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T, class F>
void SceneObject::WalkChildren(bool includeInactive, F&& f) const {
  if (!includeInactive && !activeInHierarchy_) return;
  if (!f(*this)) return;
  for (Transform* child : transform_.Children()) child->Object().WalkChildren<T>(includeInactive, f);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  WalkChildren<T>(includeInactive, [&](const SceneObject& o) {
    if (found) return false;
    found = o.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  WalkChildren<T>(includeInactive, [&](const SceneObject& o) {
    for (auto& c : o.components_) {
      if (!o.Finds(*c)) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return true;
  });
  return out;
}

template <class T, class Pred>
bool SceneObject::AnyComponentInChildren(bool includeInactive, Pred&& pred) const {
  bool found = false;
  WalkChildren<T>(includeInactive, [&](const SceneObject& o) {
    for (auto& c : o.components_) {
      if (found) return false;
      if (!o.Finds(*c)) continue;
      if (auto* t = dynamic_cast<T*>(c.get()); t && pred(t)) found = true;
    }
    return !found;
  });
  return found;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = &transform_; t; t = t->Parent()) {
    const SceneObject& o = t->Object();
    if (!includeInactive && !o.ActiveInHierarchy()) continue;
    if (T* c = o.GetComponent<T>()) return c;
  }
  return nullptr;
}

}  // namespace engine


namespace engine {
template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return object_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return object_->GetComponentsInChildren<T>(includeInactive);
}
template <class T, class Pred>
bool Component::AnyComponentInChildren(bool includeInactive, Pred&& pred) const {
  return object_->AnyComponentInChildren<T>(includeInactive, std::forward<Pred>(pred));
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return object_->GetComponents<T>();
}
}  // namespace engine
