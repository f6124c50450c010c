/*
 * Steps an animator through a list of states on a timer and turns an angle that drives two float
 * parameters. OnFirstFrame begins step 0, OnFrame counts the time and begins the next step, and
 * OnLateFrame traces the resulting pose. Without an animator, none of them plays or traces
 * anything.
 */
#include "engine/anim/StateCycler.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"

namespace engine {

namespace {
// The order here is the order of the positions in the trace line.
constexpr HumanBone kTracedBones[] = {HumanBone::Head,          HumanBone::LeftLowerArm, HumanBone::LeftHand,
                                      HumanBone::RightLowerArm, HumanBone::RightHand,    HumanBone::LeftLowerLeg,
                                      HumanBone::LeftFoot,      HumanBone::LeftToes,     HumanBone::RightLowerLeg,
                                      HumanBone::RightFoot,     HumanBone::RightToes};
}  // namespace

void CyclerStep::Visit(FieldVisitor& v) {
  v.Field("state", state);
  v.Field("seconds", seconds);
  v.Field("fade", fade);
}

void StateCycler::Visit(FieldVisitor& v) {
  v.Field("animator", animator_);
  v.Field("steps", steps_);
  v.Field("parameterX", parameterX);
  v.Field("parameterY", parameterY);
  v.Field("sweepRadius", sweepRadius_);
  v.Field("sweepSpeed", sweepSpeed_);
  v.Field("tracePose", tracePose_);
}

void StateCycler::OnFirstFrame() {
  // An animator named in the data wins over the one on this object.
  if (!animator_) animator_.Reset(GetComponent<Animator>());
  if (!steps_.empty()) Begin(0, false);
}

// Needs a valid index into steps_. The timer restarts at 0, so overshoot is not carried over: a 2
// s step that ends at 2.01 s gives the next one its full time.
void StateCycler::Begin(int step, bool fade) {
  step_ = step;
  elapsed_ = 0;
  Animator* a = animator_.Get();
  if (!a) return;
  const CyclerStep& s = steps_[static_cast<size_t>(step)];
  if (fade && s.fade > 0)
    a->CrossFadeInFixedTime(s.state, s.fade);
  else
    a->Play(s.state);
  if (trace::Enabled()) trace::Write("anim", "StateCycler.Step", trace::Args().Add(Object().Name()).Add(s.state));
}

void StateCycler::Land() {
  if (trace::Enabled()) trace::Write("anim", "StateCycler.Land", trace::Args().Add(Object().Name()));
}

void StateCycler::TakeOff() {
  if (trace::Enabled()) trace::Write("anim", "StateCycler.TakeOff", trace::Args().Add(Object().Name()));
}

void StateCycler::OnFrame() {
  Animator* a = animator_.Get();
  if (!a || steps_.empty() || step_ < 0) return;
  float dt = Time::DeltaTime();
  elapsed_ += dt;
  // Moves on by at most one step a frame, however long the frame was. With three steps, (2 + 1) %
  // 3 returns to step 0; a single step begins itself again.
  if (elapsed_ >= steps_[static_cast<size_t>(step_)].seconds)
    Begin((step_ + 1) % static_cast<int>(steps_.size()), true);
  // Not reset between steps, so the sweep runs on smoothly through state changes. At 1.5 radians
  // per second a full circle takes about 4.2 s.
  angle_ += sweepSpeed_ * dt;
  if (!parameterX.empty()) a->SetFloat(parameterX, sweepRadius_ * std::cos(angle_));
  if (!parameterY.empty()) a->SetFloat(parameterY, sweepRadius_ * std::sin(angle_));
}

// After the animators, so the line tells the pose this frame draws.
void StateCycler::OnLateFrame() {
  Animator* a = animator_.Get();
  if (!a || !tracePose_ || !trace::Enabled()) return;
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  trace::Args args;
  args.Add(Object().Name()).Add(info.name).Add(info.normalizedTime);
  for (HumanBone b : kTracedBones) {
    Transform* t = a->GetBoneTransform(b);
    // A missing bone is written as the origin, which keeps every later position in its place on
    // the line.
    Vector3 p = t ? t->Position() : Vector3{0, 0, 0};
    args.AddRaw("[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]");
  }
  trace::Write("anim", "StateCycler.Pose", args);
}

}  // namespace engine
