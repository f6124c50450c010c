#include "game/combat/DebugStunController.h"

#include "engine/data/RefField.h"
#include "engine/platform/Input.h"
#include "game/player/PlayerController.h"

namespace Skyrail::Gameplay {

void DebugStunController::Visit(engine::FieldVisitor& v) { v.Field("playerController", playerController); }

void DebugStunController::OnFrame() {
  if (!engine::Input::GetKeyDown(engine::Key::Z)) return;
  engine::Component* target = playerController.Get();
  if (auto* controller = dynamic_cast<PlayerController*>(target)) controller->SetState(PlayerController::PlayerStates::Stun);
}

}  // namespace Skyrail::Gameplay
