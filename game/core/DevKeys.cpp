/*
 * Polls the keyboard once a frame and turns key presses into calls on the stage, the progress
 * manager, the stage events and the account, all reached through GameManager. The keys are tested
 * one after another, so several pressed in one frame all act, in the order of the code. D comes
 * last and therefore logs the state the other keys have just left. Two toggles, the slow-motion
 * lock and the jump flight, are remembered in the component between presses.
 */
#include "game/core/DevKeys.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/core/FloatingJoystick.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/Level.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"
#include "game/core/StagePlayer.h"

using engine::Input;
using engine::Key;

namespace {
// One line of text with the run's static counters. snprintf cuts the text at the buffer's size
// instead of writing past it, so a longer format needs a larger buffer.
std::string Counters() {
  const engine::Vector3 p = GameManager::checkpointSavedPos;
  char text[320];
  std::snprintf(text, sizeof text,
                "counters currentLevel=%d currentLevelCount=%d loadLevelIndex=%d filledCheckpointNumber=%d "
                "checkpointSavedPos=(%g,%g,%g) currentLose=%d",
                GameManager::currentLevel, GameManager::currentLevelCount, GameManager::loadLevelIndex,
                GameManager::filledCheckpointNumber, static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z), GameManager::currentLose);
  return text;
}
}  // namespace

void DevKeys::OnFrame() {
#ifdef NDEBUG
  // With NDEBUG defined the method ends here, before any key is read; the rest is still compiled
  // and so must stay valid in that build.
  return;
#endif
  ::StageManager* stage = GameManager::StageManager();
  ::StageProgressManager* progress = GameManager::StageProgressManager();
  // Without both managers no shortcut works, not even those that need neither, such as N and X.
  if (!stage || !progress) return;
  if (Input::GetKeyDown(Key::W)) stage->WinGame();
  if (Input::GetKeyDown(Key::L)) stage->FailGame();
  if (Input::GetKeyDown(Key::P)) stage->PauseGame();
  if (Input::GetKeyDown(Key::U)) stage->UnPauseGame();
  // The hero may be null, and the cast below then gives null too. Later uses test hero or
  // heroComponent first, so the other keys keep working without one.
  StagePlayer* hero = progress->Player();
  // The hero's object: the stage player is a component of it.
  auto* heroComponent = dynamic_cast<engine::Component*>(hero);
  if (Input::GetKeyDown(Key::S) && hero) {
    // Flipped first, so the first press begins the time scale and the second ends it. Both calls
    // pass this component, so the lock is ended under the same owner that began it.
    slowLock_ = !slowLock_;
    slowLock_ ? hero->BeginTimeScale(*this) : hero->EndTimeScale(*this);
  }
  if (Input::GetKeyDown(Key::K)) {
    // What a checkpoint zone does when the hero reaches it.
    if (::StageEventsManager* events = GameManager::StageEventsManager()) events->OnCheckpointActivated.Invoke();
    // Saved after the checkpoint event, so its listeners still see the previous position,
    // checkpoint number and loss count.
    if (heroComponent) GameManager::checkpointSavedPos = heroComponent->GetTransform().Position();
    ++GameManager::filledCheckpointNumber;
    GameManager::currentLose = 0;
  }
  if (Input::GetKeyDown(Key::M)) {
    // With no level present the reward is 0, and the update is still called.
    const Level* level = GameManager::level();
    progress->UpdateMoneyOnLevelWin(level ? level->money : 0);
  }
  if (Input::GetKeyDown(Key::C)) {
    // The result is logged because a refused payment would otherwise look the same as a key that
    // did nothing.
    const bool paid = progress->ConsumeMoney(100);
    engine::Log(std::string("ConsumeMoney(100): ") + (paid ? "true" : "false"));
  }
  if (Input::GetKeyDown(Key::N)) {
    if (engine::SceneManager* scenes = engine::SceneManager::Current()) scenes->LoadSceneAsync("MainScene");
  }
  if (Input::GetKeyDown(Key::X)) {
    if (::PlayerAccount* account = GameManager::PlayerAccount()) account->ResetAll();
  }
  if (Input::GetKeyDown(Key::J)) {
    // What the hero does when a jump flight starts, and when it leaves the path again.
    flying_ = !flying_;
    if (::StageEventsManager* events = GameManager::StageEventsManager()) events->OnJumpStartedEvent.Invoke(flying_);
  }
  if (Input::GetKeyDown(Key::D)) {
    engine::Log(Counters());
    char timeText[96];
    // The lock count reads 0 when there is no hero, the same as a hero without locks.
    std::snprintf(timeText, sizeof timeText, "time scale=%g step=%g locks=%d", static_cast<double>(engine::Time::TimeScale()),
                  static_cast<double>(engine::Time::FixedDeltaTime()), hero ? hero->TimeLockCount() : 0);
    engine::Log(timeText);
    if (FloatingJoystick* stick = engine::FindObjectOfType<FloatingJoystick>(true)) {
      engine::RectTransform* ring = stick->Background();
      char text[128];
      // The joystick's flag takes its parents into account, while the ring's is its own switch
      // alone, so "active=0 ring=1" is possible. A missing ring prints 0 for both its state and
      // its scale.
      std::snprintf(text, sizeof text, "joystick active=%d ring=%d scale=%g", stick->Object().ActiveInHierarchy() ? 1 : 0,
                    ring && ring->Object().ActiveSelf() ? 1 : 0,
                    ring ? static_cast<double>(ring->Object().GetTransform().LocalScale().x) : 0.0);
      engine::Log(text);
    }
    if (heroComponent) {
      const engine::Vector3 p = heroComponent->GetTransform().Position();
      char text[96];
      std::snprintf(text, sizeof text, "hero at (%g,%g,%g)", static_cast<double>(p.x), static_cast<double>(p.y),
                    static_cast<double>(p.z));
      engine::Log(text);
    }
    const engine::Vector2 aim = progress->joystickDirection();
    // Stays at zero unless there is both a main camera and a laser transform, so
    // "laserOnScreen=(0,0)" can mean that one of them is absent.
    engine::Vector3 laser{};
    engine::Transform* laserTransform = hero ? hero->LaserTransform() : nullptr;
    if (engine::Camera* camera = engine::Camera::Main(); camera && laserTransform)
      laser = camera->WorldToScreenPoint(laserTransform->Position());
    char aimText[160];
    // Nine significant digits are enough to give back the exact float, so a script can compare the
    // aim between runs without rounding differences.
    std::snprintf(aimText, sizeof aimText, "aim=(%.9g,%.9g) laserOnScreen=(%.9g,%.9g)", static_cast<double>(aim.x),
                  static_cast<double>(aim.y), static_cast<double>(laser.x), static_cast<double>(laser.y));
    engine::Log(aimText);
    if (::PlayerAccount* account = GameManager::PlayerAccount()) {
      char text[256];
      // The flags are turned into 1 or 0 and the floats widened to double to match the format; a
      // new field needs its specifier and argument at the same position.
      std::snprintf(text, sizeof text,
                    "account Money=%d IsEnabledAds=%d IsEnabledRenderScale=%d JoystickScaleMult=%g "
                    "JoystickDistanceToShootThreshold=%g",
                    account->Money().GetValue(), account->IsEnabledAds().GetValue() ? 1 : 0,
                    account->IsEnabledRenderScale().GetValue() ? 1 : 0,
                    static_cast<double>(account->JoystickScaleMult().GetValue()),
                    static_cast<double>(account->JoystickDistanceToShootThreshold().GetValue()));
      engine::Log(text);
    }
  }
}
