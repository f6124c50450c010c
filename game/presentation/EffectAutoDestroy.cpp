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

bool EffectAutoDestroy::Finished() const {
  // Asked every frame: walk the children without listing them.
  if (AnyComponentInChildren<engine::ParticleSystem>(true, [](engine::ParticleSystem* s) { return s->IsAlive(false); }))
    return false;
  if (AnyComponentInChildren<engine::AudioSource>(true, [](engine::AudioSource* s) { return s->IsPlaying(); }))
    return false;
  return !AnyComponentInChildren<ExplosionTimeBuff>(true, [](ExplosionTimeBuff* b) { return b->Holding(); });
}
