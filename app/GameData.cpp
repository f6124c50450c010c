#include "GameData.h"

#include "engine/audio/AudioTypes.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterAudioTypes();
}

void ApplyProjectSettings(const engine::ProjectSettings& settings, engine::World& world) {
  using engine::ProjectSettings;
  for (int layer = 0; layer < ProjectSettings::kLayerCount; ++layer) engine::Layers::SetName(layer, settings.LayerName(layer));
  for (int a = 0; a < ProjectSettings::kLayerCount; ++a)
    for (int b = a; b < ProjectSettings::kLayerCount; ++b)
      engine::PhysicsWorld::SetLayerCollision(a, b, settings.LayersCollide(a, b));
  engine::PhysicsWorld::SetQueriesHitTriggers(settings.QueriesHitTriggers());
  world.GetTime().fixedDeltaTime = settings.FixedTimestep();
}
