// Runs every tween of one world once per frame, after routines and delayed calls (phase 7), with the
// scaled or the unscaled delta. The world owns it: the application asks for it at start-up
// (`world.System<TweenSystem>()`), and it goes with the world. A tween made during a frame starts
// counting in the next one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenNode.h"

namespace engine {

class TweenSystem : public WorldSystem {
 public:
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // The system of a world, or null while it has none.
  static TweenSystem* Of(const World& world);
  // That of the current world; null when no world is current or it has none.
  static TweenSystem* Current();
  World& GetWorld() const { return world_; }

  // Takes a new tween at the top level, playing.
  TweenNode& Add(std::unique_ptr<TweenNode> node);
  // Hands a top-level tween that has not run yet over to a sequence; null when it cannot go.
  std::unique_ptr<TweenNode> Detach(TweenNode& node);

  // Control of top-level tweens (the handles call these).
  void Kill(TweenNode& node, bool complete = false);
  void Complete(TweenNode& node);
  void Restart(TweenNode& node, bool includeDelay);
  void Goto(TweenNode& node, double position, bool andPlay);
  void PlayForward(TweenNode& node);
  void PlayBackwards(TweenNode& node);
  void Play(TweenNode& node);

  // Every tween bound to target; returns how many went.
  int KillTweensOf(const RefTarget& target, bool complete = false);
  void KillAll();
  // Top-level tweens alive (a sequence counts once).
  int ActiveCount() const;

  // Advances every playing tween; OnAfterFrame calls it with the world's deltas and frame.
  void Step(float deltaTime, float unscaledDeltaTime, int64_t frame);
  void OnAfterFrame() override;

 private:
  friend class World;
  explicit TweenSystem(World& world);

  // Nodes killed while tween code is on the stack (a callback) are freed when it has returned.
  struct Busy {
    explicit Busy(TweenSystem& s) : system(s) { ++system.busy_; }
    ~Busy();
    TweenSystem& system;
  };
  void Advance(TweenNode& node, double delta);
  void Finish(TweenNode& node);
  void Compact();

  World& world_;
  std::vector<std::unique_ptr<TweenNode>> nodes_;
  int busy_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
