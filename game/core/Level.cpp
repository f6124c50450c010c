#include "game/core/Level.h"

#include "engine/core/FieldVisitor.h"
#include "engine/render/RenderSettings.h"
#include "game/core/GameManager.h"

void Level::Visit(engine::FieldVisitor& v) {
  v.Field("levelBG", levelBG);
  v.Field("money", money);
}

void Level::OnCreate() {
  GameManager::SetLevel(this);
  // The level's sky lights the world: the sky ambient takes its colours from the picture.
  engine::RenderSettings::Current().skyPicture = levelBG;
}
