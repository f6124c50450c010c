// Registers the renderer's components (MeshRenderer, SkinnedMeshRenderer, Camera, Light) and its
// data blocks (Material, ProceduralTexture, RenderSettings) with the type registry, once.
#pragma once

namespace engine {

void RegisterRenderTypes();

}  // namespace engine
