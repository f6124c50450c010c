// The money bar: the account's balance, the level's reward (shown on a win), and the flying copy
// of the reward label that lands on the bar's icon when the reward is credited (the play scene's
// reload waits for it: StageProgressManager::reloadDelay).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Label;
class RectTransform;
class SceneObject;
class Transform;
}  // namespace engine
class StageManager;
class PlayerAccount;

class UMoneyBar : public engine::Component {
 public:
  engine::Ref<engine::Transform> rootTransform;
  engine::Ref<engine::Label> text;
  engine::Ref<engine::Label> levelMoneyText;
  engine::Ref<engine::SceneObject> levelMoneyTextObj;
  engine::Ref<engine::SceneObject> levelMoneyObj;
  engine::Ref<engine::RectTransform> moneyEffectTransform;
  engine::Ref<engine::RectTransform> targetTransform;
  engine::Ref<::StageManager> stageManager;
  engine::Ref<::PlayerAccount> playerAccount;

  void UpdateText();
  void UpdateText(int addedMoney);
  void MoneyHandler(int money);
  void PlayMoneyEffect();
  engine::Routine ProcessMoneyEffect();
  void OnLevelEnd(bool isVictory);

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
};
