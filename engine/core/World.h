// The world: owns every scene object, runs the frame in its fixed order, and schedules timed
// routines, delayed calls and deferred destruction. Static helpers (Time, Find, Destroy) act on the
// current world; an application has one, tests make their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

class UpdateList;
struct RoutineState;
struct InvokeEntry;

// Engine modules (physics, animation, tweens, the interface, rendering) plug into the frame here.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // Lower runs first among systems of the same phase.
  virtual int SystemOrder() const { return 0; }
  // Phase 1, after the platform filled the input state: the UI event system.
  virtual void OnInput() {}
  // Phase 5, per step, after OnPhysicsStep and the step's routines: step the world, deliver contacts.
  virtual void OnPhysicsWorldStep(float fixedDelta) { (void)fixedDelta; }
  // Phase 7, after routines and delayed calls: tweens, animators.
  virtual void OnAfterFrame() {}
  // Phase 9.
  virtual void OnRender() {}
  // Phase 10, before the objects of the frame's destroy queue are deleted.
  virtual void OnObjectDestroyed(SceneObject&) {}
  virtual void OnComponentDestroyed(Component&) {}
  // A scene's objects are about to go (scene replaced).
  virtual void OnSceneUnloaded(Scene&) {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  void MakeCurrent();

  // One frame, phases 2 to 10 (phase 1, platform events, is the caller's).
  void Frame(float realDelta);
  TimeState& GetTime() { return time_; }
  const TimeState& GetTime() const { return time_; }

  void AddSystem(WorldSystem* system);
  void RemoveSystem(WorldSystem* system);

  // Application notifications, to every component of every loaded scene.
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);
  void SendApplicationQuit();

  // Scenes. The active scene is where new objects go; the persistent scene keeps its objects
  // when the active scene is replaced.
  Scene& ActiveScene() { return *active_; }
  Scene& PersistentScene() { return *persistent_; }
  // Replaces the active scene with an empty one of that name; the old scene's objects are
  // destroyed at once (their OnDisable and OnDestroy run).
  Scene& ReplaceActiveScene(std::string name);
  std::vector<Scene*> LoadedScenes();
  // Run at phase 3 of the next frames until it returns true: a finished asynchronous load activates.
  void SetPendingActivation(std::function<bool()> activation);
  bool HasPendingActivation() const { return static_cast<bool>(pendingActivation_); }

  // Creates an object at the root of the active scene (or under parent). It is awake and active.
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Loaders build whole trees before anything wakes: objects created inside a build scope do not
  // wake until WakeTree.
  struct BuildScope {
    explicit BuildScope(World& w) : world(w) { ++world.building_; }
    ~BuildScope() { --world.building_; }
    World& world;
  };
  bool Building() const { return building_ > 0; }
  // Wakes a built tree (or several): components sorted by wake order, then creation order; each
  // gets OnCreate then OnEnable.
  void WakeTrees(const std::vector<SceneObject*>& roots);
  // Moves a root object into a scene (or between scenes), keeping its order at the end.
  void MoveToScene(SceneObject& root, Scene& scene);

  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  void Destroy(SceneObject& object, float delay);
  void DontDestroyOnLoad(SceneObject& object);

  // Finds by name among root objects, or by a path "Root/Child/Leaf", active objects only.
  SceneObject* Find(std::string_view nameOrPath) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // Every live object in creation order (for finds and tools).
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }

  // Limits that catch runaway routines and delayed calls in one frame.
  void SetFrameBudget(int maxRoutineResumes, int maxDelayedCalls);

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend struct RoutineState;
  friend struct Routine::promise_type;
  friend void detail::Suspend(Routine::Handle, RoutineWait, double, std::function<bool()>);

  // Lifecycle.
  void AttachComponent(SceneObject& object, Component& component, const ComponentTraits& traits);
  void WakeComponents(std::vector<Component*>& components);
  void GoLive(Component& c);
  void GoDormant(Component& c);
  void RefreshActive(SceneObject& object, bool parentActive);
  void CollectComponents(SceneObject& object, std::vector<Component*>& out, bool activeOnly);
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void MarkDestroyed(SceneObject& object);
  void FlushDestroyed();
  void DestroyNow(SceneObject& object);
  void RemoveRoot(SceneObject& object);
  void SetSceneRecursive(SceneObject& object, Scene* scene);
  void EndLifecycle(SceneObject& object);
  void EndLifecycle(Component& component);

  // Routines.
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  bool IsRunning(RoutineHandle handle) const;
  void StopRoutinesOf(Component& owner);
  void ResumeRoutine(RoutineState& state);
  void ResumeList(std::vector<RoutineHandle>& list, RoutineWait kind);
  RoutineState* StateOf(RoutineHandle handle) const;
  void FreeState(RoutineState& state);

  // Delayed calls.
  void ScheduleInvoke(Component& owner, std::string name, float delay, float period, std::function<void()> call);
  void CancelInvokes(const Component& owner, std::string_view name, bool all);
  bool HasInvoke(const Component& owner, std::string_view name, bool any) const;
  void RunDueInvokes();

  static bool SortByWake(const Component* a, const Component* b);
  // Live components (pause, focus) or every woken one (quit).
  std::vector<Ref<Component>> Receivers(bool liveOnly) const;

  TimeState time_;
  std::vector<WorldSystem*> systems_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
  std::vector<std::unique_ptr<Scene>> retiredScenes_;
  std::function<bool()> pendingActivation_;
  int building_ = 0;
  uint64_t nextSequence_ = 1;
  double physicsAccumulator_ = 0;

  std::unique_ptr<UpdateList> lists_[4];  // first frame is a queue, lists_[0] unused
  std::vector<Component*> firstFrameQueue_;

  std::vector<std::unique_ptr<RoutineState>> routineSlots_;
  std::vector<uint32_t> freeRoutineSlots_;
  std::vector<RoutineHandle> waitFrame_, waitPhysics_, waitEndOfFrame_;
  RoutineState* running_ = nullptr;
  int routineResumeBudget_ = 1000000;
  int routineResumeBudgetLeft_ = 1000000;
  int delayedCallBudget_ = 100000;

  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  uint64_t nextInvokeSequence_ = 1;

  std::vector<Ref<SceneObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  struct DelayedDestroy {
    Ref<SceneObject> object;
    double at;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
};

// The current world's operations, as game code calls them.
void Destroy(SceneObject& object);
void Destroy(SceneObject& object, float delay);
void Destroy(Component& component);
void DontDestroyOnLoad(SceneObject& object);
SceneObject* Find(std::string_view nameOrPath);

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (auto& o : objects_) {
    if (o->Destroyed() || !o->GetScene()) continue;
    if (!includeInactive && !o->ActiveInHierarchy()) continue;
    if (T* c = o->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& o : objects_) {
    if (o->Destroyed() || !o->GetScene()) continue;
    if (!includeInactive && !o->ActiveInHierarchy()) continue;
    for (T* c : o->GetComponents<T>()) out.push_back(c);
  }
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Current()->FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Current()->FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
