/*
 * Switches two scene objects in opposition each time the boss raises onPhase, so one look is shown
 * and the other hidden.
 */
#include "game/combat/PhaseBossLook.h"

#include "engine/core/SceneObject.h"
#include "engine/data/RefField.h"

void PhaseBossLook::Visit(engine::FieldVisitor& v) {
  v.Field("boss", boss);
  v.Field("closedLook", closedLook);
  v.Field("openLook", openLook);
}

void PhaseBossLook::OnCreate() {
  if (PhaseBoss* b = boss.Get()) b->onPhase.AddListener(this, &PhaseBossLook::OnPhase);
  // The event tells only of later changes, so the starting look is set by hand; None counts as
  // open.
  OnPhase(PhaseBoss::BossPhase::None);
}

void PhaseBossLook::OnPhase(PhaseBoss::BossPhase phase) {
  const bool closed = phase == PhaseBoss::BossPhase::Reflect;
  if (engine::SceneObject* look = closedLook.Get()) look->SetActive(closed);
  if (engine::SceneObject* look = openLook.Get()) look->SetActive(!closed);
}
