/*
 * Reads the counter afresh on each call: counter 0 gives 1.
 */
#include "game/marketing/PlayerStatistics.h"

#include "game/core/GameManager.h"

namespace Orvik::PlayerStats {

int PlayerStatistics::Level() { return GameManager::currentLevel + 1; }

}  // namespace Orvik::PlayerStats
