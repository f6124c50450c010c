// A button: a click on it (down and up on it, no drag in between) raises onClick and calls the
// methods bound in data, while it is interactable.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiAction.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  // Clicks it from code (as a tap would), when interactable.
  void Press();
  std::vector<UiAction>& ClickActions() { return clickActions_; }

  void OnPointerClick(PointerEventData& e) override;
  void OnCreate() override;
  void Visit(FieldVisitor& v) override;

 private:
  std::vector<UiAction> clickActions_;
};

}  // namespace engine
