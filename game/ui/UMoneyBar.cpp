/*
 * Shows the account's balance and, after a win, flies a copy of the reward label to a target
 * before refreshing that balance. OnFirstFrame caches the managers, subscribes to three events and
 * fills both labels. On a win the money-changed event starts ProcessMoneyEffect, a routine that
 * moves the copy one step a frame and calls UpdateText when it lands. MoneyHandler writes the
 * number it is handed instead of reading the account.
 */
#include "game/ui/UMoneyBar.h"

#include "engine/data/RefField.h"
#include "engine//core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AudioPlayer.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

namespace {
// The screen point of a rectangle's pivot.
engine::Vector2 PivotPoint(const engine::RectTransform& rect) {
  // The pivot is a fraction of the rectangle: x 100, width 40 and pivot 0.5 give 120.
  const engine::UiRect r = rect.ScreenRect();
  return {r.x + r.width * rect.Pivot().x, r.y + r.height * rect.Pivot().y};
}
}  // namespace

void UMoneyBar::Visit(engine::FieldVisitor& v) {
  v.Field("text", text);
  v.Field("levelMoneyText", levelMoneyText);
  v.Field("levelMoneyObj", levelMoneyObj);
  v.Field("targetTransform", targetTransform);
}

void UMoneyBar::OnFirstFrame() {
  stageManager.Reset(GameManager::StageManager());
  playerAccount.Reset(GameManager::PlayerAccount());
  if (stageManager) stageManager->OnLevelEndUIEvent.AddListener(this, &UMoneyBar::OnLevelEnd);
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnMoneyChangedEvent.AddListener(this, static_cast<void (UMoneyBar::*)(int)>(&UMoneyBar::UpdateText));
  if (::StageProgressManager* progress = GameManager::StageProgressManager())
    progress->onMoneyChange.AddListener(this, &UMoneyBar::MoneyHandler);
  const auto& children = GetTransform().Children();
  // The first child is the part that the landing punch scales.
  if (!children.empty()) rootTransform.Reset(children.front());
  if (levelMoneyText) {
    levelMoneyTextObj.Reset(&levelMoneyText->Object());
    const ::Level* level = GameManager::level();
    levelMoneyText->SetText(Extensions::GetConvertedValue(level ? level->money : 0));
  }
  UpdateText();
}

void UMoneyBar::UpdateText() {
  if (text && playerAccount) text->SetText(Extensions::GetConvertedValue(playerAccount->Money().GetValue()));
}

void UMoneyBar::MoneyHandler(int money) {
  if (text) text->SetText(Extensions::GetConvertedValue(money));
}

// Writes no text itself and ignores the amount: on a win it starts the effect, whose landing
// refreshes the balance, and otherwise it does nothing.
void UMoneyBar::UpdateText(int) {
  if (stageManager && stageManager->isGameWin()) PlayMoneyEffect();
}

void UMoneyBar::PlayMoneyEffect() { StartRoutine(ProcessMoneyEffect()); }

void UMoneyBar::OnLevelEnd(bool isVictory) {
  if (isVictory && levelMoneyObj) levelMoneyObj->SetActive(true);
}

engine::Routine UMoneyBar::ProcessMoneyEffect() {
  // Both ends of the flight are needed; without either one no copy is made.
  if (!levelMoneyTextObj || !targetTransform) co_return;
  engine::trace::Write("event", "UMoneyBar.PlayMoneyEffect");
  if (AudioPlayer* sound = GameManager::audioPlayer()) sound->Play("sounds/coin");
  auto* source = levelMoneyTextObj->GetComponent<engine::RectTransform>();
  engine::SceneObject* copy = engine::Instantiate(*levelMoneyTextObj, &GetTransform());
  if (!copy || !source) co_return;
  moneyEffectTransform.Reset(copy->GetComponent<engine::RectTransform>());
  if (!moneyEffectTransform) co_return;
  // The copy is laid out in the bar's frame: put it where the original is on screen.
  engine::Vector2 at = PivotPoint(*source);
  // The variable at stays in screen pixels for the whole flight; only the result is converted to
  // the copy's anchored frame, here and after each step.
  moneyEffectTransform->SetAnchoredPosition(moneyEffectTransform->AnchoredPositionAt(at));
  // Tested again after every resume, since either object may go between frames; the loop then ends
  // without the punch or the refresh.
  while (moneyEffectTransform && targetTransform) {
    // In screen pixels, the interface's world space: 2000 of them a second.
    const engine::Vector2 target = PivotPoint(*targetTransform);
    // The target is measured anew each frame, so a target that moves is still reached.
    const engine::Vector2 gap = target - at;
    // This is a squared length, so the limit is 0.00001 of a pixel. The last step below copies the
    // target into at exactly, which makes the gap zero on the next frame if the target has not
    // moved.
    if (gap.SqrMagnitude() < 1e-10f) {
      engine::Destroy(moneyEffectTransform->Object());
      moneyEffectTransform.Reset(nullptr);
      if (rootTransform)
        engine::Tween::PunchScale(*rootTransform, {0.8f, 0.8f, 0.8f}, 0.12f, 10, 1);
      UpdateText();
      engine::trace::Write("event", "UMoneyBar.MoneyLanded");
      co_return;
    }
    const float step = 2000 * engine::Time::DeltaTime();
    const float distance = gap.Magnitude();
    // At 60 frames a second a step is about 33 pixels: a gap of 100 closes by a third, while a gap
    // of 20 lands on the target instead of overshooting. The division runs only when distance is
    // greater than step, so it never divides by zero.
    at = distance <= step ? target : at + gap * (step / distance);
    moneyEffectTransform->SetAnchoredPosition(moneyEffectTransform->AnchoredPositionAt(at));
    co_await engine::NextFrame{};
  }
}
