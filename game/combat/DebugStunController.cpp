#include "game/combat/DebugStunController.h"

#include "engine/data/RefField.h"
#include "engine/platform/Input.h"
#include "game/combat/PlayerControllerLink.h"

namespace Skyrail::Gameplay {

void DebugStunController::Visit(engine::FieldVisitor& v) { v.Field("playerController", playerController); }

void DebugStunController::OnFrame() {
  if (!engine::Input::GetKeyDown(engine::Key::Z)) return;
  if (PlayerControllerLink* controller = playerController.Get()) controller->SetStunState();
}

}  // namespace Skyrail::Gameplay
