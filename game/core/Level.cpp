#include "game/core/Level.h"

#include "engine/core/FieldVisitor.h"
#include "game/core/GameManager.h"

void Level::Visit(engine::FieldVisitor& v) {
  v.Field("levelBG", levelBG);
  v.Field("money", money);
}

void Level::OnCreate() { GameManager::SetLevel(this); }
