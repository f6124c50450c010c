/*
 * Credits a won level's reward once, then reloads the play scene at once or after a delay, and
 * lets other code spend or set the balance. The balance itself lives in the player account;
 * onMoneyChange tells listeners of each change made here. The other managers come from the game
 * manager, so they must be registered there before this component wakes.
 */
#include "game/core/StageProgressManager.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/data/SceneManager.h"
#include "game/core/Counters.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"

void StageProgressManager::OnCreate() { stageManager.Reset(GameManager::StageManager()); }

void StageProgressManager::OnFirstFrame() {
  stageEventsManager.Reset(GameManager::StageEventsManager());
  playerAccount.Reset(GameManager::PlayerAccount());
  if (stageEventsManager) {
    stageEventsManager->OnCheckpointActivated.AddListener(this, &StageProgressManager::OnCheckpointActivated);
  }
}

void StageProgressManager::OnCheckpointActivated() {
  if (StagePlayer* player = Player()) player->UpdateEnergy(1);
}

// Looks the account up again while the reference is empty, so calls before the first frame work
// too; callers must still handle null.
PlayerAccount* StageProgressManager::Account() {
  if (!playerAccount) playerAccount.Reset(GameManager::PlayerAccount());
  return playerAccount.Get();
}

void StageProgressManager::UpdateMoneyOnLevelWin(int addedMoney) {
  // One credit per instance: a repeated call adds nothing and starts no second reload.
  if (ownedLevelMoney_) return;
  ownedLevelMoney_ = true;
  int balance = 0;
  if (::PlayerAccount* account = Account()) {
    // A negative reward (broken level data) takes the balance no lower than its range allows.
    balance = std::max(::PlayerAccount::kMinMoney, Counters::Add(account->Money().GetValue(), addedMoney));
    account->Money().SetValue(balance);
  }
  if (::StageEventsManager* events = stageEventsManager ? stageEventsManager.Get() : GameManager::StageEventsManager()) {
    // The bus carries the reward, onMoneyChange the balance: 200 plus 100 sends 100 here, then
    // 300.
    events->OnMoneyChangedEvent.Invoke(addedMoney);
  }
  onMoneyChange.Invoke(balance);
  // The credit is made; the reload waits a moment of real time, so the reward is seen arriving.
  if (reloadDelay > 0) {
    StartRoutine(ReloadLater());
    return;
  }
  Reload();
}

void StageProgressManager::Reload() {
  // Listeners run before the load is requested, while the old scene is still there.
  onReload.Invoke();
  if (engine::SceneManager* scenes = engine::SceneManager::Current()) scenes->LoadSceneAsync("MainScene");
}

engine::Routine StageProgressManager::ReloadLater() {
  co_await engine::RealSeconds{reloadDelay};
  Reload();
}

void StageProgressManager::Visit(engine::FieldVisitor& v) {
  v.Field("reloadDelay", reloadDelay);
  // Written as a negated range so that NaN is refused too; 0 is valid and reloads at once.
  if (v.IsReading() && !(reloadDelay >= 0 && reloadDelay <= 5)) v.ReportError("reloadDelay", "must be between 0 and 5 seconds");
}

bool StageProgressManager::ConsumeMoney(int payment) {
  ::PlayerAccount* account = Account();
  if (!account) return false;
  // Clamped, the rest keeps its sign: a balance near the int limits never wraps into a payable amount.
  const int rest = Counters::Subtract(account->Money().GetValue(), payment);
  // Paying the exact balance passes: 50 less 50 leaves 0, while 50 less 60 gives -10 and is
  // refused with nothing changed.
  if (rest < 0) return false;
  account->Money().SetValue(rest);
  onMoneyChange.Invoke(rest);
  return true;
}

void StageProgressManager::SetMoney(int money) {
  if (::PlayerAccount* account = Account()) account->Money().SetValue(money);
  onMoneyChange.Invoke(money);
}
