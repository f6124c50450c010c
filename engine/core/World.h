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
#include "engine/core/DestroyQueue.h"
#include "engine/core/InvokeScheduler.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

class UpdateList;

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
  // destroyed at once (their OnDisable and OnDestroy run). The new scene is active before those
  // handlers run, so objects they make go into it. A handler may itself replace the scene: then
  // the scene returned here is no longer the active one.
  Scene& ReplaceActiveScene(std::string name);
  // Where a scene load parks the roots it builds until the load is whole. Not a loaded scene:
  // finds never look into it.
  Scene& BuildingScene() { return *buildingScene_; }
  std::vector<Scene*> LoadedScenes();
  // Run at phase 3 of the next frames until it returns true: a finished asynchronous load activates.
  void SetPendingActivation(std::function<bool()> activation);
  bool HasPendingActivation() const { return static_cast<bool>(pendingActivation_); }

  // Creates an object at the root of the active scene (or under parent). It is awake and active.
  // Under a parent being destroyed it goes with the parent. Under a parent whose lifecycle has
  // ended, or while the world is torn down, it is refused with an error: the object returned is
  // dead (nothing on it wakes) and goes at the end of the frame.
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
  // A built tree that will never wake (its load failed) is unlinked and freed at once, so nothing
  // can find it. Trees that did wake are destroyed the ordinary way instead.
  void DiscardBuilt(const std::vector<SceneObject*>& roots);
  // Moves a root object into a scene (or between scenes), keeping its order at the end.
  void MoveToScene(SceneObject& root, Scene& scene);
  // The same for many roots at once, in one pass over each scene they leave.
  void MoveToScene(const std::vector<SceneObject*>& roots, Scene& scene);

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

  // Lifecycle.
  void AttachComponent(SceneObject& object, Component& component, const ComponentTraits& traits);
  void WakeComponents(std::vector<Component*>& components);
  void GoLive(Component& c);
  void GoDormant(Component& c);
  void RefreshActive(SceneObject& object, bool parentActive);
  void CollectComponents(SceneObject& object, std::vector<Component*>& out, bool activeOnly);
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void PurgeLists();
  void FlushDestroyed();
  void EndComponents(std::vector<Component*>& components);
  void RemoveRoot(SceneObject& object);
  void SetSceneRecursive(SceneObject& object, Scene* scene);
  // Ends the lifecycle of an object and its subtree: every OnDisable, then every OnDestroy.
  void EndLifecycle(SceneObject& object);
  void EndLifecycle(Component& component);
  SceneObject& Refuse(SceneObject& object, const std::string& why);

  static bool SortByWake(const Component* a, const Component* b);
  // Live components (pause, focus) or every woken one (quit).
  std::vector<Ref<Component>> Receivers(bool liveOnly) const;

  TimeState time_;
  std::vector<WorldSystem*> systems_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> buildingScene_;
  std::vector<std::unique_ptr<Scene>> retiredScenes_;
  std::function<bool()> pendingActivation_;
  int building_ = 0;
  uint64_t nextSequence_ = 1;
  double physicsAccumulator_ = 0;
  size_t deadObjects_ = 0;  // objects whose lifecycle ended, freed at the end of the frame
  bool inFrame_ = false;
  bool tearingDown_ = false;

  std::unique_ptr<UpdateList> lists_[4];  // first frame is a queue, lists_[0] unused
  std::vector<Component*> firstFrameQueue_;

  RoutineScheduler routines_{time_};
  InvokeScheduler invokes_{time_};
  DestroyQueue destroyQueue_;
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
    if (o->Destroyed() || !o->GetScene() || !o->awakeAllowed_) continue;
    if (!includeInactive && !o->ActiveInHierarchy()) continue;
    if (T* c = o->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& o : objects_) {
    if (o->Destroyed() || !o->GetScene() || !o->awakeAllowed_) continue;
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
