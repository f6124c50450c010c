// A shot seen, not felt: it flies straight ahead in game time and disappears after its lifetime.
// The react zone has already dealt the damage it stands for.
#pragma once

#include "engine/core/Component.h"
#include "game/core/settings/EnemySettings.h"

class Bullet : public engine::Component {
 public:
  using BulletSettings = GameSettings::BulletSettings;

  BulletSettings settings;

  void DestroyThis();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
};
