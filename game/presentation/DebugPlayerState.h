// A developer overlay over the play scene: the hero's controller state and speed, the time scale
// and the slow-motion locks, the phase boss's phase; a button that freezes the controller (the frozen hero shows his laser),
// a slider that moves the laser's glow in stops, and a field that sets the balance. Debug builds
// only: a release build removes the overlay.
#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/RefField.h"
#include "game/combat/PhaseBoss.h"
#include "game/player/PlayerController.h"

namespace engine {
class Button;
class InputField;
class Label;
class Renderer;
class Slider;
}  // namespace engine

namespace Skyrail::UI::Debug {

class DebugPlayerState : public engine::Component {
 public:
  engine::Ref<PlayerController> playerController;
  engine::Ref<engine::Label> stateLabel;
  engine::Ref<engine::Label> speedLabel;
  engine::Ref<engine::Button> pauseButton;
  engine::Ref<engine::Slider> hdrSlider;
  engine::Ref<engine::Renderer> laser;
  engine::Color color{1, 1, 1, 1};
  engine::Ref<PhaseBoss> phaseBoss;  // may be empty: the level's boss is then looked up while one is in play
  engine::Ref<engine::Label> bossState;
  engine::Ref<engine::Label> bossPhaseTime;
  engine::Ref<engine::Label> timeScale;
  engine::Ref<engine::Label> timeLocks;
  engine::Ref<engine::InputField> money;

  // The laser's colour at a slider value: every channel times 2^value.
  static engine::Color GlowColor(const engine::Color& base, float value);
  static std::string StateText(PlayerController::PlayerStates state);
  static std::string SpeedText(float speed);
  static std::string PhaseText(PhaseBoss::BossPhase phase);

  void MoneyFieldHandler(std::string value);
  void MoneyHandler(int money);
  void PlayerController_onState(PlayerController::PlayerStates state);
  void PauseHandler();
  void HdrSliderHandler(float value);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void ShowSpeed();
  void ShowBoss();
  std::string text_;
  int bossLookup_ = 0;  // frames until the next look for a level's phase boss
};

}  // namespace Skyrail::UI::Debug
