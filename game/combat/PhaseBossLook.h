// The phase boss's two looks: the shield's glowing face shows only while he is closed (Reflect);
// open, his chest core shows instead, so the player reads at a glance when to fire.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/combat/PhaseBoss.h"

class PhaseBossLook : public engine::Component {
 public:
  engine::Ref<PhaseBoss> boss;
  engine::Ref<engine::SceneObject> closedLook;
  engine::Ref<engine::SceneObject> openLook;

  void OnPhase(PhaseBoss::BossPhase phase);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};
