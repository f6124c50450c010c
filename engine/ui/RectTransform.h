// The layout of one interface element: a rectangle placed inside its parent's rectangle by two
// anchors (fractions of the parent), a pivot, an anchored position and a size delta, in reference
// units. The resolved rectangle is in screen pixels and is recomputed only when this element, an
// ancestor, the canvas scale or the screen changed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;
class Transform;

class RectTransform : public Component {
 public:
  Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v) { Set(anchorMin_, v); }
  Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v) { Set(anchorMax_, v); }
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 v) { Set(pivot_, v); }
  Vector2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v) { Set(anchoredPosition_, v); }
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v) { Set(sizeDelta_, v); }
  // Both anchors at once.
  void SetAnchors(Vector2 min, Vector2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
  }

  // The rectangle in screen pixels from the bottom-left corner.
  UiRect ScreenRect() const { return Resolve().rect; }
  // The rectangle in reference units, relative to the pivot (x, y are the lower-left corner).
  UiRect Rect() const;
  // Screen pixels per reference unit here (canvas scale times the local scales on the way).
  Vector2 PixelScale() const { return Resolve().scale; }
  // A screen point in reference units relative to the pivot.
  Vector2 ScreenToLocal(Vector2 screenPoint) const;
  // The anchored position that puts the pivot on a screen point (the anchors stay).
  Vector2 AnchoredPositionAt(Vector2 screenPoint) const;
  // The nearest canvas at or above this element.
  Canvas* GetCanvas() const;
  // Changes whenever the resolved rectangle may have changed.
  uint64_t LayoutStamp() const { return Resolve().stamp; }

  void Visit(FieldVisitor& v) override;

  // The interface components on this element's object, and the rect transforms of its children,
  // looked up again only when the object's components or the children change: the per-frame walks
  // stay free of type casts.
  struct Parts {
    std::vector<Ref<Graphic>> graphics;
    std::vector<Ref<CanvasGroup>> groups;
    Ref<RectMask> mask;
    Ref<Canvas> canvas;
  };
  const Parts& GetParts() const;
  const std::vector<Ref<RectTransform>>& ChildRects() const;
  // The parent's rect transform, or null.
  RectTransform* ParentRect() const;

  // While a pass is open (the event system's hit test or draw), a rect resolved once is not
  // checked again until some rect changes: the walk up to the canvas runs once per element.
  // Screen size and transform scale changes are seen when the next pass opens.
  struct LayoutPass {
    LayoutPass();
    ~LayoutPass();
    LayoutPass(const LayoutPass&) = delete;
    LayoutPass& operator=(const LayoutPass&) = delete;
  };

 private:
  struct Frame {
    UiRect rect;
    Vector2 scale{1, 1};
    uint64_t stamp = 0;
  };
  // The parent frame this element is laid out in (the screen for a root canvas).
  bool ParentFrame(Frame& out) const;
  const Frame& Resolve() const;
  void Set(Vector2& field, Vector2 v);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0, 0};
  Vector2 sizeDelta_{100, 100};
  uint64_t version_ = 1;

  mutable Frame frame_;
  mutable uint64_t cachedVersion_ = 0;
  mutable uint64_t cachedParentStamp_ = 0;
  mutable Vector2 cachedLocalScale_{0, 0};
  mutable Ref<RectTransform> cachedParent_;
  mutable bool cachedHasParent_ = false;
  mutable uint64_t resolvedPass_ = 0;

  mutable Parts parts_;
  mutable size_t partsComponentCount_ = SIZE_MAX;
  mutable std::vector<Transform*> childKeys_;
  mutable std::vector<Ref<RectTransform>> childRects_;
  mutable Transform* parentKey_ = nullptr;
  mutable Ref<RectTransform> parentRect_;
  mutable bool parentLooked_ = false;
};

}  // namespace engine
