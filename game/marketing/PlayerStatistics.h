// The player's statistics as the ads limiter reads them.
#pragma once

namespace Orvik::PlayerStats {

class PlayerStatistics {
 public:
  // The 1-based number of the level counter: the game manager's currentLevel + 1.
  static int Level();
};

}  // namespace Orvik::PlayerStats
