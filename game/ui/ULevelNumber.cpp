/*
 * Fills the label on its own object once, at creation, with the level counter passed through
 * Counters::Increment.
 */
#include "game/ui/ULevelNumber.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"
#include "game/core/Counters.h"
#include "game/core/GameManager.h"

void ULevelNumber::OnCreate() {
  txt.Reset(Object().GetComponent<engine::Label>());
  if (txt) txt->SetText(std::to_string(Counters::Increment(GameManager::currentLevel)));
}
