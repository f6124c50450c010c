// Triangle meshes: positions, normals, UVs, optional vertex colours and bone weights, 32-bit
// indices. The data lives on the CPU and goes to the GPU lazily, at the first draw after a change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Bounds.h"

namespace engine {

// Up to four bones per vertex; weights sum to one.
struct BoneWeight {
  int boneIndex[4] = {0, 0, 0, 0};
  float weight[4] = {1, 0, 0, 0};
};

class Mesh {
 public:
  // Attribute locations every shader uses.
  static constexpr unsigned kPosition = 0, kNormal = 1, kUv = 2, kColor = 3, kInstanceMatrix = 4;

  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const std::vector<Vector3>& Vertices() const { return positions_; }
  const std::vector<Vector3>& Normals() const { return normals_; }
  const std::vector<Vector2>& Uvs() const { return uvs_; }
  const std::vector<Color32>& Colors() const { return colors_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  const std::vector<BoneWeight>& BoneWeights() const { return boneWeights_; }
  // Inverse of each bone's pose relative to the mesh at bind time.
  const std::vector<Matrix4x4>& BindPoses() const { return bindPoses_; }

  // Setting vertices recomputes the bounds; normals, UVs and colours must match the vertex count
  // (or be empty) when the mesh is drawn.
  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> n);
  void SetUvs(std::vector<Vector2> uv);
  void SetColors(std::vector<Color32> c);
  void SetIndices(std::vector<uint32_t> i);
  // The same as the setters, handing the previous array back in the argument, so a mesh rebuilt
  // every frame from scratch arrays reuses their storage instead of allocating.
  void SwapVertices(std::vector<Vector3>& v);
  void SwapNormals(std::vector<Vector3>& n);
  void SwapUvs(std::vector<Vector2>& uv);
  void SwapColors(std::vector<Color32>& c);
  void SwapIndices(std::vector<uint32_t>& i);
  void SetBoneWeights(std::vector<BoneWeight> w) { boneWeights_ = std::move(w); }
  void SetBindPoses(std::vector<Matrix4x4> p) { bindPoses_ = std::move(p); }
  // Copies every CPU array (not the GPU side) from another mesh.
  void CopyFrom(const Mesh& other);
  void Clear();

  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& LocalBounds() const { return bounds_; }
  void SetLocalBounds(const Bounds& b) { bounds_ = b; }
  // Meshes rebuilt every frame (lines, trails, skinned parts) keep a streaming buffer.
  void MarkDynamic() { dynamic_ = true; }
  bool IsValid() const;
  int IndexCount() const { return static_cast<int>(indices_.size()); }

  // Binds the vertex array, uploading first when the data changed; false when the mesh cannot be
  // drawn (no vertices, mismatched arrays). Renderer internals call it under a current context.
  bool Bind();

 private:
  void ReleaseGpu();

  std::string name_;
  std::vector<Vector3> positions_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color32> colors_;
  std::vector<uint32_t> indices_;
  std::vector<BoneWeight> boneWeights_;
  std::vector<Matrix4x4> bindPoses_;
  Bounds bounds_;
  bool dynamic_ = false;
  bool dirty_ = true;

  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  uint32_t epoch_ = 0;
  size_t vboBytes_ = 0, eboBytes_ = 0;
};

}  // namespace engine
