// The game-wide configuration asset: the result delays, slow motion, the joystick default, one
// settings block per gameplay class and the level list. Shared, read-only at run time.
#pragma once

#include "engine/data/Asset.h"
#include "engine/data/LayerMask.h"
#include "engine/data/RefField.h"
#include "game/core/settings/BGControllerSettings.h"
#include "game/core/settings/CameraSettings.h"
#include "game/core/settings/DamageObjectSettings.h"
#include "game/core/settings/EnemySettings.h"
#include "game/core/settings/PlayerAnimationSettings.h"
#include "game/core/settings/PlayerControllerSettings.h"
#include "game/core/settings/PlayerSettings.h"
#include "game/core/settings/TutorialSettings.h"
#include "game/core/LevelContainer.h"

// CheckGameConfig loads this asset at start-up and follows levelContainerAsset to the levels. The
// numbers set here are the values a new object starts with.
class GameConfig : public engine::Asset {
 public:
  float delayBeforeResultWin = 0.5f;
  float delayBeforeResultLose = 0.5f;
  float slowMoveMult = 0.4f;
  // A multiplier, so 1 leaves the joystick's scale as it is.
  float joystickScaleMult = 1;
  // The settings blocks are held by value: they live and go with this asset, and a reference to
  // one must not outlive it.
  GameSettings::CameraSettings cameraSettings;
  GameSettings::BGControllerSettings bgSettings;
  engine::LayerMask playerMask;
  GameSettings::PlayerSettings playerSettings;
  GameSettings::PlayerControllerSettings playerControllerSettings;
  GameSettings::PlayerAnimationSettings playerAnimationSettings;
  GameSettings::DamageObjectFlashSettings damageObjectSettings;
  GameSettings::EnemySettings smallEnemy;
  GameSettings::AirshipSettings airshipSettings;
  GameSettings::TankSettings tankSettings;
  GameSettings::BossSettings bossSettings;
  GameSettings::BlockSettings blockSettings;
  // TNT and barrels share one settings type but have separate values, so tuning one leaves the
  // other alone.
  GameSettings::ExplosiveObjectSettings explosiveTNTSettings;
  GameSettings::ExplosiveObjectSettings explosiveBarrelSettings;
  GameSettings::TutorialSettings tutorialSettings;
  // Refers to a separate asset and can be empty; CheckGameConfig reports that and stops before
  // looking at levels.
  engine::Ref<LevelContainer> levelContainerAsset;

  void Visit(engine::FieldVisitor& v);
};
