#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/UpdateList.h"

namespace engine {

// A running timed routine.
struct RoutineState {
  World* world = nullptr;
  Component* owner = nullptr;
  HandleId ownerId;
  RoutineHandle handle;
  Routine::Handle root;
  Routine::Handle current;  // the innermost routine, the one to resume
  RoutineWait wait = RoutineWait::None;
  double wakeAt = 0;
  int64_t suspendFrame = 0;
  std::function<bool()> until;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};

struct InvokeEntry {
  Component* owner;
  HandleId ownerId;
  std::string name;
  double due;
  float period;  // < 0: once
  std::function<void()> call;
  uint64_t sequence;
  bool done = false;
};

namespace {
World* current = nullptr;
int64_t CurrentFrame() { return current ? current->GetTime().frameCount : 0; }
double CurrentTime() { return current ? current->GetTime().time : 0.0; }
// Frame deltas are floats summed into doubles: a wait of 0.05 s at 100 fps must end on the fifth frame.
constexpr double kTimeSlack = 1e-5;
enum ListSlot { kSlotFrame = 1, kSlotPhysics = 2, kSlotLate = 3 };
}  // namespace

// --- Update lists -------------------------------------------------------------------------------

template <class F>
void UpdateList::Run(F&& fn) {
  running_ = true;
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    const Entry& e = entries_[i];
    if (!Listed(e)) continue;
    fn(*e.component);
  }
  running_ = false;
  for (auto& e : pending_)
    if (Listed(e)) Insert(e);
  pending_.clear();
  Purge();
}

// --- Construction ------------------------------------------------------------------------------

World::World() {
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", true);
  active_ = std::make_unique<Scene>("Untitled");
  lists_[kSlotFrame] = std::make_unique<UpdateList>(kSlotFrame);
  lists_[kSlotPhysics] = std::make_unique<UpdateList>(kSlotPhysics);
  lists_[kSlotLate] = std::make_unique<UpdateList>(kSlotLate);
  MakeCurrent();
}

World::~World() {
  // Systems may already be gone (they are owned elsewhere) and tear down their own state.
  systems_.clear();
  // End every lifecycle first so OnDestroy handlers still see a whole world.
  for (auto& o : objects_) {
    if (o->dead_ || o->transform_.Parent()) continue;
    EndLifecycle(*o);
  }
  for (auto& s : routineSlots_) {
    if (s && s->root) s->root.destroy();
  }
  routineSlots_.clear();
  invokes_.clear();
  // Children hold pointers to parents: free leaves first by clearing links.
  for (auto& o : objects_) o->transform_.children_.clear();
  objects_.clear();
  if (current == this) {
    current = nullptr;
    trace::SetClock(nullptr, nullptr);
  }
}

World* World::Current() { return current; }

void World::MakeCurrent() {
  current = this;
  trace::SetClock(&CurrentFrame, &CurrentTime);
}

void World::AddSystem(WorldSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
  systems_.push_back(system);
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](WorldSystem* a, WorldSystem* b) { return a->SystemOrder() < b->SystemOrder(); });
}

void World::RemoveSystem(WorldSystem* system) { std::erase(systems_, system); }

void World::SetFrameBudget(int maxRoutineResumes, int maxDelayedCalls) {
  routineResumeBudget_ = maxRoutineResumes;
  delayedCallBudget_ = maxDelayedCalls;
}

// --- The frame ---------------------------------------------------------------------------------

void World::Frame(float realDelta) {
  MakeCurrent();
  routineResumeBudgetLeft_ = routineResumeBudget_;
  // 1. Platform events were delivered by the caller; the interface turns pointer changes into calls.
  for (auto* s : std::vector<WorldSystem*>(systems_)) s->OnInput();

  // 2. Time advances.
  float real = time_.fixedRealDelta > 0 ? time_.fixedRealDelta : realDelta;
  real = std::clamp(real, 0.0f, time_.maximumDeltaTime);
  time_.frameCount++;
  time_.unscaledDeltaTime = real;
  time_.deltaTime = real * time_.timeScale;
  time_.unscaledTime += real;
  time_.time += time_.deltaTime;

  // 3. A finished asynchronous scene load becomes active.
  if (pendingActivation_) {
    auto activation = pendingActivation_;
    if (activation()) pendingActivation_ = nullptr;
  }

  // 4. OnFirstFrame for components that went live since the last time.
  if (!firstFrameQueue_.empty()) {
    std::vector<Component*> due;
    due.swap(firstFrameQueue_);
    std::stable_sort(due.begin(), due.end(), SortByWake);
    for (Component* c : due) {
      c->firstFrameQueued_ = false;
      if (!c->live_ || c->destroyPending_ || c->started_) continue;
      c->started_ = true;
      if (c->hooks_ & kHookFirstFrame) c->OnFirstFrame();
      if (c->live_ && !c->destroyPending_) AddToLists(*c);
    }
  }

  // 5. Physics steps for the accumulated scaled time.
  physicsAccumulator_ += time_.deltaTime;
  int steps = 0;
  const int maxSteps = 64;  // a runaway guard for huge time scales
  while (physicsAccumulator_ + 1e-7 >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0) {
    if (++steps > maxSteps) {
      physicsAccumulator_ = 0;
      break;
    }
    const float step = time_.fixedDeltaTime;
    time_.inPhysicsStep = true;
    time_.fixedTime += step;
    lists_[kSlotPhysics]->Run([](Component& c) { c.OnPhysicsStep(); });
    ResumeList(waitPhysics_, RoutineWait::PhysicsStep);
    for (auto* s : std::vector<WorldSystem*>(systems_)) s->OnPhysicsWorldStep(step);
    time_.inPhysicsStep = false;
    physicsAccumulator_ -= step;
  }
  if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;

  // 6. OnFrame.
  lists_[kSlotFrame]->Run([](Component& c) { c.OnFrame(); });

  // 7. Routines waiting for the frame or for time, delayed calls, then tweens and animators.
  ResumeList(waitFrame_, RoutineWait::NextFrame);
  RunDueInvokes();
  for (auto* s : std::vector<WorldSystem*>(systems_)) s->OnAfterFrame();

  // 8. OnLateFrame.
  lists_[kSlotLate]->Run([](Component& c) { c.OnLateFrame(); });

  // 9. Rendering, then routines waiting for the end of the frame.
  for (auto* s : std::vector<WorldSystem*>(systems_)) s->OnRender();
  ResumeList(waitEndOfFrame_, RoutineWait::EndOfFrame);

  // 10. Deferred destruction.
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (!it->object) {
      it = delayedDestroys_.erase(it);
    } else if (time_.time >= it->at) {
      Destroy(*it->object);
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  FlushDestroyed();
}

// --- Scenes ------------------------------------------------------------------------------------

std::vector<Scene*> World::LoadedScenes() { return {active_.get(), persistent_.get()}; }

void World::SetPendingActivation(std::function<bool()> activation) { pendingActivation_ = std::move(activation); }

Scene& World::ReplaceActiveScene(std::string name) {
  for (auto* s : std::vector<WorldSystem*>(systems_)) s->OnSceneUnloaded(*active_);
  auto roots = active_->roots_;
  for (SceneObject* root : roots) {
    if (!root->dead_) EndLifecycle(*root);
  }
  // The old scene object stays alive until the end of the frame: dead objects still point at it.
  retiredScenes_.push_back(std::move(active_));
  active_ = std::make_unique<Scene>(std::move(name));
  return *active_;
}

void World::SetSceneRecursive(SceneObject& object, Scene* scene) {
  object.scene_ = scene;
  for (Transform* c : object.transform_.children_) SetSceneRecursive(c->Object(), scene);
}

void World::RemoveRoot(SceneObject& object) {
  if (object.scene_) std::erase(object.scene_->roots_, &object);
}

void World::MoveToScene(SceneObject& root, Scene& scene) {
  if (root.transform_.Parent()) root.transform_.SetParent(nullptr, true);
  if (root.scene_ == &scene) return;
  RemoveRoot(root);
  SetSceneRecursive(root, &scene);
  scene.roots_.push_back(&root);
}

void World::DontDestroyOnLoad(SceneObject& object) {
  if (object.transform_.Parent()) {
    LogWarning("DontDestroyOnLoad only works for root objects: '" + object.Name() + "' has a parent");
    return;
  }
  MoveToScene(object, *persistent_);
}

// --- Objects -----------------------------------------------------------------------------------

SceneObject& World::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  o.awakeAllowed_ = !Building();
  if (parent) {
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
    o.scene_ = parent->Object().scene_;
    o.activeInHierarchy_ = parent->Object().activeInHierarchy_ && o.activeSelf_;
  } else {
    o.scene_ = active_.get();
    active_->roots_.push_back(&o);
    o.activeInHierarchy_ = o.activeSelf_;
  }
  return o;
}

SceneObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  bool rooted = nameOrPath.front() == '/';
  if (rooted) nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos || rooted) {
    std::string_view rootName = nameOrPath.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    for (Scene* s : {active_.get(), persistent_.get()}) {
      for (SceneObject* r : s->roots_) {
        if (r->dead_ || r->destroyPending_ || r->Name() != rootName || !r->activeInHierarchy_) continue;
        Transform* t = r->transform_.Find(rest);
        if (t && t->Object().activeInHierarchy_) return &t->Object();
      }
    }
    return nullptr;
  }
  for (auto& o : objects_) {
    if (o->dead_ || o->destroyPending_ || !o->scene_ || !o->activeInHierarchy_) continue;
    if (o->Name() == nameOrPath) return o.get();
  }
  return nullptr;
}

// --- Lifecycle ---------------------------------------------------------------------------------

bool World::SortByWake(const Component* a, const Component* b) {
  if (a->wakeOrder_ != b->wakeOrder_) return a->wakeOrder_ < b->wakeOrder_;
  return a->sequence_ < b->sequence_;
}

void World::AttachComponent(SceneObject& object, Component& c, const ComponentTraits& traits) {
  c.object_ = &object;
  c.type_ = traits.type;
  c.hooks_ = traits.hooks;
  c.wakeOrder_ = traits.wakeOrder;
  c.sequence_ = nextSequence_++;
  if (object.awakeAllowed_ && object.activeInHierarchy_ && !object.destroyPending_) {
    std::vector<Component*> one{&c};
    WakeComponents(one);
  }
}

void World::WakeComponents(std::vector<Component*>& components) {
  std::stable_sort(components.begin(), components.end(), SortByWake);
  for (Component* c : components) {
    if (c->destroyPending_ || !c->object_->activeInHierarchy_) continue;
    if (!c->created_) {
      c->created_ = true;
      c->OnCreate();
    }
    if (c->enabled_ && !c->live_ && !c->destroyPending_ && c->object_->activeInHierarchy_) GoLive(*c);
  }
}

void World::GoLive(Component& c) {
  if (c.live_) return;
  c.live_ = true;
  c.OnEnable();
  if (!c.live_ || c.destroyPending_) return;
  if (!c.started_) {
    if (!c.firstFrameQueued_) {
      c.firstFrameQueued_ = true;
      firstFrameQueue_.push_back(&c);
    }
  } else {
    AddToLists(c);
  }
}

void World::GoDormant(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  RemoveFromLists(c);
  c.OnDisable();
}

void World::AddToLists(Component& c) {
  if (c.hooks_ & kHookFrame) lists_[kSlotFrame]->Add(c);
  if (c.hooks_ & kHookPhysicsStep) lists_[kSlotPhysics]->Add(c);
  if (c.hooks_ & kHookLateFrame) lists_[kSlotLate]->Add(c);
}

void World::RemoveFromLists(Component& c) {
  if (c.hooks_ & kHookFrame) lists_[kSlotFrame]->Remove(c);
  if (c.hooks_ & kHookPhysicsStep) lists_[kSlotPhysics]->Remove(c);
  if (c.hooks_ & kHookLateFrame) lists_[kSlotLate]->Remove(c);
}

void World::CollectComponents(SceneObject& object, std::vector<Component*>& out, bool activeOnly) {
  if (activeOnly && !object.activeInHierarchy_) return;
  for (auto& c : object.components_) out.push_back(c.get());
  for (Transform* child : object.transform_.children_) CollectComponents(child->Object(), out, activeOnly);
}

void World::RefreshActive(SceneObject& object, bool parentActive) {
  // Flags first, for the whole subtree, so hooks see a consistent hierarchy.
  std::vector<SceneObject*> changed;
  auto update = [&](auto& self, SceneObject& o, bool parent) -> void {
    bool now = parent && o.activeSelf_ && o.scene_ != nullptr && !o.dead_;
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    changed.push_back(&o);
    for (Transform* child : o.transform_.children_) self(self, child->Object(), now);
  };
  update(update, object, parentActive);
  if (changed.empty()) return;
  if (changed.front()->activeInHierarchy_) {
    std::vector<Component*> wake;
    for (SceneObject* o : changed) {
      if (!o->awakeAllowed_) continue;
      for (auto& c : o->components_) wake.push_back(c.get());
    }
    WakeComponents(wake);
  } else {
    for (SceneObject* o : changed) {
      for (auto& c : o->components_) {
        Component& comp = *c;
        GoDormant(comp);
        StopRoutinesOf(comp);
      }
    }
  }
}

void World::WakeTrees(const std::vector<SceneObject*>& roots) {
  std::vector<Component*> wake;
  auto allow = [&](auto& self, SceneObject& o) -> void {
    o.awakeAllowed_ = true;
    for (Transform* child : o.transform_.children_) self(self, child->Object());
  };
  for (SceneObject* r : roots) allow(allow, *r);
  for (SceneObject* r : roots) CollectComponents(*r, wake, true);
  WakeComponents(wake);
}

void World::Destroy(SceneObject& object) {
  if (object.destroyPending_ || object.dead_) return;
  auto mark = [&](auto& self, SceneObject& o) -> void {
    o.destroyPending_ = true;
    for (auto& c : o.components_) {
      if (c->live_) RemoveFromLists(*c);
    }
    for (Transform* child : o.transform_.children_) self(self, child->Object());
  };
  mark(mark, object);
  destroyObjects_.push_back(Ref<SceneObject>(&object));
}

void World::Destroy(SceneObject& object, float delay) {
  if (delay <= 0) {
    Destroy(object);
    return;
  }
  delayedDestroys_.push_back({Ref<SceneObject>(&object), time_.time + delay});
}

void World::Destroy(Component& component) {
  if (component.destroyPending_) return;
  component.destroyPending_ = true;
  if (component.live_) RemoveFromLists(component);
  destroyComponents_.push_back(Ref<Component>(&component));
}

void World::EndLifecycle(Component& c) {
  // OnDisable, then OnDestroy for components that woke.
  if (c.live_) {
    c.live_ = false;
    RemoveFromLists(c);
    c.OnDisable();
  }
  StopRoutinesOf(c);
  CancelInvokes(c, {}, true);
  if (c.created_) c.OnDestroy();
  for (auto* s : std::vector<WorldSystem*>(systems_)) s->OnComponentDestroyed(c);
  c.destroyPending_ = true;
}

void World::EndLifecycle(SceneObject& object) {
  std::vector<SceneObject*> subtree;
  auto collect = [&](auto& self, SceneObject& o) -> void {
    subtree.push_back(&o);
    for (Transform* child : o.transform_.children_) self(self, child->Object());
  };
  collect(collect, object);
  for (SceneObject* o : subtree) o->destroyPending_ = true;
  // OnDisable for everything first, then OnDestroy, as a whole hierarchy goes at once.
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) {
      if (c->live_) {
        c->live_ = false;
        RemoveFromLists(*c);
        c->OnDisable();
      }
    }
  }
  for (SceneObject* o : subtree) {
    for (size_t i = 0; i < o->components_.size(); ++i) EndLifecycle(*o->components_[i]);
    for (auto* s : std::vector<WorldSystem*>(systems_)) s->OnObjectDestroyed(*o);
  }
  // Detach from the hierarchy so nothing finds it any more.
  if (Transform* p = object.transform_.parent_) {
    std::erase(p->children_, &object.transform_);
    object.transform_.parent_ = nullptr;
  } else {
    RemoveRoot(object);
  }
  for (SceneObject* o : subtree) {
    o->dead_ = true;
    o->activeInHierarchy_ = false;
    o->scene_ = nullptr;
  }
}

void World::FlushDestroyed() {
  // Destroy calls made by OnDestroy handlers are served in the same flush.
  for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.Get();
      if (!c) continue;
      SceneObject& o = c->Object();
      if (o.dead_) continue;
      EndLifecycle(*c);
      c->destroyPending_ = true;
      lists_[kSlotFrame]->Purge();
      lists_[kSlotPhysics]->Purge();
      lists_[kSlotLate]->Purge();
      std::erase(firstFrameQueue_, c);
      auto it = std::find_if(o.components_.begin(), o.components_.end(),
                             [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it != o.components_.end()) o.components_.erase(it);
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects) {
      SceneObject* o = ref.Get();
      if (o && !o->dead_) EndLifecycle(*o);
    }
  }
  bool anyDead = false;
  for (auto& o : objects_) anyDead |= o->dead_;
  if (anyDead) {
    for (auto& list : lists_)
      if (list) list->Purge();
    std::erase_if(firstFrameQueue_, [](Component* c) { return c->object_->dead_; });
    // Children first is not needed: links of dead objects only point at dead objects.
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->dead_; });
  }
  retiredScenes_.clear();
}

// --- Application notifications ----------------------------------------------------------------

// Collects the receivers first: a handler may create, destroy or deactivate objects.
std::vector<Ref<Component>> World::Receivers(bool liveOnly) const {
  std::vector<Ref<Component>> targets;
  for (auto& o : objects_) {
    if (o->dead_ || (liveOnly && !o->activeInHierarchy_)) continue;
    for (auto& c : o->components_)
      if (liveOnly ? c->live_ : c->created_) targets.emplace_back(c.get());
  }
  return targets;
}

void World::SendApplicationPause(bool paused) {
  for (auto& t : Receivers(true))
    if (t) t->OnApplicationPause(paused);
}

void World::SendApplicationFocus(bool focused) {
  for (auto& t : Receivers(true))
    if (t) t->OnApplicationFocus(focused);
}

void World::SendApplicationQuit() {
  for (auto& t : Receivers(false))
    if (t) t->OnApplicationQuit();
}

// --- Routines ----------------------------------------------------------------------------------

RoutineState* World::StateOf(RoutineHandle h) const {
  if (!h || h.index >= routineSlots_.size()) return nullptr;
  RoutineState* s = routineSlots_[h.index].get();
  return s && s->handle == h ? s : nullptr;
}

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (!owner.object_->activeInHierarchy_ || owner.destroyPending_) {
    LogWarning("cannot start a routine on '" + owner.Name() + "': the object is inactive");
    return {};
  }
  uint32_t index;
  if (!freeRoutineSlots_.empty()) {
    index = freeRoutineSlots_.back();
    freeRoutineSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(routineSlots_.size());
    routineSlots_.push_back(nullptr);
  }
  if (!routineSlots_[index]) routineSlots_[index] = std::make_unique<RoutineState>();
  RoutineState& s = *routineSlots_[index];
  uint32_t generation = s.handle.generation + 1;
  if (generation == 0) generation = 1;
  s = RoutineState{};
  s.world = this;
  s.owner = &owner;
  s.ownerId = owner.Handle();
  s.handle = {index, generation};
  s.root = routine.Release();
  s.current = s.root;
  s.root.promise().state = &s;
  // Finished routines leave stale handles; drop them before they pile up.
  if (owner.routines_.size() > 16) std::erase_if(owner.routines_, [this](RoutineHandle h) { return !StateOf(h); });
  owner.routines_.push_back(s.handle);
  RoutineHandle handle = s.handle;
  ResumeRoutine(s);
  return handle;
}

void World::ResumeRoutine(RoutineState& s) {
  s.running = true;
  s.wait = RoutineWait::None;
  RoutineState* previous = running_;
  running_ = &s;
  s.current.resume();
  running_ = previous;
  s.running = false;
  if (s.finished || s.stopRequested) FreeState(s);
}

void World::FreeState(RoutineState& s) {
  if (s.running) {
    s.stopRequested = true;
    return;
  }
  Routine::Handle root = s.root;
  uint32_t index = s.handle.index;
  s.root = {};
  s.current = {};
  s.owner = nullptr;
  s.until = nullptr;
  s.handle.index = 0;  // generation kept so the next user of the slot gets a new one
  s.finished = true;
  freeRoutineSlots_.push_back(index);
  if (root) root.destroy();
}

void World::StopRoutine(RoutineHandle h) {
  if (RoutineState* s = StateOf(h)) FreeState(*s);
}

bool World::IsRunning(RoutineHandle h) const {
  RoutineState* s = StateOf(h);
  return s && !s->finished && !s->stopRequested;
}

void World::StopRoutinesOf(Component& owner) {
  auto handles = std::move(owner.routines_);
  owner.routines_.clear();
  for (RoutineHandle h : handles) StopRoutine(h);
}

void World::ResumeList(std::vector<RoutineHandle>& list, RoutineWait kind) {
  if (list.empty()) return;
  std::vector<RoutineHandle> due;
  due.swap(list);
  std::vector<RoutineHandle> kept;
  for (RoutineHandle h : due) {
    RoutineState* s = StateOf(h);
    if (!s || s->finished || s->stopRequested) continue;
    bool ready = true;
    if (kind == RoutineWait::NextFrame) {
      // A routine that started waiting during this frame resumes next frame.
      if (s->suspendFrame >= time_.frameCount) {
        ready = false;
      } else if (s->wait == RoutineWait::Seconds) {
        ready = time_.time + kTimeSlack >= s->wakeAt;
      } else if (s->wait == RoutineWait::RealSeconds) {
        ready = time_.unscaledTime + kTimeSlack >= s->wakeAt;
      } else if (s->wait == RoutineWait::Until) {
        ready = !s->until || s->until();
      }
    }
    if (!ready) {
      kept.push_back(h);
      continue;
    }
    if (--routineResumeBudgetLeft_ < 0) {
      if (routineResumeBudgetLeft_ == -1)
        LogError("more than " + std::to_string(routineResumeBudget_) + " routine resumes in one frame; stopping a routine of '" +
                 (s->owner ? s->owner->Name() : std::string("?")) + "' and any others past the limit");
      FreeState(*s);
      continue;
    }
    ResumeRoutine(*s);
  }
  if (!kept.empty()) {
    kept.insert(kept.end(), list.begin(), list.end());
    list.swap(kept);
  }
}

// --- Delayed calls -----------------------------------------------------------------------------

void World::ScheduleInvoke(Component& owner, std::string name, float delay, float period, std::function<void()> call) {
  if (!call) return;
  auto e = std::make_unique<InvokeEntry>();
  e->owner = &owner;
  e->ownerId = owner.Handle();
  e->name = std::move(name);
  e->due = time_.time + std::max(0.0f, delay);
  e->period = period;
  e->call = std::move(call);
  e->sequence = nextInvokeSequence_++;
  invokes_.push_back(std::move(e));
}

void World::CancelInvokes(const Component& owner, std::string_view name, bool all) {
  for (auto& e : invokes_)
    if (e->owner == &owner && (all || e->name == name)) e->done = true;
}

bool World::HasInvoke(const Component& owner, std::string_view name, bool any) const {
  for (auto& e : invokes_)
    if (!e->done && e->owner == &owner && handles::Alive(e->ownerId) && (any || e->name == name)) return true;
  return false;
}

void World::RunDueInvokes() {
  if (invokes_.empty()) return;
  std::vector<InvokeEntry*> due;
  for (auto& e : invokes_)
    if (!e->done && e->due <= time_.time + kTimeSlack) due.push_back(e.get());
  std::sort(due.begin(), due.end(), [](const InvokeEntry* a, const InvokeEntry* b) {
    return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
  });
  int budget = delayedCallBudget_;
  for (InvokeEntry* e : due) {
    if (e->done) continue;  // cancelled by an earlier call this frame
    if (!handles::Alive(e->ownerId) || e->owner->destroyPending_) {
      e->done = true;
      continue;
    }
    if (--budget < 0) {
      LogError("more than " + std::to_string(delayedCallBudget_) + " delayed calls in one frame; dropping '" + e->name +
               "' on '" + e->owner->Name() + "'");
      e->done = true;
      continue;
    }
    if (e->period < 0) {
      e->done = true;
    } else {
      e->due += e->period;
    }
    auto call = e->call;  // the call may cancel its own entry
    call();
  }
  std::erase_if(invokes_, [](const std::unique_ptr<InvokeEntry>& e) { return e->done; });
}

// --- Routine plumbing --------------------------------------------------------------------------

namespace detail {
void Suspend(Routine::Handle h, RoutineWait wait, double seconds, std::function<bool()> until) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  World& w = *s->world;
  s->current = h;
  s->wait = wait;
  s->suspendFrame = w.time_.frameCount;
  s->until = std::move(until);
  switch (wait) {
    case RoutineWait::PhysicsStep:
      w.waitPhysics_.push_back(s->handle);
      break;
    case RoutineWait::EndOfFrame:
      w.waitEndOfFrame_.push_back(s->handle);
      break;
    case RoutineWait::Seconds:
      s->wakeAt = w.time_.time + seconds;
      w.waitFrame_.push_back(s->handle);
      break;
    case RoutineWait::RealSeconds:
      s->wakeAt = w.time_.unscaledTime + seconds;
      w.waitFrame_.push_back(s->handle);
      break;
    default:
      w.waitFrame_.push_back(s->handle);
      break;
  }
}
}  // namespace detail

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->current = Routine::Handle::from_address(p.continuation.address());
    return p.continuation;
  }
  if (p.state) p.state->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  std::string owner = state && state->owner ? state->owner->Name() : std::string("?");
  try {
    throw;
  } catch (const std::exception& e) {
    LogError("a routine of '" + owner + "' failed: " + e.what());
  } catch (...) {
    LogError("a routine of '" + owner + "' failed");
  }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->current = handle_;
  return handle_;
}

// --- Static helpers ----------------------------------------------------------------------------

void Destroy(SceneObject& object) { object.GetWorld().Destroy(object); }
void Destroy(SceneObject& object, float delay) { object.GetWorld().Destroy(object, delay); }
void Destroy(Component& component) { component.Object().GetWorld().Destroy(component); }
void DontDestroyOnLoad(SceneObject& object) { object.GetWorld().DontDestroyOnLoad(object); }
SceneObject* Find(std::string_view nameOrPath) {
  World* w = World::Current();
  return w ? w->Find(nameOrPath) : nullptr;
}

}  // namespace engine
