// The base of the interactive controls: an interactable flag (also switched off by canvas groups),
// and a colour tint of the target graphic for the normal, hovered, pressed and disabled states.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  // Interactable here and in every canvas group above.
  bool IsInteractable() const;
  Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* g) { targetGraphic_.Reset(g); }
  engine::Color NormalColor() const { return normalColor_; }
  void SetNormalColor(engine::Color c) { normalColor_ = c; }
  engine::Color HighlightedColor() const { return highlightedColor_; }
  void SetHighlightedColor(engine::Color c) { highlightedColor_ = c; }
  engine::Color PressedColor() const { return pressedColor_; }
  void SetPressedColor(engine::Color c) { pressedColor_ = c; }
  engine::Color DisabledColor() const { return disabledColor_; }
  void SetDisabledColor(engine::Color c) { disabledColor_ = c; }
  SelectionState State() const;

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnCreate() override;
  void OnDisable() override;
  void OnLateFrame() override;
  void Visit(FieldVisitor& v) override;

 protected:
  // Applies the tint of the current state to the target graphic.
  void UpdateTint();

 private:
  bool interactable_ = true;
  Ref<Graphic> targetGraphic_;
  engine::Color normalColor_ = engine::Color::White();
  engine::Color highlightedColor_{0.96f, 0.96f, 0.96f, 1};
  engine::Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
  engine::Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
  int hovering_ = 0;
  int pressing_ = 0;
};

}  // namespace engine
