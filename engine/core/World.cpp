#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/Check.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/UpdateList.h"

namespace engine {

namespace {
World* current = nullptr;
int64_t CurrentFrame() { return current ? current->GetTime().frameCount : 0; }
double CurrentTime() { return current ? current->GetTime().time : 0.0; }
enum ListSlot { kSlotFrame = 1, kSlotPhysics = 2, kSlotLate = 3 };

template <class F>
void ForSubtree(SceneObject& object, F&& f) {
  f(object);
  for (Transform* child : object.GetTransform().Children()) ForSubtree(child->Object(), f);
}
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

// --- Systems -----------------------------------------------------------------------------------

size_t SystemSlot::Next() {
  static size_t next = 0;
  return next++;
}

// Each walk sees the systems that were in the frame when it began, without copying the list: a
// system that joins during a walk has a later join number and waits for the next walk; one that
// leaves is blanked, so nothing calls into it, and dropped when the last walk is over. A hook may
// make a system of a lower order, which slides this one along: it is found again by its key.
template <class F>
void World::ForEachSystem(F&& call) {
  if (tearingDown_) return;  // objects end without their systems hearing of it
  const uint64_t limit = nextJoin_;
  ++walkingSystems_;
  for (size_t i = 0; i < systems_.size(); ++i) {
    const SystemEntry e = systems_[i];
    if (!e.system || e.joined >= limit) continue;
    call(*e.system);
    if (systems_[i].joined != e.joined) {
      auto at = std::lower_bound(systems_.begin(), systems_.end(), e, [](const SystemEntry& a, const SystemEntry& b) {
        return a.order != b.order ? a.order < b.order : a.joined < b.joined;
      });
      i = static_cast<size_t>(at - systems_.begin());
    }
  }
  if (--walkingSystems_ == 0 && blankSystems_) {
    blankSystems_ = false;
    std::erase_if(systems_, [](const SystemEntry& e) { return !e.system; });
  }
}

void World::AddSystem(WorldSystem* system) {
  if (!system) return;
  for (const SystemEntry& e : systems_)
    if (e.system == system) return;
  const int order = system->SystemOrder();
  auto at = std::upper_bound(systems_.begin(), systems_.end(), order,
                             [](int o, const SystemEntry& e) { return o < e.order; });
  systems_.insert(at, SystemEntry{system, order, nextJoin_++});
}

void World::RemoveSystem(WorldSystem* system) {
  for (auto it = systems_.begin(); it != systems_.end(); ++it) {
    if (it->system != system) continue;
    if (walkingSystems_ > 0) {
      it->system = nullptr;
      blankSystems_ = true;
    } else {
      systems_.erase(it);
    }
    return;
  }
}

WorldSystem& World::Own(size_t slot, std::unique_ptr<WorldSystem> system) {
  WorldSystem& s = *system;
  if (slots_.size() <= slot) slots_.resize(slot + 1, nullptr);
  slots_[slot] = &s;
  owned_.push_back(std::move(system));
  AddSystem(&s);
  return s;
}

void World::DestroyOwnedSystems() {
  // Newest first, so a system may use those made before it while it goes; each is out of the table
  // before its destructor runs, so nothing finds a half-destroyed system. One made meanwhile goes too.
  while (!owned_.empty()) {
    std::unique_ptr<WorldSystem> s = std::move(owned_.back());
    owned_.pop_back();
    for (WorldSystem*& slot : slots_)
      if (slot == s.get()) slot = nullptr;
    RemoveSystem(s.get());
    s.reset();
  }
}

// --- Construction ------------------------------------------------------------------------------

World::World() {
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", true);
  active_ = std::make_unique<Scene>("Untitled");
  buildingScene_ = std::make_unique<Scene>("Building");
  lists_[kSlotFrame] = std::make_unique<UpdateList>(kSlotFrame);
  lists_[kSlotPhysics] = std::make_unique<UpdateList>(kSlotPhysics);
  lists_[kSlotLate] = std::make_unique<UpdateList>(kSlotLate);
  MakeCurrent();
}

World::~World() {
  tearingDown_ = true;
  // From here on no system hook runs, but the systems stay reachable: components leave them as
  // they end. End every lifecycle first so OnDestroy handlers still see a whole world. Each pass
  // runs over a snapshot of the roots: what the handlers make is refused, so nothing joins the
  // world now.
  for (;;) {
    std::vector<SceneObject*> roots;
    for (auto& o : objects_)
      if (!o->transform_.parent_ && o->life_ < LifeState::Ending) roots.push_back(o.get());
    if (roots.empty()) break;
    // Handlers may unparent children that were not roots yet: the next pass ends those.
    for (SceneObject* o : roots)
      if (o->life_ < LifeState::Ending && !o->transform_.parent_) EndLifecycle(*o);
  }
  routines_.Clear();
  invokes_.Clear();
  // Children hold pointers to parents: free leaves first by clearing links.
  for (auto& o : objects_) o->transform_.children_.clear();
  objects_.clear();
  // The world's own systems outlive every component (a freed collider still leaves its physics
  // world); those owned elsewhere were to leave before now.
  DestroyOwnedSystems();
  systems_.clear();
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

void World::SetFrameBudget(int maxRoutineResumes, int maxDelayedCalls) {
  routines_.SetBudget(maxRoutineResumes);
  invokes_.SetBudget(maxDelayedCalls);
}

// --- The frame ---------------------------------------------------------------------------------

void World::Frame(float realDelta) {
  SKYRAIL_CHECK_OR_RETURN(!inFrame_, "World::Frame called from inside a frame (a hook, routine or system)");
  SKYRAIL_CHECK_OR_RETURN(!tearingDown_, "World::Frame called while the world is torn down");
  struct InFrame {
    bool& flag;
    explicit InFrame(bool& f) : flag(f) { flag = true; }
    ~InFrame() { flag = false; }
  } inFrame(inFrame_);
  MakeCurrent();
  routines_.BeginFrame();
  // 1. Platform events were delivered by the caller; the interface turns pointer changes into calls.
  ForEachSystem([](WorldSystem& s) { s.OnInput(); });

  // 2. Time advances.
  float real = time_.fixedRealDelta > 0 ? time_.fixedRealDelta : realDelta;
  real = std::clamp(real, 0.0f, time_.maximumDeltaTime);
  time_.frameCount++;
  time_.unscaledDeltaTime = real;
  time_.deltaTime = real * time_.timeScale;
  time_.unscaledTime += real;
  time_.time += time_.deltaTime;
  // A virtual date clock moves with the unscaled time; the system clock moves by itself.
  Clock::AdvanceFrame(real);

  // 3. A finished asynchronous scene load becomes active.
  if (pendingActivation_) {
    auto activation = pendingActivation_;
    if (activation()) pendingActivation_ = nullptr;
  }

  // 4. OnFirstFrame for components that went live since the last time.
  if (!firstFrameQueue_.empty()) {
    frame_stats::Scope game(frame_stats::kGame);
    std::vector<Component*>& due = firstFrameDue_;
    due.swap(firstFrameQueue_);
    std::sort(due.begin(), due.end(), SortByWake);
    for (Component* c : due) {
      c->firstFrameQueued_ = false;
      if (c->wake_ != WakeState::Live || c->Destroyed() || c->started_) continue;
      c->started_ = true;
      if (c->hooks_ & kHookFirstFrame) c->OnFirstFrame();
      if (c->wake_ == WakeState::Live) AddToLists(*c);
    }
    due.clear();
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
    {
      frame_stats::Scope game(frame_stats::kGame);
      lists_[kSlotPhysics]->Run([](Component& c) { c.OnPhysicsStep(); });
      routines_.ResumePhysicsStep();
    }
    ForEachSystem([step](WorldSystem& s) { s.OnPhysicsWorldStep(step); });
    time_.inPhysicsStep = false;
    physicsAccumulator_ -= step;
  }
  if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;

  // 6. OnFrame.
  {
    frame_stats::Scope game(frame_stats::kGame);
    lists_[kSlotFrame]->Run([](Component& c) { c.OnFrame(); });

    // 7. Routines waiting for the frame or for time, delayed calls, then tweens and animators.
    routines_.ResumeFrame();
    invokes_.RunDue();
  }
  ForEachSystem([](WorldSystem& s) { s.OnAfterFrame(); });

  // 8. OnLateFrame.
  {
    frame_stats::Scope game(frame_stats::kGame);
    lists_[kSlotLate]->Run([](Component& c) { c.OnLateFrame(); });
  }

  // 9. Rendering, then routines waiting for the end of the frame.
  ForEachSystem([](WorldSystem& s) { s.OnRender(); });
  {
    frame_stats::Scope game(frame_stats::kGame);
    routines_.ResumeEndOfFrame();
  }

  // 10. Deferred destruction.
  destroyQueue_.TakeDue(time_.time, [this](SceneObject& o) { Destroy(o); });
  FlushDestroyed();
}

// --- Scenes ------------------------------------------------------------------------------------

std::vector<Scene*> World::LoadedScenes() { return {active_.get(), persistent_.get()}; }

void World::SetPendingActivation(std::function<bool()> activation) { pendingActivation_ = std::move(activation); }

Scene& World::ReplaceActiveScene(std::string name) {
  if (tearingDown_) {
    LogError("cannot load scene '" + name + "' while the world is torn down");
    return *active_;
  }
  Changed();
  ForEachSystem([this](WorldSystem& s) { s.OnSceneUnloaded(*active_); });
  std::unique_ptr<Scene> old = std::move(active_);
  active_ = std::make_unique<Scene>(std::move(name));
  Scene& incoming = *active_;
  old->retiring_ = true;
  // By index: the handlers may make, move and destroy objects. Roots they move away live on;
  // children they unparent into this scene are listed at the end and go too.
  for (size_t i = 0; i < old->roots_.size(); ++i) {
    SceneObject* root = old->roots_[i];
    if (root->scene_ == old.get() && !root->transform_.parent_ && root->life_ < LifeState::Ending) EndLifecycle(*root);
  }
  old->roots_.clear();
  old->leaving_ = 0;
  // The old scene object stays alive until the end of the frame: handlers may still hold it.
  retiredScenes_.push_back(std::move(old));
  return incoming;
}

void World::SetSceneRecursive(SceneObject& object, Scene* scene) {
  Changed();
  ForSubtree(object, [scene](SceneObject& o) { o.scene_ = scene; });
}

void World::RemoveRoot(SceneObject& object) {
  Changed();
  Scene* s = object.scene_;
  if (!s || s->retiring_) return;
  auto& roots = s->roots_;
  // Objects just made are the ones usually moved: search from the back.
  auto it = std::find(roots.rbegin(), roots.rend(), &object);
  if (it != roots.rend()) roots.erase(std::next(it).base());
}

void World::MoveToScene(SceneObject& root, Scene& scene) { MoveToScene(std::vector<SceneObject*>{&root}, scene); }

void World::MoveToScene(const std::vector<SceneObject*>& roots, Scene& scene) {
  scene.Compact();
  std::vector<Scene*> left;
  for (SceneObject* root : roots) {
    if (root->life_ >= LifeState::Ending) {
      LogWarning("cannot move '" + root->Name() + "' to scene '" + scene.Name() + "': its lifecycle has ended");
      continue;
    }
    if (root->transform_.Parent()) root->transform_.SetParent(nullptr, true);
    Scene* from = root->scene_;
    if (from == &scene) continue;
    if (from && !from->retiring_) {
      if (!from->roots_.empty() && from->roots_.back() == root) {
        from->roots_.pop_back();  // the usual case: an object just made
      } else if (from->leaving_++ == 0) {
        left.push_back(from);
      }
    }
    SetSceneRecursive(*root, &scene);
    scene.roots_.push_back(root);
  }
  for (Scene* s : left) s->Compact();
}

void World::DontDestroyOnLoad(SceneObject& object) {
  if (object.transform_.Parent()) {
    LogWarning("DontDestroyOnLoad only works for root objects: '" + object.Name() + "' has a parent");
    return;
  }
  MoveToScene(object, *persistent_);
}

// --- Objects -----------------------------------------------------------------------------------

SceneObject& World::Refuse(SceneObject& o, const std::string& why) {
  LogError("cannot create '" + o.Name() + "': " + why + "; the object is not made part of the world");
  o.life_ = LifeState::Dead;
  ++deadObjects_;
  return o;
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
  Changed();
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  o.awakeAllowed_ = !Building();
  if (tearingDown_) return Refuse(o, "the world is torn down");
  if (parent && parent->Object().life_ >= LifeState::Ending)
    return Refuse(o, "its parent '" + parent->Object().Name() + "' is being destroyed and its lifecycle has ended");
  if (parent) {
    SceneObject& p = parent->Object();
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
    o.scene_ = p.scene_;
    o.activeInHierarchy_ = p.activeInHierarchy_ && o.activeSelf_;
    if (p.life_ == LifeState::Destroying) o.life_ = LifeState::Destroying;  // goes with its parent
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
      // The raw list: a find must not compact a list some caller may be walking.
      for (SceneObject* r : s->roots_) {
        if (r->scene_ != s || r->Destroyed() || r->Name() != rootName || !r->activeInHierarchy_) continue;
        Transform* t = r->transform_.Find(rest);
        if (t && t->Object().activeInHierarchy_) return &t->Object();
      }
    }
    return nullptr;
  }
  for (auto& o : objects_) {
    if (o->Destroyed() || !o->scene_ || !o->awakeAllowed_ || !o->activeInHierarchy_) continue;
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
  Changed();
  c.object_ = &object;
  c.type_ = traits.type;
  c.hooks_ = traits.hooks;
  c.wakeOrder_ = traits.wakeOrder;
  c.sequence_ = nextSequence_++;
  // A component added to something going away goes with it and never wakes.
  c.life_ = object.life_;
  if (object.awakeAllowed_ && object.activeInHierarchy_ && !object.Destroyed()) {
    std::vector<Component*> one{&c};
    WakeComponents(one);
  }
}

void World::WakeComponents(std::vector<Component*>& components) {
  if (tearingDown_) return;  // nothing wakes in a world that is going
  std::sort(components.begin(), components.end(), SortByWake);  // a total order: no buffer needed
  for (Component* c : components) {
    if (c->Destroyed() || !c->object_->activeInHierarchy_) continue;
    if (c->wake_ == WakeState::New) {
      c->wake_ = WakeState::Awake;
      c->OnCreate();
    }
    if (c->enabled_ && c->object_->activeInHierarchy_) GoLive(*c);
  }
}

void World::GoLive(Component& c) {
  if (c.wake_ != WakeState::Awake || c.Destroyed()) return;
  Changed();
  c.wake_ = WakeState::Live;
  c.OnEnable();
  if (c.wake_ != WakeState::Live || c.Destroyed()) return;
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
  if (c.wake_ != WakeState::Live) return;
  Changed();
  c.wake_ = WakeState::Awake;
  RemoveFromLists(c);
  c.OnDisable();
}

void World::AddToLists(Component& c) {
  if (c.Destroyed()) return;
  if (c.hooks_ & kHookFrame) lists_[kSlotFrame]->Add(c);
  if (c.hooks_ & kHookPhysicsStep) lists_[kSlotPhysics]->Add(c);
  if (c.hooks_ & kHookLateFrame) lists_[kSlotLate]->Add(c);
}

void World::RemoveFromLists(Component& c) {
  if (c.hooks_ & kHookFrame) lists_[kSlotFrame]->Remove(c);
  if (c.hooks_ & kHookPhysicsStep) lists_[kSlotPhysics]->Remove(c);
  if (c.hooks_ & kHookLateFrame) lists_[kSlotLate]->Remove(c);
}

void World::PurgeLists() {
  for (auto& list : lists_)
    if (list) list->Purge();
}

void World::CollectComponents(SceneObject& object, std::vector<Component*>& out, bool activeOnly) {
  if (activeOnly && !object.activeInHierarchy_) return;
  for (auto& c : object.components_) out.push_back(c.get());
  for (Transform* child : object.transform_.children_) CollectComponents(child->Object(), out, activeOnly);
}

void World::RefreshActive(SceneObject& object, bool parentActive) {
  Changed();  // also reached after every reparenting
  // The lists of this level of nesting (a hook may switch more objects on or off), kept between calls
  // so that switching an object allocates nothing once they have grown.
  if (activeScratch_.size() <= activeDepth_) activeScratch_.push_back(std::make_unique<ActiveScratch>());
  ActiveScratch& scratch = *activeScratch_[activeDepth_];
  struct Level {
    size_t& depth;
    ActiveScratch& lists;
    ~Level() {
      lists.changed.clear();
      lists.wake.clear();
      --depth;
    }
  } level{++activeDepth_, scratch};
  // Flags first, for the whole subtree, so hooks see a consistent hierarchy.
  std::vector<SceneObject*>& changed = scratch.changed;
  auto update = [&](auto& self, SceneObject& o, bool parent) -> void {
    bool now = parent && o.activeSelf_ && o.scene_ != nullptr && o.life_ < LifeState::Ending;
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    changed.push_back(&o);
    for (Transform* child : o.transform_.children_) self(self, child->Object(), now);
  };
  update(update, object, parentActive);
  if (changed.empty()) return;
  if (changed.front()->activeInHierarchy_) {
    std::vector<Component*>& wake = scratch.wake;
    for (SceneObject* o : changed) {
      if (!o->awakeAllowed_) continue;
      for (auto& c : o->components_) wake.push_back(c.get());
    }
    WakeComponents(wake);
  } else {
    // By index: an OnDisable may add components to its object.
    for (SceneObject* o : changed) {
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& comp = *o->components_[i];
        GoDormant(comp);
        routines_.StopAllOf(comp);
      }
    }
  }
}

void World::WakeTrees(const std::vector<SceneObject*>& roots) {
  std::vector<Component*> wake;
  for (SceneObject* r : roots) {
    if (r->life_ >= LifeState::Ending) continue;
    ForSubtree(*r, [](SceneObject& o) { o.awakeAllowed_ = true; });
    CollectComponents(*r, wake, true);
  }
  WakeComponents(wake);
}

void World::DiscardBuilt(const std::vector<SceneObject*>& roots) {
  Changed();
  std::vector<SceneObject*> all;
  bool woke = false;
  for (SceneObject* r : roots) {
    if (r->life_ >= LifeState::Ending) continue;
    ForSubtree(*r, [&](SceneObject& o) {
      all.push_back(&o);
      woke |= o.awakeAllowed_;
      for (auto& c : o.components_) woke |= c->wake_ != WakeState::New;
    });
  }
  if (woke) {
    // Built outside a build scope: its hooks ran, so it ends like any other object.
    for (SceneObject* r : roots) Destroy(*r);
    return;
  }
  std::unordered_set<SceneObject*> gone(all.begin(), all.end());
  for (SceneObject* o : all) {
    o->life_ = LifeState::Dead;
    for (auto& c : o->components_) {
      c->life_ = LifeState::Dead;
      routines_.StopAllOf(*c);
      invokes_.Cancel(*c, {}, true);
      ForEachSystem([&c](WorldSystem& s) { s.OnComponentDestroyed(*c); });
    }
    ForEachSystem([o](WorldSystem& s) { s.OnObjectDestroyed(*o); });
  }
  std::vector<Scene*> left;
  for (SceneObject* r : roots) {
    if (!gone.count(r)) continue;
    if (Transform* p = r->transform_.parent_) {
      if (!gone.count(&p->Object())) std::erase(p->children_, &r->transform_);
    } else if (Scene* s = r->scene_; s && !s->retiring_) {
      if (s->leaving_++ == 0) left.push_back(s);
    }
  }
  for (SceneObject* o : all) o->scene_ = nullptr;
  for (Scene* s : left) s->Compact();
  for (SceneObject* o : all) o->transform_.children_.clear();
  std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& o) { return gone.count(o.get()) != 0; });
}

void World::Destroy(SceneObject& object) {
  if (object.Destroyed()) return;
  Changed();
  // Everything below goes too: no hook of theirs runs again until their lifecycle ends.
  ForSubtree(object, [this](SceneObject& o) {
    if (o.life_ != LifeState::Alive) return;
    o.life_ = LifeState::Destroying;
    for (auto& c : o.components_) {
      if (c->life_ != LifeState::Alive) continue;
      c->life_ = LifeState::Destroying;
      RemoveFromLists(*c);
    }
  });
  destroyQueue_.Add(object);
}

void World::Destroy(SceneObject& object, float delay) {
  if (!std::isfinite(delay)) {
    LogError("Destroy '" + object.Name() + "' after " + std::to_string(delay) +
             " seconds: the delay is not a finite number; not destroyed");
    return;
  }
  if (delay <= 0) {
    Destroy(object);
    return;
  }
  if (object.Destroyed()) return;
  destroyQueue_.AddDelayed(object, time_.time + delay);
}

void World::Destroy(Component& component) {
  if (component.Destroyed()) return;
  Changed();
  component.life_ = LifeState::Destroying;
  RemoveFromLists(component);
  destroyQueue_.Add(component);
}

void World::EndLifecycle(Component& c) {
  if (c.life_ == LifeState::Dead) return;
  Changed();
  c.life_ = LifeState::Ending;  // from here on it takes no routine, delayed call or wake
  if (c.wake_ == WakeState::Live) {
    c.wake_ = WakeState::Awake;
    RemoveFromLists(c);
    c.OnDisable();
  }
  routines_.StopAllOf(c);
  invokes_.Cancel(c, {}, true);
  if (c.wake_ != WakeState::New) c.OnDestroy();
  ForEachSystem([&c](WorldSystem& s) { s.OnComponentDestroyed(c); });
  c.life_ = LifeState::Dead;
}

void World::EndLifecycle(SceneObject& object) {
  if (object.life_ >= LifeState::Ending) return;
  Changed();
  std::vector<SceneObject*> subtree;
  ForSubtree(object, [&](SceneObject& o) {
    subtree.push_back(&o);
    o.life_ = LifeState::Ending;
    for (auto& c : o.components_) {
      if (c->life_ < LifeState::Ending) c->life_ = LifeState::Ending;
      RemoveFromLists(*c);
    }
  });
  // OnDisable for everything first, then OnDestroy, as a whole hierarchy goes at once. Nothing
  // joins or leaves the subtree meanwhile (see CreateObject and Transform::SetParent).
  for (SceneObject* o : subtree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.wake_ == WakeState::Live) {
        c.wake_ = WakeState::Awake;
        c.OnDisable();
      }
    }
  }
  for (SceneObject* o : subtree) {
    for (size_t i = 0; i < o->components_.size(); ++i) EndLifecycle(*o->components_[i]);
    ForEachSystem([o](WorldSystem& s) { s.OnObjectDestroyed(*o); });
  }
  // Detach from the hierarchy so nothing finds it any more.
  if (Transform* p = object.transform_.parent_) {
    std::erase(p->children_, &object.transform_);
    object.transform_.parent_ = nullptr;
  } else if (Scene* s = object.scene_; s && !s->retiring_) {
    ++s->leaving_;  // dropped from the roots in one pass (Scene::Compact)
  }
  for (SceneObject* o : subtree) {
    o->life_ = LifeState::Dead;
    o->activeInHierarchy_ = false;
    o->scene_ = nullptr;
  }
  deadObjects_ += subtree.size();
}

void World::EndComponents(std::vector<Component*>& components) {
  std::erase_if(components, [](Component* c) { return c->life_ >= LifeState::Ending || c->object_->life_ >= LifeState::Ending; });
  for (Component* c : components) EndLifecycle(*c);
  // Nothing may point at them once they are freed.
  PurgeLists();
  std::erase_if(firstFrameQueue_, [](Component* c) { return c->life_ == LifeState::Dead; });
  for (Component* c : components) {
    auto& list = c->object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
  }
}

void World::FlushDestroyed() {
  destroyQueue_.Flush([this](std::vector<Component*>& components) { EndComponents(components); },
                      [this](SceneObject& o) { EndLifecycle(o); },
                      [this] {
                        active_->Compact();
                        persistent_->Compact();
                      });
  if (deadObjects_ > 0) {
    PurgeLists();
    std::erase_if(firstFrameQueue_, [](Component* c) { return c->object_->life_ == LifeState::Dead; });
    // Every scene that can list a dead root, before the memory goes.
    active_->Compact();
    persistent_->Compact();
    buildingScene_->Compact();
    // Links of dead objects only point at dead objects, so the order of freeing does not matter.
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->life_ == LifeState::Dead; });
    deadObjects_ = 0;
  }
  retiredScenes_.clear();
}

// --- Application notifications ----------------------------------------------------------------

// Collects the receivers first: a handler may create, destroy or deactivate objects.
std::vector<Ref<Component>> World::Receivers(bool liveOnly) const {
  std::vector<Ref<Component>> targets;
  for (auto& o : objects_) {
    if (o->Destroyed() || (liveOnly && !o->activeInHierarchy_)) continue;
    for (auto& c : o->components_) {
      if (c->Destroyed()) continue;
      if (liveOnly ? c->wake_ == WakeState::Live : c->wake_ != WakeState::New) targets.emplace_back(c.get());
    }
  }
  return targets;
}

void World::SendApplicationPause(bool paused) {
  for (auto& t : Receivers(true))
    if (t && !t->Destroyed()) t->OnApplicationPause(paused);
}

void World::SendApplicationFocus(bool focused) {
  for (auto& t : Receivers(true))
    if (t && !t->Destroyed()) t->OnApplicationFocus(focused);
}

void World::SendApplicationQuit() {
  for (auto& t : Receivers(false))
    if (t && !t->Destroyed()) t->OnApplicationQuit();
}

// --- Static helpers ----------------------------------------------------------------------------

void Destroy(SceneObject& object) { object.GetWorld().Destroy(object); }
void Destroy(SceneObject& object, float delay) { object.GetWorld().Destroy(object, delay); }
void Destroy(Component& component) {
  SKYRAIL_CHECK_OR_RETURN(component.Attached(), "Destroy of a component that is not attached to an object");
  component.Object().GetWorld().Destroy(component);
}
void DontDestroyOnLoad(SceneObject& object) { object.GetWorld().DontDestroyOnLoad(object); }
SceneObject* Find(std::string_view nameOrPath) {
  World* w = World::Current();
  return w ? w->Find(nameOrPath) : nullptr;
}

}  // namespace engine
