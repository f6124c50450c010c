/*
 * Turns pointer events and the interactable flag into one of four states and tints the target
 * graphic to match. The handlers only adjust two counters; State works the result out afresh on
 * each call, and UpdateTint sends the matching colour to the graphic.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/data/RefField.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::Of(Object()).interactable; }

SelectionState Selectable::State() const {
  // The order is the priority: a disabled control reads Disabled even while hovered or pressed,
  // and a press beats a hover. With both counts at 1 the state is Pressed, then Highlighted once
  // the press ends.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressing_ > 0) return SelectionState::Pressed;
  if (hovering_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::UpdateTint() {
  Graphic* g = targetGraphic_.Get();
  if (!g) return;
  switch (State()) {
    case SelectionState::Normal: g->SetTint(normalColor_); break;
    case SelectionState::Highlighted: g->SetTint(highlightedColor_); break;
    case SelectionState::Pressed: g->SetTint(pressedColor_); break;
    case SelectionState::Disabled: g->SetTint(disabledColor_); break;
  }
}

void Selectable::OnCreate() {
  if (!targetGraphic_) targetGraphic_.Reset(GetComponent<Graphic>());
  UpdateTint();
}

void Selectable::OnDisable() {
  // Counts left standing would show the control as hovered or pressed when it is enabled again.
  hovering_ = pressing_ = 0;
  UpdateTint();
}

// Interactable flags and canvas groups may change from anywhere: the tint follows each frame.
void Selectable::OnLateFrame() { UpdateTint(); }

void Selectable::OnPointerEnter(PointerEventData&) {
  ++hovering_;
  UpdateTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
  // An exit that arrives after OnDisable has zeroed the count must not take it to -1, or the next
  // enter would only reach 0 and show no highlight.
  if (hovering_ > 0) --hovering_;
  UpdateTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
  ++pressing_;
  UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  if (pressing_ > 0) --pressing_;
  UpdateTint();
}

void Selectable::Visit(FieldVisitor& v) {
  v.Field("interactable", interactable_);
  v.Field("targetGraphic", targetGraphic_);
  v.Field("normalColor", normalColor_);
  v.Field("highlightedColor", highlightedColor_);
  v.Field("pressedColor", pressedColor_);
  v.Field("disabledColor", disabledColor_);
}

}  // namespace engine
