/*
 * Registers the test scene components with the engine's type builder; repeated calls do nothing.
 */
#include "game/testscenes/TestScenesTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/testscenes/RangeFlight.h"
#include "game/testscenes/StandInResults.h"
#include "game/testscenes/StandInScreens.h"

void RegisterTestScenesTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  using engine::Component;
  using engine::TypeBuilder;
  // StandInScreens schedules its delayed call through Invoke with this name, so the two strings
  // must stay the same.
  TypeBuilder<StandInScreens>("StandInScreens").Base<Component>().Expose("StartRun", &StandInScreens::StartRun);
  // They reload their own scene, not the play scene.
  TypeBuilder<StandInResults>("StandInResults").Base<Component>();
  TypeBuilder<RangeFlight>("RangeFlight").Base<Component>();
}
