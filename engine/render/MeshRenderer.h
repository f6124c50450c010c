// Draws one mesh with the object's transform: a single component holding the mesh reference
// (by library name in data, "Box", "Sphere", ...) instead of a separate mesh holder. Each material
// draws the whole mesh, so a second material adds a glow or an outline pass.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer&) = default;

  Mesh* GetMesh() const { return mesh_.get(); }
  const std::shared_ptr<Mesh>& SharedMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh);
  // A mesh from the library; unknown names log and leave the renderer without a mesh.
  void SetMeshName(std::string_view name);
  const std::string& MeshName() const { return meshName_; }

  Bounds WorldBounds() const override;
  void Submit(DrawList& list, const Camera& camera) override;
  // Designer fields: "mesh" (library name) and the renderer's.
  void Visit(FieldVisitor& v) override;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::string meshName_;
};

}  // namespace engine
