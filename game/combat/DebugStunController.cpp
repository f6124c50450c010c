#include "game/combat/DebugStunController.h"

#include "engine/data/RefField.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "game/player/PlayerController.h"

namespace Skyrail::Gameplay {

void DebugStunController::Visit(engine::FieldVisitor& v) { v.Field("playerController", playerController); }

void DebugStunController::OnFrame() {
  // A developer's key: a player's Z does nothing in a release build.
  if (!engine::Application::IsDebugBuild()) return;
  if (!engine::Input::GetKeyDown(engine::Key::Z)) return;
  if (::PlayerController* controller = playerController.Get()) controller->SetState(PlayerController::PlayerStates::Stun);
}

}  // namespace Skyrail::Gameplay
