/*
 * Drives the button's scale through one sequence, rebuilt on each enable and killed on disable.
 * OnCreate has to run first, since it records the designed scale that the later steps multiply.
 */
#include "game/ui/UButtonAnimation.h"

#include "engine/data/RefField.h"
#include "engine//core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

void UButtonAnimation::Visit(engine::FieldVisitor& v) { v.Field("buttonAppearenceDuration", buttonAppearenceDuration); }

void UButtonAnimation::OnCreate() {
  buttonTransform.Reset(Object().GetComponent<engine::RectTransform>());
  // The scale is read before it is zeroed on the next line; in the other order the growth and the
  // pulse would both work from zero.
  startScale = GetTransform().LocalScale();
  GetTransform().SetLocalScale({0, 0, 0});
}

void UButtonAnimation::OnEnable() {
  engine::Transform& t = GetTransform();
  sequence_.Kill();
  engine::Sequence pulse = engine::Sequence::Create();
  // Each punch dips by about a tenth of the start scale, followed by a rest of 0.1 s.
  pulse.Append(engine::Tween::PunchScale(t, startScale * -0.1f, 0.75f, 0, 1)).AppendInterval(0.1f);
  // A finite count, as designed: the pulse ends after about seven years.
  pulse.SetLoops(2147483647);
  sequence_ = engine::Sequence::Create();
  sequence_.Append(engine::Tween::Scale(t, startScale * 1.1f, buttonAppearenceDuration)).Append(pulse).SetLink(*this);
}

void UButtonAnimation::OnDisable() { sequence_.Kill(); }

void UButtonAnimation::OnButtonClick() {
  engine::Transform& t = GetTransform();
  // Both targets come from the scale at the click: at 1.1 on both axes, y goes to 0.77 and x to
  // 1.21.
  const engine::Vector3 scale = t.LocalScale();
  engine::Tween::ScaleAxis(t, 1, scale.y * 0.7f, 0.1f);
  engine::Tween::ScaleAxis(t, 0, scale.x * 1.1f, 0.1f);
}
