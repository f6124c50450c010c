// A screen-space canvas: the root of an interface tree, drawn over the 3D image in sort order
// (higher on top). Its reference resolution is scaled to the screen by blending the width and
// height ratios (match 0: width decides, 1: height decides).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

class Canvas : public Component {
 public:
  int SortOrder() const { return sortOrder_; }
  void SetSortOrder(int order);
  Vector2 ReferenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 r);
  float MatchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m);

  // Screen pixels per reference unit at the current screen size.
  float ScaleFactor() const;
  // The screen size the layout is for: the screen, or the size the overlay draws at.
  static Vector2 ScreenSize();
  // Changes whenever the canvas's scale or the screen changes (rect transforms compare it).
  uint64_t LayoutStamp() const;
  // True when no ancestor carries a canvas.
  bool IsRoot() const;

  void Visit(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  int sortOrder_ = 0;
  Vector2 referenceResolution_{1080, 1920};
  float match_ = 0.5f;
  float ComputeScale() const;
  mutable uint64_t stamp_ = 0;
  mutable float scale_ = 1;
  mutable float stampedKey_[5] = {-1, -1, -1, -1, -1};
};

}  // namespace engine
