/*
 * Holds an on/off state, shows it through the check graphic and keeps toggles that share a group
 * exclusive. Set is the common path for clicks and code: it stores the state, has the group switch
 * the others off, then updates the graphic and notifies. A toggle is registered with its group
 * only while active and enabled, so the group does not act on disabled members.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetCheckGraphic(Graphic* g) {
  graphic_.Reset(g);
  UpdateCheck();
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
  group_.Reset(group);
  // An inactive toggle only stores the group here; OnEnable registers it later.
  if (group && IsActiveAndEnabled()) {
    group->Register(*this);
    if (isOn_) group->NotifyOn(*this);
  }
}

void Toggle::UpdateCheck() {
  if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  // isOn_ is already stored, and the others are switched off through SetIsOn, so their events come
  // before this toggle's own, even when this change is made without notifying. Switching off never
  // calls NotifyOn, which ends the recursion.
  if (on && group_ && IsActiveAndEnabled()) group_->NotifyOn(*this);
  UpdateCheck();
  if (!notify) return;
  onValueChanged.Invoke(on);
  InvokeActions(changeActions_, MethodArg{on}, *this);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  // The one toggle that is on in a group stays on unless the group lets it go.
  if (isOn_ && group_ && !group_->AllowSwitchOff()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnCreate() {
  Selectable::OnCreate();
  if (onValueChanged.Name().empty()) onValueChanged.SetName(Object().Name() + ".onValueChanged");
  UpdateCheck();
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group_.Get()) {
    g->Register(*this);
    // Loaded states are settled here: if two members of a group both load as on, the one enabled
    // last stays on.
    if (isOn_) g->NotifyOn(*this);
  }
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.Get()) g->Unregister(*this);
}

void Toggle::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v.Field("isOn", isOn_);
  v.Field("graphic", graphic_);
  v.Field("group", group_);
  v.Field("onValueChanged", changeActions_);
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::ranges::any_of(toggles_, [](const Ref<Toggle>& t) { return t && t->IsOn(); });
}

void ToggleGroup::SetAllTogglesOff() {
  bool allow = allowSwitchOff_;
  allowSwitchOff_ = true;
  for (auto t : std::vector<Ref<Toggle>>(toggles_))
    if (t) t->SetIsOn(false);
  allowSwitchOff_ = allow;
}

void ToggleGroup::Register(Toggle& t) {
  // Drops references to destroyed toggles, then adds this one only if absent, so registering twice
  // is harmless.
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  if (std::ranges::find(toggles_, Ref<Toggle>(&t)) == toggles_.end()) toggles_.emplace_back(&t);
}

void ToggleGroup::Unregister(Toggle& t) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.Get() == &t; });
}

void ToggleGroup::NotifyOn(Toggle& on) {
  // Iterates over a copy because the listeners called by SetIsOn may register or unregister
  // toggles.
  for (auto t : std::vector<Ref<Toggle>>(toggles_))
    if (t && t.Get() != &on && t->IsOn()) t->SetIsOn(false);
}

void ToggleGroup::Visit(FieldVisitor& v) { v.Field("allowSwitchOff", allowSwitchOff_); }

}  // namespace engine
