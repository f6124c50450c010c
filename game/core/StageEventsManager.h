// The game's event bus: named events that level objects, the hero and the interface raise and
// listen to, so that none of them needs a reference to the others. Fresh with every play scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Vector3.h"
#include "game/core/JumpSettings.h"

class StageEventsManager : public engine::Component {
 public:
  using BoolEvent = engine::Event<bool>;
  using JumpEvent = engine::Event<const JumpSettings&>;
  using ActivateRagdollEvent = engine::Event<engine::Vector3>;

  engine::Event<> OnBossDeadEvent{"StageEventsManager.OnBossDeadEvent"};
  engine::Event<> OnEnterBossSplineEvent{"StageEventsManager.OnEnterBossSplineEvent"};
  engine::Event<> OnCheckpointActivated{"StageEventsManager.OnCheckpointActivated"};
  engine::Event<> OnEnterJumpZoneEvent{"StageEventsManager.OnEnterJumpZoneEvent"};
  engine::Event<> OnEnterReactZoneEvent{"StageEventsManager.OnEnterReactZoneEvent"};
  BoolEvent OnEnterSlowMoveZoneEvent{"StageEventsManager.OnEnterSlowMoveZoneEvent"};
  BoolEvent OnJumpStartedEvent{"StageEventsManager.OnJumpStartedEvent"};
  JumpEvent OnJumpEvent{"StageEventsManager.OnJumpEvent"};
  ActivateRagdollEvent OnActivatePlayerRagdollEvent{"StageEventsManager.OnActivatePlayerRagdollEvent"};
  engine::Event<int> OnMoneyChangedEvent{"StageEventsManager.OnMoneyChangedEvent"};
};
