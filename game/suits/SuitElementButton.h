// One element of the chosen set: its icon, lock, currency badge and price; a click buys it with
// money or watches a rewarded video toward it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/suits/SuitTypes.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
}  // namespace engine

namespace Skyrail::Gameplay {
class SuitSetting;
}

namespace Skyrail::UI {

class SuitSetView;

class SuitElementButton : public engine::Component {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<engine::CanvasGroup> group;
  engine::Ref<engine::CanvasGroup> level;
  engine::Ref<engine::CanvasGroup> currency;
  engine::Ref<engine::CanvasGroup> rewardVideo;
  engine::Ref<engine::CanvasGroup> lockGroup;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::CanvasGroup> closed;
  engine::Ref<engine::Label> label;

  Gameplay::SuitSetting* SuitSetting() const { return suitSetting_.Get(); }
  UI::SuitSetView* suitSetView() const { return suitSetView_.Get(); }
  Gameplay::Currency Currency() const;
  int Price() const;
  int Payment() const;

  void InitElement(UI::SuitSetView* view);
  void UpdateElement(Gameplay::SuitSetting& suitSetting);
  void UpdateState();
  void UnlockHandler(bool isLocked);
  void PurchacisngPowerHandler(bool canBuy);
  void ClickHandler();
  void CurrencyClick();
  void RewardedVideoClick();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Unbind();
  engine::Ref<Gameplay::SuitSetting> suitSetting_;
  engine::Ref<UI::SuitSetView> suitSetView_;
};

}  // namespace Skyrail::UI
