/*
 * Each frame, lights the outline only if the object's Enemy is not destroyed and its react zone is
 * activated.
 */
#include "game/rendering/ThreatOutline.h"

#include "engine/core/SceneObject.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyReactZone.h"

void ThreatOutline::OnFrame() {
  const Enemy* enemy = Object().GetComponent<Enemy>();
  const EnemyReactZone* zone = enemy ? enemy->reactZone.Get() : nullptr;
  SetLit(zone && zone->isActivated && !enemy->Destroyed());
}
