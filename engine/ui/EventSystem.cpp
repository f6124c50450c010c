#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/FrameStats.h"
#include "engine/platform/InputState.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutClock.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

namespace {

// The objects from `object` up to the root.
std::vector<SceneObject*> Chain(SceneObject* object) {
  std::vector<SceneObject*> chain;
  for (Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent()) chain.push_back(&t->Object());
  return chain;
}

// Every enabled H component on one object (not its ancestors).
template <class H, class F>
void ExecuteOn(SceneObject& object, F&& fn) {
  detail::HandlerRefs handlers;
  for (auto& c : object.Components())
    if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) handlers.Add(c.get());
  for (size_t i = 0; i < handlers.Size(); ++i)
    if (Component* c = handlers.At(i); c && c->IsActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {}

EventSystem::~EventSystem() {
  if (overlayHost_ && RenderSystem::Of(world_) == overlayHost_) overlayHost_->GetPipeline().RemoveOverlay(overlayId_);
}

EventSystem* EventSystem::Of(const World& world) {
  EventSystem* s = world.FindSystem<EventSystem>();
  return s && !s->canvases_.empty() && !s->closing_ ? s : nullptr;
}

EventSystem* EventSystem::Current() { return World::Current() ? Of(*World::Current()) : nullptr; }

void EventSystem::Attach(World& world, Canvas& canvas) {
  EventSystem& s = world.System<EventSystem>();
  // A canvas that comes back during the dispatch that lost the last one keeps the state.
  s.closing_ = false;
  if (!s.joined_) {
    s.joined_ = true;
    world.AddSystem(&s);
  }
  if (std::ranges::find(s.canvases_, Ref<Canvas>(&canvas)) == s.canvases_.end()) s.canvases_.emplace_back(&canvas);
  s.EnsureOverlay();
}

void EventSystem::Detach(World& world, Canvas& canvas) {
  EventSystem* s = world.FindSystem<EventSystem>();
  if (!s) return;
  std::erase_if(s->canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
  if (!s->canvases_.empty()) return;
  if (s->dispatching_ > 0) {
    s->closing_ = true;  // the handlers on the stack finish with the state they have
    return;
  }
  s->Close();
}

void EventSystem::Close() {
  closing_ = false;
  if (overlayHost_ && RenderSystem::Of(world_) == overlayHost_) overlayHost_->GetPipeline().RemoveOverlay(overlayId_);
  overlayHost_ = nullptr;
  overlayId_ = 0;
  renderer_.reset();
  mesh_.Clear();
  items_.clear();
  pointers_.clear();
  selected_.Reset();
  if (joined_) {
    joined_ = false;
    world_.RemoveSystem(this);
  }
}

void EventSystem::EnsureOverlay() {
  RenderSystem* host = RenderSystem::Of(world_);
  // Runs on each attach and each OnInput, so a render system that appears later still gets the
  // overlay, and the same one gets it once.
  if (host == overlayHost_) return;
  overlayHost_ = host;
  if (host) overlayId_ = host->GetPipeline().AddOverlay([this](int w, int h) { Draw(w, h); });
}

void EventSystem::SetSelected(SceneObject* object) {
  if (selected_.Get() == object) return;
  Ref<SceneObject> old = selected_;
  // Stored before the deselect call, so handlers already see the new selection. If one of them
  // selects something else, the test below skips the select call for this object.
  selected_.Reset(object);
  if (old) ExecuteOn<IDeselectHandler>(*old, [](IDeselectHandler& h) { h.OnDeselect(); });
  if (object && selected_.Get() == object) ExecuteOn<ISelectHandler>(*object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::CollectItems() {
  items_.clear();
  std::vector<Canvas*>& roots = roots_;
  roots.clear();
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  for (auto& c : canvases_)
    if (c->IsActiveAndEnabled() && !c->Object().Destroyed() && c->IsRoot()) roots.push_back(c.Get());
  // By sort order, keeping the order they came in between equals. An insertion sort: there are a few
  // canvases, and a stable sort would take a buffer from the heap on every walk.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->SortOrder() < roots[j - 1]->SortOrder(); --j) std::swap(roots[j], roots[j - 1]);

  struct State {
    float alpha;
    bool blocks;
    bool clipped;
    UiRect clip;
  };
  // Depth first, in hierarchy order: the draw order, and reversed the hit-test order. Only objects
  // with a rect transform take part (a graphic needs one to have a place).
  auto walk = [&](auto& self, const RectTransform& rt, State s) -> void {
    SceneObject& o = rt.Object();
    if (!o.ActiveInHierarchy() || o.Destroyed()) return;
    const RectTransform::Parts& parts = rt.GetParts();
    for (const Ref<CanvasGroup>& group : parts.groups) {
      if (!group || !group->Enabled()) continue;
      if (group->IgnoreParentGroups()) {
        s.alpha = 1;
        s.blocks = true;
      }
      s.alpha *= group->Alpha();
      s.blocks = s.blocks && group->BlocksRaycasts();
    }
    if (RectMask* mask = parts.mask.Get(); mask && mask->Enabled()) {
      UiRect r = rt.ScreenRect();
      s.clip = s.clipped ? UiRect::Intersect(s.clip, r) : r;
      s.clipped = true;
    }
    for (const Ref<Graphic>& g : parts.graphics)
      if (g && g->Enabled()) items_.push_back({g.Get(), s.alpha, s.blocks, s.clipped, s.clip});
    for (const Ref<RectTransform>& child : rt.ChildRects())
      if (child) self(self, *child, s);
  };
  for (Canvas* c : roots)
    if (RectTransform* rt = c->GetComponent<RectTransform>()) walk(walk, *rt, State{1, true, false, {}});
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 p) {
  RectTransform::LayoutPass pass;
  CollectItems();
  std::vector<Graphic*> hits;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (!it->blocks || !it->graphic->RaycastTarget()) continue;
    if (it->clipped && !it->clip.Contains(p)) continue;
    if (it->graphic->HitTest(p)) hits.push_back(it->graphic);
  }
  return hits;
}

Graphic* EventSystem::Raycast(Vector2 p) {
  RectTransform::LayoutPass pass;
  CollectItems();
  // Same tests as RaycastAll, stopping at the first hit, which is the topmost.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (!it->blocks || !it->graphic->RaycastTarget()) continue;
    if (it->clipped && !it->clip.Contains(p)) continue;
    if (it->graphic->HitTest(p)) return it->graphic;
  }
  return nullptr;
}

EventSystem::HitKey EventSystem::CurrentKey() const {
  return {world_.ChangeStamp(), InterfaceStamp(), Canvas::ScreenSize()};
}

// What is under the pointer, when this sample's handling reads it: hover needs it for a pointer
// that hovers or is held, a press and a release need it always. A pointer that stayed exactly where
// it was tested, with no button change, over an interface whose inputs to the test did not change,
// has the same answer, so an idle pointer costs no walk over the canvases.
SceneObject* EventSystem::HitUnder(Pointer& p, const PointerSample& s) {
  if (!s.hovers && !s.held && !s.down && !p.pressed) return nullptr;  // nothing reads it
  const HitKey key = CurrentKey();
  const bool buttonChanged = s.down || s.up || s.held != p.pressed;
  if (p.tested && !buttonChanged && p.testedAt.x == s.position.x && p.testedAt.y == s.position.y && p.testedKey == key)
    return p.testedHit.Get();
  Graphic* top = Raycast(s.position);
  p.tested = true;
  p.testedAt = s.position;
  p.testedKey = key;
  p.testedHit.Reset(top ? &top->Object() : nullptr);
  return p.testedHit.Get();
}

bool EventSystem::IsPointerOverObject(int pointerId) const {
  // Answers from the last hover update without a new raycast; an unknown id gives false.
  for (const Pointer& p : pointers_)
    if (p.data.pointerId == pointerId) return static_cast<bool>(p.data.hovered);
  return false;
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (Pointer& p : pointers_)
    if (p.data.pointerId == id) return p;
  // Growing the vector can move every record, so references returned earlier must not be used
  // after this.
  pointers_.emplace_back();
  pointers_.back().data.pointerId = id;
  return pointers_.back();
}

void EventSystem::UpdateHover(Pointer& p, SceneObject* hit) {
  SceneObject* old = p.data.hovered.Get();
  if (old == hit) return;
  std::vector<SceneObject*> oldChain = Chain(old), newChain = Chain(hit);
  // Objects both chains share keep the pointer: neither exit nor enter.
  auto shared = [](const std::vector<SceneObject*>& chain, SceneObject* o) { return std::ranges::find(chain, o) != chain.end(); };
  p.data.hovered.Reset(hit);
  for (SceneObject* o : oldChain) {
    // The first shared object ends the loop, since all its ancestors are shared as well. Moving
    // from root/A/B to root/C sends exit to B, then A, and enter to C.
    if (shared(newChain, o)) break;
    ExecuteOn<IPointerExitHandler>(*o, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
  }
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
    if (shared(oldChain, *it)) continue;
    ExecuteOn<IPointerEnterHandler>(**it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
  }
}

void EventSystem::ProcessPointer(const PointerSample& s) {
  ++dispatching_;
  // The pointer's record may move when handlers add pointers: work on a copy, store it back.
  Pointer p = PointerFor(s.id);
  p.seen = true;
  PointerEventData& e = p.data;
  e.delta = p.pressed || s.down ? s.position - e.position : Vector2::Zero();
  e.position = s.position;
  SceneObject* hit = HitUnder(p, s);
  if (s.hovers || s.held || s.down || p.pressed) UpdateHover(p, hit);

  if (s.down && !p.pressed) {
    p.pressed = true;
    e.pressPosition = s.position;
    e.delta = Vector2::Zero();
    e.dragging = false;
    e.eligibleForClick = true;
    e.useDragThreshold = true;
    SceneObject* pressed = Execute<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    if (!pressed) pressed = FindHandlerObject<IPointerClickHandler>(hit);
    e.pointerPress.Reset(pressed);
    SetSelected(FindHandlerObject<ISelectHandler>(hit));
    e.pointerDrag.Reset(FindHandlerObject<IDragHandler>(hit));
    if (e.pointerDrag)
      Execute<IInitializePotentialDragHandler>(e.pointerDrag.Get(),
                                               [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
  }

  if (p.pressed && e.pointerDrag && !s.down) {
    bool moved = e.delta.SqrMagnitude() > 0;
    if (!e.dragging && moved &&
        (!e.useDragThreshold || (s.position - e.pressPosition).SqrMagnitude() >= dragThreshold_ * dragThreshold_)) {
      Execute<IBeginDragHandler>(e.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
      e.dragging = true;
      // A drag that belongs to something else (a list under a button) takes the press away.
      if (e.pointerPress && e.pointerPress.Get() != e.pointerDrag.Get()) {
        Execute<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.pointerPress.Reset();
      }
      e.eligibleForClick = false;
    }
    if (e.dragging && moved && e.pointerDrag)
      Execute<IDragHandler>(e.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(e); });
  }

  if (p.pressed && (s.up || !s.held)) {
    SceneObject* press = e.pointerPress.Get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    SceneObject* clickTarget = FindHandlerObject<IPointerClickHandler>(hit);
    if (press && e.eligibleForClick && clickTarget == press) {
      ++e.clickCount;
      Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (e.dragging && e.pointerDrag) Execute<IEndDragHandler>(e.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    p.pressed = false;
    e.dragging = false;
    e.eligibleForClick = false;
    e.pointerPress.Reset();
    e.pointerDrag.Reset();
    if (!s.hovers) UpdateHover(p, nullptr);
  }
  PointerFor(s.id) = p;
  if (--dispatching_ == 0 && closing_) Close();
}

void EventSystem::OnInput() {
  frame_stats::Scope scope(frame_stats::kInterface);
  EnsureOverlay();
  ++dispatching_;
  InputState& in = InputState::Current();
  for (Pointer& p : pointers_) p.seen = false;
  const int touches = in.TouchCount();
  bool mousePressed = false;
  for (Pointer& p : pointers_)
    if (p.data.pointerId == -1) mousePressed = p.pressed;
  // With a mouse present the system already turns touches into mouse events, so the mouse is the
  // one pointer; without one (phones, scripts) every touch is a pointer and the mirrored primary
  // pointer is left alone.
  const bool mouseOnly = in.MousePresent();
  if (mouseOnly || touches == 0 || mousePressed) {
    PointerSample s;
    s.id = -1;
    s.position = in.PointerPosition();
    s.down = in.MouseButtonDown(0);
    s.held = in.MouseButton(0);
    s.up = in.MouseButtonUp(0);
    s.hovers = in.MousePresent();
    ProcessPointer(s);
  }
  for (int i = 0; i < touches && !mouseOnly && !closing_; ++i) {
    Touch t = in.TouchAt(i);
    PointerSample s;
    s.id = t.fingerId;
    s.position = t.position;
    s.down = t.phase == TouchPhase::Began;
    s.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    s.held = !s.up;
    ProcessPointer(s);
  }
  // Touches that ended are gone; the mouse stays (it hovers).
  std::erase_if(pointers_, [](const Pointer& p) { return p.data.pointerId >= 0 && (!p.seen || !p.pressed); });
  if (!closing_ && selected_) {
    if (selected_->Destroyed() || !selected_->ActiveInHierarchy()) {
      SetSelected(nullptr);
    } else {
      ExecuteOn<IUpdateSelectedHandler>(*selected_, [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
    }
  }
  // The last canvas went during the dispatch.
  if (--dispatching_ == 0 && closing_) Close();
}

const UiMesh& EventSystem::BuildMesh() {
  RectTransform::LayoutPass pass;
  CollectItems();
  mesh_.Clear();
  for (const Item& item : items_) {
    // Set for unclipped items as well, so that one graphic's mask does not carry over to the next.
    mesh_.SetClip(item.clipped, item.clip);
    item.graphic->Populate(mesh_, item.alpha);
  }
  return mesh_;
}

void EventSystem::Draw(int width, int height) {
  frame_stats::Scope scope(frame_stats::kInterface);
  BuildMesh();
  if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
  renderer_->Render(mesh_, width, height);
}

}  // namespace engine
