/*
 * Derives the level number from the game manager's counter: currentLevel 4 gives 5.
 */
#include "game/marketing/PlayerStatistics.h"

#include "game/core/Counters.h"
#include "game/core/GameManager.h"

namespace Orvik::PlayerStats {

int PlayerStatistics::Level() { return Counters::Increment(GameManager::currentLevel); }

}  // namespace Orvik::PlayerStats
