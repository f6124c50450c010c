// `skyrail --validate`: loads every configuration asset (config/), template (templates/, levels/)
// and scene (scenes/) under an asset root, builds each in a scratch world without waking it, and
// collects every error with its file, JSON path and reason. References with a leading "/" may name
// objects that only a running game has, so those are checked only where they find something.
// Component types must be registered first.
#pragma once

#include <string>
#include <vector>

#include "engine/data/DataError.h"

namespace engine {

// True when nothing is wrong. Each problem is listed once, in file order.
bool ValidateAssets(const std::string& root, std::vector<DataError>& errors);

}  // namespace engine
