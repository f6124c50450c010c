// A boss path flies the hero round until the boss dies: a level with one and no boss could never
// end. The check runs on every listed level when the game starts and under --validate.
#pragma once

#include <string>
#include <vector>

#include "engine/data/DataError.h"

namespace engine {
class SceneObject;
}

void CheckBossPaths(const engine::SceneObject& level, const std::string& file, std::vector<engine::DataError>& errors);
