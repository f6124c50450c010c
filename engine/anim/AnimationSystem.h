// Advances every enabled animator of a world once a frame, in phase 7 (after routines and delayed
// calls, before OnLateFrame). The world owns it (made with the world's first animator); it is in the
// frame while the world has animators.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {

class Animator;

class AnimationSystem : public WorldSystem {
 public:
  // The world's system, made on first use.
  static AnimationSystem& Acquire(World& world);
  // The world's system, or null while no animator ever woke there.
  static AnimationSystem* Of(const World& world);
  void Add(Animator& animator);
  void Remove(Animator& animator);
  int AnimatorCount() const { return static_cast<int>(animators_.size()); }

  // After tweens, so a tweened parameter is seen in the same frame.
  int SystemOrder() const override { return 10; }
  void OnAfterFrame() override;

 private:
  friend class World;
  explicit AnimationSystem(World& world) : world_(world) {}
  void ReleaseIfUnused();

  World& world_;
  std::vector<Ref<Animator>> animators_;
  int updating_ = 0;
  bool joined_ = true;  // a new system joins the frame with the world's first animator
};

}  // namespace engine
