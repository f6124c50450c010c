// The hero's energy on a small canvas: shown from the start of a jump to the end of the flight,
// coloured by a gradient of the energy, gone after a win. Below warnBelow the fill blinks between
// its colour and warnColor, warnPeriod seconds of real time a blink, so the player sees the beam is
// about to stop before it does.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Gradient.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
class Image;
class Slider;
}  // namespace engine
class Player;

class EnergyBar : public engine::Component {
 public:
  engine::Ref<::Player> player;
  engine::Gradient fillGradient;
  engine::Ref<engine::Image> fillImg;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Slider> energySlider;
  float warnBelow = 0;  // 0: no warning
  engine::Color warnColor = engine::Color::White();
  float warnPeriod = 0.4f;

  void OnJumpStarted(bool isStarted);
  void UpdateEnergyBar(float newEnergy);
  void OnLevelEnd(bool isVictory);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnLateFrame() override;

 private:
  bool warning_ = false;
  double warnSince_ = 0;
};
