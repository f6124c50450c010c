// The components of the test scenes (HeroTest, EnemyTest, CombatTest): what stands in there for
// the play scene's start and result screens, and the combat range's flight.
#pragma once

void RegisterTestScenesTypes();
