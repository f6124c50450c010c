// The win screen: the level's reward with the video button that multiplies it, and a skip control
// that appears a second after the screen opens and takes the base reward.
#pragma once

#include "engine/core/Ref.h"
#include "game/ui/UResult.h"

class UWin : public UResult {
 public:
  engine::Ref<engine::SceneObject> skipButtonObj;
  // Whether opening the screen asks for an interstitial (leaving it by the skip control always
  // asks). Off where the screen offers a video: the two would be two full-screen ads in a row.
  bool interstitialOnOpening = true;

  void OnLevelEnd(bool isVictory) override;
  void OnWinButtonClick();
  // The target of the delayed call "OnWinButtonClickDelayed".
  void OnWinButtonClickDelayed();

  void Visit(engine::FieldVisitor& v) override;

 private:
  bool leaving_ = false;
};
