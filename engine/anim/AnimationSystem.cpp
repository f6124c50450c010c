#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/FrameStats.h"

namespace engine {

// The world owns the system; it is in the frame only while it has animators: the last one to leave
// takes it out, the next one brings it back (behind the systems that joined meanwhile).
AnimationSystem& AnimationSystem::Acquire(World& world) {
  AnimationSystem& s = world.System<AnimationSystem>();
  if (!s.joined_) {
    s.joined_ = true;
    world.AddSystem(&s);
  }
  return s;
}

AnimationSystem* AnimationSystem::Of(const World& world) { return world.FindSystem<AnimationSystem>(); }

void AnimationSystem::Add(Animator& animator) {
  for (auto& a : animators_)
    if (a.Get() == &animator) return;
  animators_.emplace_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
  for (auto& a : animators_)
    if (a.Get() == &animator) a.Reset();
  if (!updating_) ReleaseIfUnused();
}

void AnimationSystem::OnAfterFrame() {
  frame_stats::Scope scope(frame_stats::kAnimation);
  ++updating_;
  // Animators enabled by an event during this pass start next frame.
  size_t count = animators_.size();
  for (size_t i = 0; i < count; ++i) {
    Animator* a = animators_[i].Get();
    if (a && a->IsActiveAndEnabled() && !a->Destroyed()) a->Update(a->FrameDelta());
  }
  --updating_;
  ReleaseIfUnused();
}

void AnimationSystem::ReleaseIfUnused() {
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& a) { return !a; }),
                   animators_.end());
  if (!animators_.empty() || !joined_) return;
  joined_ = false;
  world_.RemoveSystem(this);
}

}  // namespace engine
