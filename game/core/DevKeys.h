// Developer keyboard shortcuts on the play scene, so a desktop run or an input script can drive
// an attempt through the stage events before the real screens exist: W win, L lose, P pause,
// U resume, S toggle a slow-motion lock on the hero, J start or end a jump flight, K reach a
// checkpoint where the hero stands, M credit the level reward, C spend 100, N reload (the lose
// screen's continue), X reset the save, D log the counters, the time scale, physics step and
// slow-motion locks, the hero's place, the aim and the account. Debug builds only: a player's W or X must not win a level or wipe the save.
#pragma once

#include "engine/core/Component.h"

class DevKeys : public engine::Component {
 public:
  void OnFrame() override;

 private:
  bool slowLock_ = false;
  bool flying_ = false;
};
