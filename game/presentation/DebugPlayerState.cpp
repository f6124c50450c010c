/*
 * Shows live values of a run in labels and turns a few controls into changes to the game.
 * OnFirstFrame fills the first values and subscribes; after that the hero's state and the balance
 * arrive by event, while OnFrame polls the time scale, the locks, the speed and the boss. An
 * edited balance goes from MoneyFieldHandler to the progress manager, and the manager's
 * onMoneyChange brings balances back to MoneyHandler, which writes the field without notifying it.
 * References may be empty, so they are checked before use.
 */
#include "game/presentation/DebugPlayerState.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Application.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageProgressManager.h"

namespace Skyrail::UI::Debug {

namespace {
// The shortest text that reads back (a time scale of 0.4 shows as 0.4).
std::string Number(float v) {
  char buffer[32];
  // to_chars writes no terminating zero, so the string is cut at the returned end. The shortest
  // form of a float fits easily into 32 characters.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}
}  // namespace

void DebugPlayerState::Visit(engine::FieldVisitor& v) {
  v.Field("playerController", playerController);
  v.Field("stateLabel", stateLabel);
  v.Field("speedLabel", speedLabel);
  v.Field("pauseButton", pauseButton);
  v.Field("hdrSlider", hdrSlider);
  v.Field("laser", laser);
  v.Field("color", color);
  v.Field("phaseBoss", phaseBoss);
  v.Field("bossState", bossState);
  v.Field("bossPhaseTime", bossPhaseTime);
  v.Field("timeScale", timeScale);
  v.Field("timeLocks", timeLocks);
  v.Field("money", money);
}

engine::Color DebugPlayerState::GlowColor(const engine::Color& base, float value) {
  // One stop doubles the light: a value of 2 gives k = 4, so a channel of 0.5 becomes 2, while -1
  // halves it and 0 leaves it alone.
  const float k = std::exp2(value);
  return {base.r * k, base.g * k, base.b * k, base.a * k};
}

std::string DebugPlayerState::StateText(PlayerController::PlayerStates state) {
  // A value missing from the enum's table gives null here and is shown as its number.
  const engine::EnumEntry* e = engine::EnumInfo<PlayerController::PlayerStates>::Table().FindValue(static_cast<int64_t>(state));
  return "State: [" + (e ? std::string(e->name) : std::to_string(static_cast<int>(state))) + "]";
}

// Two decimals: a resting body's speed of 3e-05 reads as 0.00, not as an exponent.
std::string DebugPlayerState::SpeedText(float speed) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "Speed: [%.2f]", static_cast<double>(speed));
  return buffer;
}

std::string DebugPlayerState::PhaseText(PhaseBoss::BossPhase phase) {
  switch (phase) {
    case PhaseBoss::BossPhase::None: return "None";
    case PhaseBoss::BossPhase::Aim: return "Aim";
    case PhaseBoss::BossPhase::Reflect: return "Reflect";
    case PhaseBoss::BossPhase::Idle: return "Idle";
  }
  // The switch has no default, so a compiler that warns about unhandled enum values can point out
  // a new phase; until it gets a case it shows as its number.
  return std::to_string(static_cast<int>(phase));
}

void DebugPlayerState::OnCreate() {
  if (engine::Application::IsDebugBuild()) return;
  engine::trace::Write("event", "DebugPlayerState.Removed", engine::trace::Args().Add("release build"));
  // This removes the whole object, not just the component, so nothing a release build needs may
  // sit on it.
  engine::Destroy(Object());
}

void DebugPlayerState::OnFirstFrame() {
  if (PlayerController* c = playerController.Get()) {
    // The event reports only later changes, so the handler is called once by hand; otherwise the
    // label would keep its old text until the next change of state.
    PlayerController_onState(c->State());
    c->onState.AddListener(this, &DebugPlayerState::PlayerController_onState);
  }
  ShowSpeed();
  if (engine::Button* b = pauseButton.Get()) b->onClick.AddListener(this, &DebugPlayerState::PauseHandler);
  if (engine::InputField* f = money.Get()) {
    // Filled without notifying, so showing the balance does not count as an edit.
    if (PlayerAccount* account = GameManager::PlayerAccount()) f->SetTextWithoutNotify(std::to_string(account->Money().GetValue()));
    f->onEndEdit.AddListener(this, &DebugPlayerState::MoneyFieldHandler);
  }
  if (StageProgressManager* progress = GameManager::StageProgressManager())
    progress->onMoneyChange.AddListener(this, &DebugPlayerState::MoneyHandler);
}

void DebugPlayerState::OnFrame() {
  if (engine::Label* l = timeLocks.Get()) {
    // The Player component is looked up on the controller's own object; without one the count
    // reads 0.
    const Player* player = playerController ? playerController->Object().GetComponent<Player>() : nullptr;
    l->SetText(std::to_string(player ? player->TimeLocks() : 0));
  }
  if (engine::Label* l = timeScale.Get()) l->SetText(Number(engine::Time::TimeScale()));
  ShowBoss();
  if (playerController) ShowSpeed();
}

// The boss rows show only while a phase boss is in play; the overlay sits in the play scene and the
// boss comes with his level, so an empty field is filled by a look twice a second.
void DebugPlayerState::ShowBoss() {
  // The counter runs only while the reference is empty. It starts at 0, so the first frame looks
  // at once; a miss sets it to 30 and the next look comes 30 frames later, half a second at 60
  // frames a second. The search goes through the scene's objects, hence the pause between looks.
  if (!phaseBoss && --bossLookup_ <= 0) {
    bossLookup_ = 30;
    if (PhaseBoss* found = engine::FindObjectOfType<PhaseBoss>()) {
      phaseBoss = found;
      engine::trace::Write("event", "DebugPlayerState.PhaseBoss", engine::trace::Args().Add(found->Object().Name()));
    }
  }
  PhaseBoss* boss = phaseBoss.Get();
  if (engine::Label* l = bossState.Get()) {
    // The label's parent is switched, so the whole row appears and disappears together, and only
    // when its state differs from the one wanted.
    if (engine::Transform* group = l->GetTransform().Parent(); group && group->Object().ActiveSelf() != (boss != nullptr))
      group->Object().SetActive(boss != nullptr);
    if (boss) l->SetText(PhaseText(boss->Phase()));
  }
  if (engine::Label* l = bossPhaseTime.Get(); l && boss) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(boss->PhaseTime()));
    l->SetText(buffer);
  }
}

void DebugPlayerState::ShowSpeed() {
  engine::Label* l = speedLabel.Get();
  PlayerController* c = playerController.Get();
  if (!l || !c) return;
  engine::RigidBody* body = c->RigidBody();
  // The length of the full velocity, so falling counts as well as running; a hero without a body
  // reads 0.00.
  l->SetText(SpeedText(body ? body->Velocity().Magnitude() : 0.0f));
}

void DebugPlayerState::PlayerController_onState(PlayerController::PlayerStates state) {
  if (engine::Label* l = stateLabel.Get()) l->SetText(StateText(state));
}

void DebugPlayerState::PauseHandler() {
  PlayerController* c = playerController.Get();
  if (!c) return;
  // Toggles the controller component only; the hero's object stays active. The lines below read
  // Enabled() after this change.
  c->SetEnabled(!c->Enabled());
  // A frozen hero shows his laser.
  bool shown = false;
  if (engine::Renderer* r = laser.Get()) {
    if (engine::Transform* parent = r->GetTransform().Parent()) {
      // The renderer's parent is switched, as the opposite of the controller's new state: pausing
      // shows the laser, resuming hides it.
      parent->Object().SetActive(!c->Enabled());
      // Read back for the trace; it stays false when there is no laser or the laser has no parent.
      shown = parent->Object().ActiveSelf();
    }
  }
  engine::trace::Write("event", "DebugPlayerState.PauseHandler", engine::trace::Args().Add(c->Enabled()).Add(shown));
}

void DebugPlayerState::HdrSliderHandler(float value) {
  // A NaN would pass through exp2 into every channel of the colour.
  if (!std::isfinite(value)) return;
  engine::Renderer* r = laser.Get();
  engine::Material* m = r ? r->SharedMaterial() : nullptr;
  // Computed from the stored color, not from the material's present one, so moves do not add up:
  // going to 1 and then to 2 gives four times the base, not eight.
  if (m) m->SetColor("_BaseColor", GlowColor(color, value));
}

void DebugPlayerState::MoneyFieldHandler(std::string value) {
  int parsed = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // The whole text has to be one int: "12a" stops before the end, "99999999999" overflows and "+5"
  // is not accepted by from_chars, while "-5" passes. Refused text leaves the balance unchanged.
  if (value.empty() || ec != std::errc() || end != value.data() + value.size()) return;  // not an integer: ignored
  if (StageProgressManager* progress = GameManager::StageProgressManager()) progress->SetMoney(parsed);
}

void DebugPlayerState::MoneyHandler(int balance) {
  if (engine::InputField* f = money.Get()) f->SetTextWithoutNotify(std::to_string(balance));
}

}  // namespace Skyrail::UI::Debug
