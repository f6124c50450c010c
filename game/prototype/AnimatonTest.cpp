/*
 * Drives an animator through names held in data: the first frame plays one state, and each Apply
 * call takes one damped step on two float parameters. Both look the animator up afresh and do
 * nothing to it when it is absent, the first with a warning and the second silently.
 */
#include "game/prototype/AnimatonTest.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "game/prototype/PrototypeLimits.h"

void AnimatonTest::Visit(engine::FieldVisitor& v) {
  v.Field("dampTime", dampTime);
  v.Field("animator", animator);
  v.Field("state", state);
  v.Field("vertical", vertical);
  v.Field("horizontal", horizontal);
  prototype::CheckRange(v, "dampTime", dampTime, 0, prototype::kMaxSeconds);
}

void AnimatonTest::OnFirstFrame() {
  engine::Animator* a = animator.Get();
  if (!a) {
    engine::LogWarning("AnimatonTest on '" + Name() + "': no animator to play '" + state + "' on");
    return;
  }
  a->Play(state);
  if (engine::trace::Enabled())
    engine::trace::Write("state", "AnimatonTest.Play", engine::trace::Args().Add(a->GetCurrentAnimatorStateInfo(0).name));
}

void AnimatonTest::Apply() {
  engine::Animator* a = animator.Get();
  if (!a) return;
  const float dt = engine::Time::DeltaTime();
  // Damping covers only part of the way in a call, so the parameters approach 0.5 over repeated
  // calls.
  a->SetFloat(vertical, 0.5f, dampTime, dt);
  a->SetFloat(horizontal, 0.5f, dampTime, dt);
  if (engine::trace::Enabled())
    engine::trace::Write("event", "AnimatonTest.Apply",
                         engine::trace::Args().Add(a->GetFloat(vertical)).Add(a->GetFloat(horizontal)));
}
