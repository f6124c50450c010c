// A mesh that follows bones: each vertex blends up to four bone matrices (linear blend, on the
// CPU). Meshes without bone weights follow the first bone rigidly, which is how a character built
// of separate parts hangs each part on its bone. Bind poses come from the mesh, or are taken from
// the bones' poses the first time it draws. The root bone (and with it the bones) can be handed over
// to another skeleton at run time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(const SkinnedMeshRenderer& other);

  Mesh* SharedMesh() const { return mesh_.get(); }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  void SetMeshName(std::string_view name);

  std::vector<Transform*> Bones() const;
  void SetBones(const std::vector<Transform*>& bones);
  Transform* RootBone() const { return rootBone_.Get(); }
  void SetRootBone(Transform* root) { rootBone_.Reset(root); }
  // Hands the renderer to another skeleton: root becomes the root bone and every bone is replaced
  // by the transform of the same name under it (bones with no match stay).
  void RebindTo(Transform& root);
  // Takes the bind poses from the bones' current poses relative to this renderer.
  void CaptureBindPoses();

  // The skinned mesh, in world space, as last drawn.
  const Mesh& SkinnedMesh() const { return skinned_; }
  Bounds WorldBounds() const override;
  void Submit(DrawList& list, const Camera& camera) override;
  // Designer fields: "mesh" (library name), "rootBone" and "bones" (paths from the root of this
  // object's hierarchy, "Rig/Hips/Spine"), and the renderer's.
  void Visit(FieldVisitor& v) override;

 private:
  void ResolvePaths();
  bool Skin() const;

  std::shared_ptr<Mesh> mesh_;
  std::string meshName_;
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
  std::vector<std::string> bonePaths_;
  std::string rootBonePath_;
  bool pathsPending_ = false;
  std::vector<Matrix4x4> capturedBindPoses_;
  mutable Mesh skinned_{"Skinned"};
  mutable uint64_t skinnedStamp_ = ~0ull;
  mutable std::vector<Matrix4x4> palette_;
  mutable std::vector<Vector3> scratchPositions_, scratchNormals_;
};

}  // namespace engine
