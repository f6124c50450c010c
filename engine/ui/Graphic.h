// The base of everything the interface draws: a colour, whether it catches touches, and the quads
// it adds to the frame's interface mesh. Controls lay a tint over the colour for press feedback.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

class RectTransform;
class UiMesh;

class Graphic : public Component {
 public:
  engine::Color Color() const { return color_; }
  void SetColor(engine::Color c) { color_ = c; }
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on);
  // Multiplies the colour when drawn; set by controls, not saved.
  engine::Color Tint() const { return tint_; }
  void SetTint(engine::Color c) { tint_ = c; }

  RectTransform* GetRectTransform() const;
  // Adds the quads of this graphic; alpha is the combined alpha of its canvas groups.
  virtual void Populate(UiMesh& mesh, float alpha);
  // Whether a screen point is on this graphic: its rectangle. An override that reads more must call
  // TouchInterface() when that changes: the event system re-tests a still pointer only then.
  virtual bool HitTest(Vector2 screenPoint) const;

  void Visit(FieldVisitor& v) override;

 protected:
  engine::Color DrawColor(float alpha) const;

 private:
  engine::Color color_ = engine::Color::White();
  engine::Color tint_ = engine::Color::White();
  bool raycastTarget_ = true;
};

// Draws nothing but catches touches (a full-screen tap area, an invisible hit box).
class RaycastArea : public Graphic {
 public:
  RaycastArea() = default;
  void Populate(UiMesh&, float) override {}
};

// Clips the graphics below it to its rectangle (the scissor test); a scroll view's viewport.
class RectMask : public Component {
 public:
  RectMask() = default;
};

}  // namespace engine
