// Spawned with an explosion: holds the game in slow motion for a span of real time, so the slow
// motion it causes does not stretch the span.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Player;

class ExplosionTimeBuff : public engine::Component {
 public:
  float timeScaleDuration = 1;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  // Gone or switched off early, the buff still lets go: a lost lock would slow the game for good.
  void OnDisable() override { Release(); }
  // True while it holds its slow-motion lock.
  bool Holding() const { return holding_; }

 private:
  engine::Routine HoldSlowMotion();
  void Release();

  engine::Ref<Player> player_;
  bool holding_ = false;
};
