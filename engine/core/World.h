// The world: owns every scene object, runs the frame in its fixed order, and schedules timed
// routines, delayed calls and deferred destruction. Static helpers (Time, Find, Destroy) act on the
// current world; an application has one, tests make their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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
#include "engine/core/WorldSystem.h"

namespace engine {

class UpdateList;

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

  // The systems the world owns, one of each type: made on first request (with `T(World&)`), in the
  // frame from then on, and destroyed with the world after every object is gone, newest first. A
  // module keeps its typed accessor over these (`PhysicsWorld::Of`, `RenderSystem::Of`).
  template <class T>
  T& System();
  // The world's system of that type, or null while none was made (and once it is being destroyed).
  template <class T>
  T* FindSystem() const;
  // Systems owned elsewhere (the application's sound and services, tests' probes) join and leave
  // the frame themselves; they must leave before they go.
  void AddSystem(WorldSystem* system);
  void RemoveSystem(WorldSystem* system);

  // Rises whenever an object is made, reparented, reordered among its siblings, moved between
  // scenes, (de)activated, rescaled or destroyed, and whenever a component is added, woken, enabled,
  // disabled or destroyed: what walks the hierarchy (the interface's hit test) compares it with the
  // value it saw last.
  uint64_t ChangeStamp() const { return changeStamp_; }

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

  // Systems in frame order: by order, then by when they joined. An entry that leaves while a walk
  // is on the stack is blanked and dropped when the last walk ends.
  struct SystemEntry {
    WorldSystem* system;
    int order;
    uint64_t joined;
  };
  template <class F>
  void ForEachSystem(F&& call);
  WorldSystem& Own(size_t slot, std::unique_ptr<WorldSystem> system);
  void DestroyOwnedSystems();
  void Changed() { ++changeStamp_; }

  // Wake order, then creation order: no two components compare equal.
  static bool SortByWake(const Component* a, const Component* b);
  // Live components (pause, focus) or every woken one (quit).
  std::vector<Ref<Component>> Receivers(bool liveOnly) const;

  TimeState time_;
  std::vector<SystemEntry> systems_;
  uint64_t nextJoin_ = 1;
  int walkingSystems_ = 0;
  bool blankSystems_ = false;
  std::vector<WorldSystem*> slots_;                  // by SystemSlot::Of<T>()
  std::vector<std::unique_ptr<WorldSystem>> owned_;  // in the order they were made
  uint64_t changeStamp_ = 1;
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
  std::vector<Component*> firstFrameDue_;  // phase 4's batch, kept so the frame allocates nothing
  struct ActiveScratch {
    std::vector<SceneObject*> changed;
    std::vector<Component*> wake;
  };
  std::vector<std::unique_ptr<ActiveScratch>> activeScratch_;  // one per nesting level of RefreshActive
  size_t activeDepth_ = 0;

  RoutineScheduler routines_{time_};
  InvokeScheduler invokes_{time_};
  DestroyQueue destroyQueue_;
};

template <class T>
T& World::System() {
  static_assert(std::is_base_of_v<WorldSystem, T>, "a world's system derives from WorldSystem");
  if (T* existing = FindSystem<T>()) return *existing;
  // Systems keep their constructors to the world (`friend class World`): none exists outside one.
  return static_cast<T&>(Own(SystemSlot::Of<T>(), std::unique_ptr<WorldSystem>(new T(*this))));
}

template <class T>
T* World::FindSystem() const {
  const size_t slot = SystemSlot::Of<T>();
  return slot < slots_.size() ? static_cast<T*>(slots_[slot]) : nullptr;
}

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
