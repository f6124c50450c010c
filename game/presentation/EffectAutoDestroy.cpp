/*
 * Polls an effect on every frame after the first and removes its object once Finished() finds no
 * particle system alive, no sound playing and no time buff holding.
 */
#include "game/presentation/EffectAutoDestroy.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/ExplosionTimeBuff.h"

void EffectAutoDestroy::OnFrame() {
  // Systems that play on awake start within the first frame; judge from the next one on.
  if (firstFrame_) {
    firstFrame_ = false;
    return;
  }
  if (!Finished()) return;
  if (engine::trace::Enabled())
    engine::trace::Write("event", "EffectAutoDestroy.Destroy", engine::trace::Args().Add(Object().Name()));
  engine::Destroy(Object());
  // Disabled at once, so that no later OnFrame asks for the same destruction again.
  SetEnabled(false);
}

// Inactive children count too. Each particle system is asked only about itself, since the loop
// already reaches the systems below it.
bool EffectAutoDestroy::Finished() const {
  for (engine::ParticleSystem* system : GetComponentsInChildren<engine::ParticleSystem>(true))
    if (system->IsAlive(false)) return false;
  for (engine::AudioSource* source : GetComponentsInChildren<engine::AudioSource>(true))
    if (source->IsPlaying()) return false;
  for (ExplosionTimeBuff* buff : GetComponentsInChildren<ExplosionTimeBuff>(true))
    if (buff->Holding()) return false;
  return true;
}
