// The lose screen: a retry that plays the same level again from its checkpoint.
#pragma once

#include "game/ui/UResult.h"

class ULose : public UResult {
 public:
  // The screen asks for interstitials from this loss in a row on (GameManager::currentLose: losses
  // since the last win or checkpoint), so a first miss is never punished with an ad.
  int interstitialFromLoss = 1;

  void Visit(engine::FieldVisitor& v) override;
  void OnLevelEnd(bool isVictory) override;
  void OnLoseButtonClick();
  // The target of the delayed call "OnLoseButtonClickDelayed".
  void OnLoseButtonClickDelayed();

 private:
  bool AsksForAds() const;
};
