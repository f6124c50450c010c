/*
 * Names every configuration field to a visitor, in declaration order, and passes each settings
 * block whole, as one named field. A member added to the class needs a line here as well, or the
 * visitor does not see it.
 */
#include "game/core/GameConfig.h"

void GameConfig::Visit(engine::FieldVisitor& v) {
  v.Field("delayBeforeResultWin", delayBeforeResultWin);
  v.Field("delayBeforeResultLose", delayBeforeResultLose);
  v.Field("slowMoveMult", slowMoveMult);
  v.Field("joystickScaleMult", joystickScaleMult);
  v.Field("cameraSettings", cameraSettings);
  v.Field("bgSettings", bgSettings);
  v.Field("playerMask", playerMask);
  v.Field("playerSettings", playerSettings);
  v.Field("playerControllerSettings", playerControllerSettings);
  v.Field("playerAnimationSettings", playerAnimationSettings);
  v.Field("damageObjectSettings", damageObjectSettings);
  v.Field("smallEnemy", smallEnemy);
  v.Field("airshipSettings", airshipSettings);
  v.Field("tankSettings", tankSettings);
  v.Field("bossSettings", bossSettings);
  v.Field("blockSettings", blockSettings);
  // Both explosives use one type, so only the field name keeps their values apart.
  v.Field("explosiveTNTSettings", explosiveTNTSettings);
  v.Field("explosiveBarrelSettings", explosiveBarrelSettings);
  v.Field("tutorialSettings", tutorialSettings);
  v.Field("levelContainerAsset", levelContainerAsset);
}
