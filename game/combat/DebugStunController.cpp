#include "game/combat/DebugStunController.h"

#include "engine/data/RefField.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "game/combat/PlayerControllerLink.h"
#include "game/player/PlayerController.h"

namespace Skyrail::Gameplay {

void DebugStunController::Visit(engine::FieldVisitor& v) { v.Field("playerController", playerController); }

void DebugStunController::OnFrame() {
  // A developer's key: a player's Z does nothing in a release build.
  if (!engine::Application::IsDebugBuild()) return;
  if (!engine::Input::GetKeyDown(engine::Key::Z)) return;
  engine::Component* target = playerController.Get();
  if (auto* controller = dynamic_cast<PlayerController*>(target)) controller->SetState(PlayerController::PlayerStates::Stun);
  else if (auto* link = dynamic_cast<PlayerControllerLink*>(target)) link->SetStunState();
}

}  // namespace Skyrail::Gameplay
