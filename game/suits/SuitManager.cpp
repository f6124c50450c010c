#include "game/suits/SuitManager.h"

#include "engine/data/RefField.h"
#include "game/core/GameManager.h"
#include "game/suits/SuitLibrary.h"

namespace Skyrail::Gameplay {

void SuitManager::Visit(engine::FieldVisitor& v) { v.Field("suitLibrary", suitLibrary); }

// The catalogue asset outlives scene loads, so it is loaded once for the whole run.
void SuitManager::OnFirstFrame() {
  if (suitLibrary && !suitLibrary->Loaded()) suitLibrary->Load();
}

Gameplay::SuitLibrary* SuitManager::Library() {
  GameManager* game = GameManager::Instance();
  auto* manager = game ? dynamic_cast<SuitManager*>(game->SuitManager()) : nullptr;
  return manager ? manager->SuitLibrary() : nullptr;
}

}  // namespace Skyrail::Gameplay
