// The money bar: the account's balance, the level's reward (shown on a win), and the flying copy
// of the reward label that lands on the bar's icon when the reward is credited. The next level's
// scene waits for the landing (ReloadWhenLanded), so the player sees the money arrive.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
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

  // Raised once the reward has landed and settled, just before the play scene reloads.
  static engine::Event<>& OnRewardLanded();
  // The credit's reload: once the flying reward has landed (at the latest after `kMaxWait` of real
  // time), or at once when nothing flies. The loading screen shows with it.
  static void ReloadWhenLanded();
  static constexpr float kSettle = 0.3f;   // real seconds the landed reward is looked at
  static constexpr float kMaxWait = 2.0f;

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  static void Reload();
  engine::Routine ReloadAfterLanding();

  bool flying_ = false;
  bool reloadPending_ = false;
  static inline engine::Ref<UMoneyBar> instance_;
};
