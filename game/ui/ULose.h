// The lose screen: a retry that plays the same level again from its checkpoint.
#pragma once

#include "game/ui/UResult.h"

class ULose : public UResult {
 public:
  void OnLevelEnd(bool isVictory) override;
  void OnLoseButtonClick();
  // The target of the delayed call "OnLoseButtonClickDelayed".
  void OnLoseButtonClickDelayed();
};
