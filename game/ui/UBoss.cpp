/*
 * Drives the boss bar and the announcer banner from two stage events. ActivateBossUI finds the
 * boss, records its HP as the full value and enables the component, so that OnFrame can copy the
 * HP ratio to the slider. DeactivateBossUI reverses this, and OnCreate also runs it to set the
 * hidden starting state. The banner's sequence is kept in announcer_ so that a new run or a
 * deactivation can kill it.
 */
#include "game/ui/UBoss.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/RefField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/combat/Boss.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"

void UBoss::Visit(engine::FieldVisitor& v) {
  v.Field("announcerObj", announcerObj);
  v.Field("bossBarObj", bossBarObj);
}

void UBoss::OnCreate() {
  settings = UBossSettings{};
  if (::StageEventsManager* events = GameManager::StageEventsManager()) {
    events->OnEnterBossSplineEvent.AddListener(this, &UBoss::ActivateBossUI);
    events->OnBossDeadEvent.AddListener(this, &UBoss::DeactivateBossUI);
  }
  if (engine::SceneObject* bar = bossBarObj.Get()) bossBarSlider.Reset(bar->GetComponent<engine::Slider>());
  DeactivateBossUI();
}

void UBoss::DeactivateBossUI() {
  announcer_.Kill();
  if (engine::SceneObject* a = announcerObj.Get()) a->SetActive(false);
  if (engine::SceneObject* bar = bossBarObj.Get()) bar->SetActive(false);
  // Stops the per-frame bar updates. The stage events must still reach the disabled component,
  // since ActivateBossUI is what enables it again.
  SetEnabled(false);
  // On the call from OnCreate shown_ is still false, so only hiding an interface that was up is
  // traced.
  if (shown_ && engine::trace::Enabled()) engine::trace::Write("event", "UBoss.DeactivateBossUI", engine::trace::Args());
  shown_ = false;
}

void UBoss::ActivateBossUI() {
  Boss* found = engine::FindObjectOfType<Boss>();
  if (!found) {
    if (engine::trace::Enabled()) engine::trace::Write("event", "UBoss.NoBoss", engine::trace::Args());
    return;
  }
  boss.Reset(found);
  // The HP at this moment counts as a full bar: a boss that enters with 80 and drops to 20 shows
  // 0.25.
  maxBossHP = found->HP();
  if (engine::SceneObject* a = announcerObj.Get()) a->SetActive(true);
  if (engine::SceneObject* bar = bossBarObj.Get()) bar->SetActive(true);
  if (engine::Slider* slider = bossBarSlider.Get()) slider->SetValue(1);
  shown_ = true;
  if (engine::trace::Enabled())
    engine::trace::Write("event", "UBoss.ActivateBossUI", engine::trace::Args().Add(found->Object().Name()).Add(maxBossHP));
  PlayAnnouncer();
  SetEnabled(true);
}

void UBoss::OnFrame() {
  const Boss* b = boss.Get();
  engine::Slider* slider = bossBarSlider.Get();
  // The negated comparison also turns away NaN, and it keeps the division below from a zero
  // divisor.
  if (!b || b->Destroyed() || !slider || !(maxBossHP > 0)) return;
  const float value = b->HP() / maxBossHP;
  // An unchanged ratio writes neither the slider nor a trace line.
  if (value == slider->Value()) return;
  slider->SetValue(value);
  if (engine::trace::Enabled()) engine::trace::Write("state", "UBoss.Bar", engine::trace::Args().Add(slider->Value()));
}

void UBoss::PlayAnnouncer() {
  engine::SceneObject* banner = announcerObj.Get();
  engine::RectTransform* rect = banner ? banner->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  announcer_.Kill();
  // The banner waits at x 2000, slides to 100, settles at 0, holds, then leaves to -2000; y is
  // kept as laid out.
  rect->SetAnchoredPosition({kOffscreenX, rect->AnchoredPosition().y});
  engine::Sequence s = engine::Sequence::Create();
  s.Append(engine::Tween::AnchorPosX(*rect, 100, 1));
  s.Append(engine::Tween::AnchorPosX(*rect, 0, 0.04f));
  // Joined, not appended: the shake starts together with the short settle to 0.
  s.Join(engine::Tween::PunchRotation(banner->GetTransform(), {0, 0, settings.rotationAngle}, settings.rotationDuration, settings.vibrato,
                                      settings.elasticity));
  s.AppendInterval(0.6f);
  s.Append(engine::Tween::AnchorPosX(*rect, -kOffscreenX, 1));
  // Real time: the banner keeps its pace while the fight runs slow.
  s.SetEase(engine::Ease::InSine).SetUnscaled().SetLink(*this);
  announcer_ = s;
  if (engine::trace::Enabled()) engine::trace::Write("event", "UBoss.PlayAnnouncer", engine::trace::Args().Add(s.Duration()));
}
