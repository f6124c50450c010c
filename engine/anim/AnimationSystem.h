// Advances every enabled animator of a world once a frame, in phase 7 (after routines and delayed
// calls, before OnLateFrame). It joins the world with its first animator and leaves with its last.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {

class Animator;

class AnimationSystem : public WorldSystem {
 public:
  static AnimationSystem& Acquire(World& world);
  static AnimationSystem* Of(const World& world);
  void Add(Animator& animator);
  void Remove(Animator& animator);
  int AnimatorCount() const { return static_cast<int>(animators_.size()); }

  // After tweens, so a tweened parameter is seen in the same frame.
  int SystemOrder() const override { return 10; }
  void OnAfterFrame() override;

 private:
  explicit AnimationSystem(World& world) : world_(world) {}
  void ReleaseIfUnused();

  World& world_;
  std::vector<Ref<Animator>> animators_;
  int updating_ = 0;
  bool joined_ = false;
};

}  // namespace engine
