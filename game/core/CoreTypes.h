// Registration of the game flow's types, and the start-up check of the game configuration.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data/AssetDatabase.h"

namespace engine {
class SceneObject;
}

void RegisterCoreTypes();

// The configuration the game starts with: it must load, name a level list, and that list must hold
// at least one template, every one of which loads. Each problem is one error with file and field.
bool CheckGameConfig(engine::AssetDatabase& database, std::string_view path, std::vector<engine::DataError>& errors);

// A check of a whole level, built but not woken, that no single component can make alone (a boss
// path needs a boss somewhere in the level). Each problem is one error with the level's file.
using LevelCheck = void (*)(const engine::SceneObject& level, const std::string& file, std::vector<engine::DataError>& errors);
void AddLevelCheck(LevelCheck check);
