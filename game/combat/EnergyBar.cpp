/*
 * Shows the hero's energy as a slider whose fill is coloured by a gradient. The jump event
 * switches the canvas and this component together, and each late frame pulls the current energy
 * from the player instead of waiting to be told of a change. The value then sets the slider, the
 * warning state and the fill colour in one pass.
 */
#include "game/combat/EnergyBar.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/data/RefField.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"

void EnergyBar::Visit(engine::FieldVisitor& v) {
  v.Field("fillGradient", fillGradient);
  v.Field("energySlider", energySlider);
  v.Field("warnBelow", warnBelow);
  v.Field("warnColor", warnColor);
  v.Field("warnPeriod", warnPeriod);
  // The range test is negated so that NaN, which fails both comparisons, is reported too.
  if (v.IsReading() && !(warnBelow >= 0 && warnBelow <= 1)) v.ReportError("warnBelow", "must be from 0 to 1 (a fraction of full energy)");
  // The lower bound also keeps the divisor of the blink's fmod above zero.
  if (v.IsReading() && !(warnPeriod >= 0.05f && warnPeriod <= 5)) v.ReportError("warnPeriod", "must be from 0.05 to 5 seconds");
}

void EnergyBar::OnCreate() {
  player.Reset(GetComponentInParent<::Player>(true));
  canvas.Reset(GetComponent<engine::Canvas>());
  if (engine::Slider* slider = energySlider.Get())
    if (engine::RectTransform* fill = slider->FillRect()) fillImg.Reset(fill->Object().GetComponent<engine::Image>());
  if (::StageManager* stage = GameManager::StageManager()) stage->OnLevelEndEvent.AddListener(this, &EnergyBar::OnLevelEnd);
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnJumpStartedEvent.AddListener(this, &EnergyBar::OnJumpStarted);
  // Starts hidden, as if a jump had just ended.
  OnJumpStarted(false);
}

void EnergyBar::OnJumpStarted(bool isStarted) {
  if (engine::Canvas* c = canvas.Get()) c->SetEnabled(isStarted);
  SetEnabled(isStarted);
}

void EnergyBar::OnLateFrame() {
  if (::Player* p = player.Get()) UpdateEnergyBar(p->Energy());
}

void EnergyBar::UpdateEnergyBar(float newEnergy) {
  if (engine::Slider* slider = energySlider.Get()) slider->SetValue(newEnergy);
  // Both ends are strict: with warnBelow 0.25, an energy of 0.2 warns, while 0.25 and 0 do not.
  const bool warn = newEnergy < warnBelow && newEnergy > 0;
  if (warn != warning_) {
    warning_ = warn;
    // Restarting the clock on each change makes a warning open in warnColor: with a period of 0.4
    // that is 0.2 s of warnColor, then 0.2 s of the gradient.
    warnSince_ = engine::Time::UnscaledTime();
    engine::trace::Write("event", "EnergyBar.Warn", engine::trace::Args().Add(warn).Add(newEnergy));
  }
  engine::Color color = fillGradient.Evaluate(newEnergy);
  // The first half of each blink in the warning colour; real time, so slow motion does not dull it.
  if (warn && std::fmod(engine::Time::UnscaledTime() - warnSince_, warnPeriod) < warnPeriod * 0.5) color = warnColor;
  if (engine::Image* fill = fillImg.Get()) fill->SetColor(color);
}

void EnergyBar::OnLevelEnd(bool isVictory) {
  if (isVictory) Object().SetActive(false);
}
