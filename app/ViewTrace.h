// While the trace is written: what the picture shows of every enemy that holds the hero in its
// react zone, one "view" line per enemy per frame of it, so that tests can check the framing of a
// fight (the enemy and the hero whole inside the view, the screen less the banner at the bottom and
// the HUD's band at the top). A world system of the render phase, so a run and its replay write
// the same lines at the same place.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"

namespace engine {
class World;
}
class Player;

class ViewTrace : public engine::WorldSystem {
 public:
  explicit ViewTrace(engine::World& world) : world_(world) {}
  int SystemOrder() const override { return -1000; }
  void OnRender() override;

 private:
  engine::World& world_;
  engine::Ref<Player> player_;
};
