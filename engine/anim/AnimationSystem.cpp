#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/anim/Animator.h"

namespace engine {

namespace {
// A World neither owns its systems nor says when it goes, so a system is in the frame exactly as
// long as it has animators: the last one to leave (at the latest in the World's destructor) takes it
// out. The small shell stays keyed by address (the world may still hold it in this frame's pass)
// and serves a later World there.
std::map<const World*, std::unique_ptr<AnimationSystem>>& Registry() {
  static std::map<const World*, std::unique_ptr<AnimationSystem>> registry;
  return registry;
}
}  // namespace

AnimationSystem& AnimationSystem::Acquire(World& world) {
  auto& slot = Registry()[&world];
  if (!slot) slot.reset(new AnimationSystem(world));
  if (!slot->joined_) {
    slot->joined_ = true;
    world.AddSystem(slot.get());
  }
  return *slot;
}

AnimationSystem* AnimationSystem::Of(const World& world) {
  auto it = Registry().find(&world);
  return it != Registry().end() && it->second->joined_ ? it->second.get() : nullptr;
}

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
