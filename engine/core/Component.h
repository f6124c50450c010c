// Components: the behaviours attached to scene objects. The world calls their hooks in the frame
// order of World::Frame; a hook that a type does not override is never visited for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;
class FieldVisitor;
struct TypeInfo;

// The hooks a type overrides, found at compile time (see HooksOf).
enum Hook : uint32_t {
  kHookFirstFrame = 1u << 0,
  kHookFrame = 1u << 1,
  kHookPhysicsStep = 1u << 2,
  kHookLateFrame = 1u << 3,
};

class Component : public RefTarget {
 public:
  // Lower wakes and runs first within a phase; managers that others rely on lower it.
  static constexpr int WakeOrder = 0;

  Component() = default;
  // A copy takes the enabled flag and nothing of the lifecycle: it is a new, unattached component.
  Component(const Component& other) : RefTarget(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject& Object() const { return *object_; }
  // False for a component made but not (yet) added to an object.
  bool Attached() const { return object_ != nullptr; }
  Transform& GetTransform() const;
  const std::string& Name() const;

  bool Enabled() const { return enabled_; }
  // Creation order, which orders waking within a wake order.
  uint64_t CreationOrder() const { return sequence_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  // Going away: true from Destroy (of it or its object) on. Every gate asks this one question.
  bool Destroyed() const { return life_ != LifeState::Alive; }
  LifeState Life() const { return life_; }
  WakeState Wake() const { return wake_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // See SceneObject::AnyComponentInChildren.
  template <class T, class Pred>
  bool AnyComponentInChildren(bool includeInactive, Pred&& pred) const;
  template <class T>
  std::vector<T*> GetComponents() const;

  // Timed routines: they stop when the object is deactivated or the component destroyed,
  // and run on while the component is merely disabled.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRunning(RoutineHandle handle) const;

  // Delayed calls by name, in scaled time; they run on while the component is disabled or its
  // object inactive, and end when it is destroyed.
  void Invoke(std::string name, float delay, std::function<void()> call);
  void InvokeRepeating(std::string name, float delay, float period, std::function<void()> call);
  // The call is the method the type exposed under that name.
  void Invoke(std::string name, float delay);
  void InvokeRepeating(std::string name, float delay, float period);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // The registered type, when the type was registered (data-made and most game components are).
  const TypeInfo* Type() const { return type_; }
  // Lists the serialised fields; registered types override it.
  virtual void Visit(FieldVisitor&) {}

  // Lifecycle hooks.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnLateFrame() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationQuit() {}
  // Root motion from an animator on this object (the animation module calls it).
  virtual void OnAnimatorMove() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class UpdateList;
  friend class RoutineScheduler;
  friend class InvokeScheduler;

  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  LifeState life_ = LifeState::Alive;
  WakeState wake_ = WakeState::New;
  bool started_ = false;   // OnFirstFrame ran (or was scheduled and done)
  bool firstFrameQueued_ = false;
  uint32_t hooks_ = 0;     // Hook bits
  int wakeOrder_ = 0;
  uint64_t sequence_ = 0;  // creation order: scene file order for loaded scenes
  uint32_t listGeneration_[4] = {0, 0, 0, 0};
  std::vector<RoutineHandle> routines_;
};

// Which hooks T overrides: a member pointer of T's own type means an override somewhere below Component.
template <class T>
constexpr uint32_t HooksOf() {
  uint32_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFirstFrame), decltype(&Component::OnFirstFrame)>) h |= kHookFirstFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), decltype(&Component::OnFrame)>) h |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), decltype(&Component::OnPhysicsStep)>)
    h |= kHookPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), decltype(&Component::OnLateFrame)>) h |= kHookLateFrame;
  return h;
}

// Per-type facts the world needs when a component is attached.
struct ComponentTraits {
  uint32_t hooks = 0;
  int wakeOrder = 0;
  const TypeInfo* type = nullptr;
};

template <class T>
ComponentTraits TraitsOf(const TypeInfo* type = nullptr) {
  return {HooksOf<T>(), T::WakeOrder, type};
}

}  // namespace engine

// The template members need SceneObject; it defines them at its end.
#include "engine/core/SceneObject.h"
