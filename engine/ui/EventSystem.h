// The interface's world system. Phase 1: every pointer (the mouse, each touch, script entries,
// which arrive as mouse or touch input) is hit-tested against the canvases' raycast targets —
// canvas sort order first, then hierarchy order, topmost first, canvas groups respected — and turned
// into enter/exit, down, up, click and drag calls on handler components (found by interface on the
// hit object or its nearest ancestor that handles the event). A pointer that went down keeps sending
// drags and its up to what it pressed. Then the selected object gets the frame's keys. Phase 9: every
// canvas is drawn over the 3D image through the render pipeline's overlay. The world owns it: made
// with the first canvas, it is in the frame while there are canvases; when the last one goes the
// interface's state (pointers, selection, overlay) goes with it, and the next canvas starts afresh.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Canvas;
class Graphic;
class RenderSystem;
class UiRenderer;

namespace detail {
// The handlers of one event on one object, held by handle (a handler may add or remove components
// or destroy the object); a few fit in place, so delivering an event allocates nothing.
class HandlerRefs {
 public:
  void Add(Component* c) {
    if (count_ < kInPlace) {
      inPlace_[count_++].Reset(c);
    } else {
      more_.emplace_back(c);
    }
  }
  size_t Size() const { return count_ + more_.size(); }
  Component* At(size_t i) const { return i < kInPlace ? inPlace_[i].Get() : more_[i - kInPlace].Get(); }

 private:
  static constexpr size_t kInPlace = 8;
  Ref<Component> inPlace_[kInPlace];
  size_t count_ = 0;
  std::vector<Ref<Component>> more_;
};
}  // namespace detail

class EventSystem : public WorldSystem {
 public:
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The event system of a world while it has an enabled canvas, or null.
  static EventSystem* Of(const World& world);
  static EventSystem* Current();
  static void Attach(World& world, Canvas& canvas);
  static void Detach(World& world, Canvas& canvas);

  // Pixels a pressed pointer must move before a drag begins.
  float DragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

  // Keyboard focus.
  SceneObject* Selected() const { return selected_.Get(); }
  void SetSelected(SceneObject* object);
  // Whether a pointer is over a raycast target of some canvas.
  bool IsPointerOverObject(int pointerId = -1) const;

  // Raycast targets under a screen point, topmost first.
  std::vector<Graphic*> RaycastAll(Vector2 screenPoint);
  Graphic* Raycast(Vector2 screenPoint);

  // One pointer's state for this frame. OnInput feeds these from the input state; tests may too. A
  // pointer is hit-tested only when the frame needs what is under it (it hovers, is held, or a
  // button went down or up), and then again only if it moved, a button changed, or something the
  // test reads may have changed since (the world's objects and components, the interface's fields,
  // the screen size).
  struct PointerSample {
    int id = -1;
    Vector2 position;
    bool down = false;  // went down this frame
    bool held = false;
    bool up = false;    // went up this frame
    bool hovers = false;  // reports enter/exit while not pressed (a mouse)
  };
  void ProcessPointer(const PointerSample& sample);
  void OnInput() override;

  // The frame's interface mesh: every enabled root canvas in sort order (benchmarks and tests call it).
  const UiMesh& BuildMesh();
  // Draws into the bound framebuffer of that size (the overlay calls it).
  void Draw(int width, int height);

  // The nearest object, from `object` up, with an enabled component implementing H.
  template <class H>
  static SceneObject* FindHandlerObject(SceneObject* object);
  // Calls fn on every enabled H component of the nearest handling object; returns that object.
  template <class H, class F>
  static SceneObject* Execute(SceneObject* object, F&& fn);

 private:
  friend class World;
  explicit EventSystem(World& world);

  // What a hit test's answer depends on besides the point.
  struct HitKey {
    uint64_t world = 0;
    uint64_t interface = 0;
    Vector2 screen;
    bool operator==(const HitKey&) const = default;
  };
  struct Pointer {
    PointerEventData data;
    bool pressed = false;
    bool seen = false;
    // The last hit test: where, against what, and its answer.
    bool tested = false;
    Vector2 testedAt;
    HitKey testedKey;
    Ref<SceneObject> testedHit;
  };
  struct Item {
    Graphic* graphic;
    float alpha;
    bool blocks;
    bool clipped;
    UiRect clip;
  };
  void CollectItems();
  HitKey CurrentKey() const;
  SceneObject* HitUnder(Pointer& p, const PointerSample& s);
  Pointer& PointerFor(int id);
  void UpdateHover(Pointer& p, SceneObject* hit);
  void EnsureOverlay();
  // The last canvas went: the interface's state goes and the system leaves the frame.
  void Close();

  World& world_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Item> items_;
  std::vector<Canvas*> roots_;  // kept between walks so a hit test allocates nothing
  std::vector<Pointer> pointers_;
  Ref<SceneObject> selected_;
  float dragThreshold_ = 10;
  UiMesh mesh_;
  std::unique_ptr<UiRenderer> renderer_;
  RenderSystem* overlayHost_ = nullptr;
  int overlayId_ = 0;
  int dispatching_ = 0;
  bool joined_ = true;
  bool closing_ = false;  // the last canvas went during a dispatch: close when it is over
};

template <class H>
SceneObject* EventSystem::FindHandlerObject(SceneObject* object) {
  for (Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent()) {
    SceneObject& o = t->Object();
    if (o.Destroyed()) return nullptr;
    for (auto& c : o.Components())
      if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return &o;
  }
  return nullptr;
}

template <class H, class F>
SceneObject* EventSystem::Execute(SceneObject* object, F&& fn) {
  SceneObject* target = FindHandlerObject<H>(object);
  if (!target) return nullptr;
  Ref<SceneObject> alive(target);
  // Handlers may add or remove components: walk handles, not the live list.
  detail::HandlerRefs handlers;
  for (auto& c : target->Components())
    if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) handlers.Add(c.get());
  for (size_t i = 0; i < handlers.Size(); ++i) {
    if (!alive || alive->Destroyed()) break;
    if (Component* c = handlers.At(i); c && c->IsActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
  }
  return target;
}

}  // namespace engine
