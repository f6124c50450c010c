// The win screen's video button: it shows the reward times the multiplier under the pointer, is
// enabled while a rewarded video is ready (the spinner shows otherwise), and on a press freezes
// the pointer and, half a second later, plays the video whose reward credits the multiplied money.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class Label;
class SceneObject;
}  // namespace engine
class URVPointer;

class URewardButton : public engine::Component {
 public:
  engine::Ref<URVPointer> uRVPointer;
  engine::Ref<engine::Label> moneyText;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::SceneObject> rvImgObj;
  engine::Ref<engine::SceneObject> timerObj;
  int levelMoney = 0;
  int takeMoney = 0;

  void OnRewardButtonClick();
  // The target of the delayed call "TryShowRewardAd".
  void TryShowRewardAd();
  void ActivateRVImg(bool isActivate);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  engine::Routine PollVideo();
  void Credit(int money, const char* why);

  bool shown_ = false;
  bool shownOnce_ = false;
};
