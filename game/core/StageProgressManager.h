// The running progress of one attempt: the hero, the aiming direction, the checkpoint count and
// the money operations on the account (the only way play changes the balance).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "game/core/StagePlayer.h"

class StageManager;
class StageEventsManager;
class PlayerAccount;

class StageProgressManager : public engine::Component {
 public:
  // Raised just before the play scene reloads for the next attempt (the loading screen shows on it).
  static inline engine::Event<> onReload;
  // The new balance.
  engine::Event<int> onMoneyChange{"StageProgressManager.onMoneyChange"};
  engine::Ref<::StageManager> stageManager;
  engine::Ref<::StageEventsManager> stageEventsManager;
  engine::Ref<::PlayerAccount> playerAccount;
  // Real seconds from a won level's credit to the reload (the money bar shows the reward landing).
  float reloadDelay = 0;

  StagePlayer* Player() const { return player_.Get(); }
  engine::Vector2 joystickDirection() const { return joystickDirection_; }
  int CheckpointNumber() const { return checkpointNumber_; }

  void SetPlayer(StagePlayer* player) { player_.Reset(player); }
  void SetJoystickDirection(engine::Vector2 direction) { joystickDirection_ = direction; }
  void AddCheckpoint() { ++checkpointNumber_; }
  void RemoveCheckpoint() { --checkpointNumber_; }

  // Pays the level reward once per attempt, then reloads the play scene for the next one, at once
  // or after reloadDelay.
  void UpdateMoneyOnLevelWin(int addedMoney);
  // False (nothing changes) when the balance does not cover the payment.
  bool ConsumeMoney(int payment);
  void SetMoney(int money);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void Reload();
  engine::Routine ReloadLater();
  void OnCheckpointActivated();
  ::PlayerAccount* Account();

  engine::Ref<StagePlayer> player_;
  engine::Vector2 joystickDirection_{};
  int checkpointNumber_ = 0;
  bool ownedLevelMoney_ = false;
};
