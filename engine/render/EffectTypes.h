// Registers the effect components (LineRenderer, TrailRenderer, ParticleSystem) with the type
// registry, once; the renderer's own types are registered first.
#pragma once

namespace engine {

void RegisterEffectTypes();

}  // namespace engine
