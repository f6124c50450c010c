// A load the running game needed has failed: a scene, or a template being instantiated (a broken
// file, a missing field, an asset it names). The game cannot go on as its data says, and waiting
// would leave it on its loading screen for ever: the application ends the run with these errors
// (exit 2), or in a window shows them and waits for the player to close it. The first failure is
// the one kept; the loaders still log every error as they find it. Main thread only.
#pragma once

#include <vector>

#include "engine/data/DataError.h"

namespace engine::load_failure {

void Report(const std::vector<DataError>& errors);
bool Happened();
// The first failed load's errors, each with its file and JSON path.
const std::vector<DataError>& Errors();
// Tests and tools that load broken data on purpose.
void Clear();

}  // namespace engine::load_failure
