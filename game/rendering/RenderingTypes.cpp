/*
 * Makes the rendering components known to the engine under string names, together with the methods
 * that can be reached by name. Engine render types come first, then the outline shaders, then the
 * game's own types, with OutlineHighlight ahead of the two highlights that name it as base.
 */
#include "game/rendering/RenderingTypes.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/RenderTypes.h"
#include "game/rendering/ExplosiveOutline.h"
#include "game/rendering/OutlineFeature.h"
#include "game/rendering/OutlineHighlight.h"
#include "game/rendering/OutlineShaders.h"
#include "game/rendering/RenderScaleManager.h"
#include "game/rendering/ThreatOutline.h"
#include "game/rendering/UFPS.h"
#include "game/rendering/URenderScale.h"

void RegisterRenderingTypes() {
  // Repeated calls return at once, so each type is registered a single time.
  static bool done = false;
  if (done) return;
  done = true;
  engine::RegisterRenderTypes();
  // Before any material names them.
  Rendering::Outline::RegisterOutlineShaders();
  using engine::TypeBuilder;
  // "DelayEnabled" must stay the same string that RenderScaleManager passes to Invoke.
  TypeBuilder<RenderScaleManager>("RenderScaleManager")
      .Base<engine::Component>()
      .Expose("DelayEnabled", &RenderScaleManager::DelayEnabled)
      .Expose("ChangeScaleLevel", &RenderScaleManager::ChangeScaleLevel)
      .Expose("ChangeRenderScaleValue", &RenderScaleManager::ChangeRenderScaleValue);
  TypeBuilder<UFPS>("UFPS").Base<engine::Component>();
  TypeBuilder<URenderScale>("URenderScale")
      .Base<engine::Component>()
      .Expose("UpdateRenderScaleText", &URenderScale::UpdateRenderScaleText);
  TypeBuilder<Rendering::Outline::OutlineFeature>("OutlineFeature").Base<engine::RendererFeature>();
  TypeBuilder<OutlineHighlight>("OutlineHighlight")
      .Base<engine::Component>()
      .Expose("Show", &OutlineHighlight::Show)
      .Expose("Hide", &OutlineHighlight::Hide);
  TypeBuilder<ThreatOutline>("ThreatOutline").Base<OutlineHighlight>();
  TypeBuilder<ExplosiveOutline>("ExplosiveOutline").Base<OutlineHighlight>();
}
