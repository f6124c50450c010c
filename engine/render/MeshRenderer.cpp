/*
 * Keeps a mesh pointer and the name it goes by together, whichever of the two is set, and queues
 * that mesh once for each non-null material under the object's current matrix.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshLibrary.h"

namespace engine {

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  meshName_ = mesh_ ? mesh_->Name() : std::string();
}

void MeshRenderer::SetMeshName(std::string_view name) {
  meshName_ = std::string(name);
  mesh_ = MeshLibrary::Instance().Find(name);
  if (!mesh_) LogWarning("MeshRenderer on '" + Object().Name() + "': no mesh named '" + meshName_ + "'");
}

Bounds MeshRenderer::WorldBounds() const {
  if (!mesh_) return Renderer::WorldBounds();
  return mesh_->LocalBounds().Transformed(GetTransform().LocalToWorldMatrix());
}

void MeshRenderer::Submit(DrawList& list, const Camera&) {
  if (!mesh_) return;
  Matrix4x4 m = GetTransform().LocalToWorldMatrix();
  for (auto& material : materials_)
    if (material) list.Add(*mesh_, *material, m);
}

void MeshRenderer::Visit(FieldVisitor& v) {
  std::string name = meshName_;
  v.Field("mesh", name);
  // The lookup runs only when the name changed, so reading back the same name keeps a mesh that
  // SetMesh installed, even one the library cannot find.
  if (v.IsReading() && name != meshName_) {
    meshName_ = name;
    mesh_ = MeshLibrary::Instance().Find(name);
    if (!mesh_ && !name.empty()) v.ReportError("mesh", "no mesh named '" + name + "'");
  }
  Renderer::Visit(v);
}

}  // namespace engine
