/*
 * Ties the bar's visibility to the jump event and its value to the player's energy. While it is
 * shown, the late frame copies the energy into the slider and the fill colour; otherwise canvas
 * and component are both off.
 */
#include "game/combat/EnergyBar.h"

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
}

void EnergyBar::OnCreate() {
  player.Reset(GetComponentInParent<::Player>(true));
  canvas.Reset(GetComponent<engine::Canvas>());
  // The fill image is reached through the slider, so without a slider the colour step is skipped
  // later.
  if (engine::Slider* slider = energySlider.Get())
    if (engine::RectTransform* fill = slider->FillRect()) fillImg.Reset(fill->Object().GetComponent<engine::Image>());
  if (::StageManager* stage = GameManager::StageManager()) stage->OnLevelEndEvent.AddListener(this, &EnergyBar::OnLevelEnd);
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnJumpStartedEvent.AddListener(this, &EnergyBar::OnJumpStarted);
  OnJumpStarted(false);
}

void EnergyBar::OnJumpStarted(bool isStarted) {
  if (engine::Canvas* c = canvas.Get()) c->SetEnabled(isStarted);
  // This stops OnLateFrame between jumps, and relies on the jump event still reaching a disabled
  // component to bring the bar back.
  SetEnabled(isStarted);
}

void EnergyBar::OnLateFrame() {
  if (::Player* p = player.Get()) UpdateEnergyBar(p->Energy());
}

void EnergyBar::UpdateEnergyBar(float newEnergy) {
  if (engine::Slider* slider = energySlider.Get()) slider->SetValue(newEnergy);
  if (engine::Image* fill = fillImg.Get()) fill->SetColor(fillGradient.Evaluate(newEnergy));
}

void EnergyBar::OnLevelEnd(bool isVictory) {
  // A loss leaves the bar as it is.
  if (isVictory) Object().SetActive(false);
}
