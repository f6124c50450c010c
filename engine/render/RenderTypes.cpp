/*
 * Enters the render classes in the type registry through one temporary TypeBuilder each. Both mesh
 * renderers sit under Renderer, which sits under Component beside Camera and Light; materials,
 * settings, features and the pipeline asset are given no base.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

void RegisterRenderTypes() {
  static bool registered = false;
  if (registered) return;
  // Set before the builders run, so even a call made during registration returns at once.
  registered = true;
  TypeBuilder<Renderer>("Renderer").Base<Component>();
  TypeBuilder<MeshRenderer>("MeshRenderer").Base<Renderer>();
  TypeBuilder<SkinnedMeshRenderer>("SkinnedMeshRenderer").Base<Renderer>();
  TypeBuilder<Camera>("Camera").Base<Component>();
  TypeBuilder<Light>("Light").Base<Component>();
  TypeBuilder<Material>("Material");
  TypeBuilder<ProceduralTexture>("ProceduralTexture");
  TypeBuilder<RenderSettings>("RenderSettings");
  TypeBuilder<RendererFeature>("RendererFeature");
  TypeBuilder<RenderPipelineAsset>("RenderPipelineAsset");
}

}  // namespace engine
