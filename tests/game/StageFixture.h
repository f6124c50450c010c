// A world with the game manager and one scene's stage managers wired to it, counting lost attempts:
// what game components meet at wake-up, without loading "MainScene".
#pragma once

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/CoreTypes.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

struct StageFixture {
  // Delayed calls such as "FailGame" go by name: the core types must be registered first.
  struct Registered {
    Registered() { RegisterCoreTypes(); }
  } registered;
  engine::World world;
  GameManager& game = world.CreateObject("GameManager").AddComponent<GameManager>();
  engine::SceneObject& managers = world.CreateObject("Managers");
  StageManager& stage = managers.AddComponent<StageManager>();
  StageEventsManager& events = managers.AddComponent<StageEventsManager>();
  StageProgressManager& progress = managers.AddComponent<StageProgressManager>();
  int fails = 0;

  StageFixture() {
    engine::logging::SetConsoleEnabled(false);
    game.stageManager.Reset(&stage);
    game.stageEventsManager.Reset(&events);
    game.stageProgressManager.Reset(&progress);
    stage.OnLevelEndEvent.AddListener([this](bool win) { fails += win ? 0 : 1; });
  }
};
