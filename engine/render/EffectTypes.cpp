/*
 * Registers the effect components once per process; later calls return at the static flag.
 */
#include "engine/render/EffectTypes.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

void RegisterEffectTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Comes first because the builders below name Renderer as their base, which should already be
  // known by then.
  RegisterRenderTypes();
  TypeBuilder<LineRenderer>("LineRenderer").Base<Renderer>();
  TypeBuilder<TrailRenderer>("TrailRenderer").Base<Renderer>().Expose("Clear", &TrailRenderer::Clear);
  TypeBuilder<ParticleSystem>("ParticleSystem").Base<Renderer>();
}

}  // namespace engine
