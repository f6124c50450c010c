/*
 * Sends pointer clicks and calls from code through one Press, which raises onClick before it runs
 * the actions bound in data.
 */
#include "engine/ui/Button.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"

namespace engine {

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
  InvokeActions(clickActions_, {}, *this);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnCreate() {
  Selectable::OnCreate();
  // A name set earlier is kept.
  if (onClick.Name().empty()) onClick.SetName(Object().Name() + ".onClick");
}

void Button::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v.Field("onClick", clickActions_);
}

}  // namespace engine
