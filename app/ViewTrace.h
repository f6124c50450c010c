// While the trace is written: what the picture shows of the fights, so that tests can check their
// framing. Each frame that an enemy holds the hero in its react zone, one "View.Enemy" line per such
// enemy: its screen rectangle, the hero's and the view's (the screen less the ad banner's strip at
// the bottom, shown or not, and the HUD's band at the top). After an enemy kills the hero,
// "View.Killer" lines for a second and a half: the killer's rectangle and the view's. A world system
// of the render phase, so a run and its replay write the same lines at the same place.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"
#include "engine/ui/UiRect.h"

namespace engine {
class World;
}
class Enemy;
class Player;

class ViewTrace : public engine::WorldSystem {
 public:
  explicit ViewTrace(engine::World& world) : world_(world) {}
  int SystemOrder() const override { return -1000; }
  void OnRender() override;
  void OnSceneUnloaded(engine::Scene&) override;

 private:
  engine::UiRect View() const;

  engine::World& world_;
  engine::Ref<Player> player_;
  bool heroSeen_ = false;
  std::vector<engine::Ref<Enemy>> holders_;  // those that held the hero in the last frame
  engine::Ref<Enemy> killer_;
  int killerFrames_ = 0;
};
