// A toggle: a click flips isOn (unless its group keeps it on), shows or hides the check graphic and
// raises onValueChanged. In a toggle group at most one toggle is on.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiAction.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Event<bool> onValueChanged;
  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  Graphic* CheckGraphic() const { return graphic_.Get(); }
  void SetCheckGraphic(Graphic* g);
  ToggleGroup* Group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& e) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Visit(FieldVisitor& v) override;

 private:
  void Set(bool on, bool notify);
  void UpdateCheck();

  bool isOn_ = false;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> group_;
  std::vector<UiAction> changeActions_;
};

class ToggleGroup : public Component {
 public:
  // Whether clicking the one toggle that is on may switch it off.
  bool AllowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
  bool AnyTogglesOn() const;
  void SetAllTogglesOff();
  const std::vector<Ref<Toggle>>& Toggles() const { return toggles_; }

  void Visit(FieldVisitor& v) override;

 private:
  friend class Toggle;
  void Register(Toggle& t);
  void Unregister(Toggle& t);
  // A member turned on: the others go off.
  void NotifyOn(Toggle& t);

  bool allowSwitchOff_ = false;
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
