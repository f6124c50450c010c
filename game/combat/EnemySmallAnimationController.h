// The soldier's animation controller: it squares the soldier to one of the two directions of the
// plane of play and mirrors the horizontal aim when he faces back along it.
#pragma once

#include "game/combat/EnemyAnimationController.h"

class EnemySmallAnimationController : public EnemyAnimationController {
 public:
  void OnCreate() override;
};
