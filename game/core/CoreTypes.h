// Registration of the game flow's types, and the start-up check of the game configuration.
#pragma once

#include <string_view>
#include <vector>

#include "engine/data/AssetDatabase.h"

void RegisterCoreTypes();

// The configuration the game starts with: it must load, name a level list, and that list must hold
// at least one template, every one of which loads. Each problem is one error with file and field.
bool CheckGameConfig(engine::AssetDatabase& database, std::string_view path, std::vector<engine::DataError>& errors);
