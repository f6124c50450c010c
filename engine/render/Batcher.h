// Turns draw lists into GL calls: sorts (opaque by queue then front to back, transparent back to
// front), groups identical mesh + material + pass pairs into one instanced draw with per-instance
// model matrices, binds materials (values from the material, then shader globals, then the
// shader's defaults) and draws full-screen quads. The pipeline owns one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

class Material;
class Mesh;
class RenderProfiler;
class Texture;
struct ShaderProgram;

class Batcher {
 public:
  Batcher();
  ~Batcher();

  // Orders items for drawing; returns where the transparent queues begin.
  static size_t Sort(std::vector<DrawItem>& items);
  // Draws items in order, batching what can be batched. An override material replaces every item's
  // own (its pass then is overridePass).
  void Draw(const std::vector<DrawItem>& items, size_t begin, size_t end, Material* overrideMaterial,
            int overridePass, RenderProfiler& profiler);
  void DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass, RenderProfiler& profiler);
  // A quad covering the bound target; source (when given) is bound as _MainTex.
  void DrawFullScreen(Material& material, int pass, Texture* source, RenderProfiler& profiler);
  // The quad DrawFullScreen draws, in clip space.
  Mesh& FullScreenQuad();
  // Forget what is bound (the frame begins, or other code drew).
  void Invalidate();

 private:
  struct Batch {
    Mesh* mesh;
    Material* material;
    int pass;
    size_t first;
    int count;
  };
  ShaderProgram* Bind(Material& material, int pass, Texture* mainTexture, RenderProfiler& profiler);
  void Upload(const Matrix4x4* matrices, size_t count);
  void Submit(const Batch& b, RenderProfiler& profiler);

  unsigned instanceVbo_ = 0;
  uint32_t epoch_ = 0;
  size_t capacity_ = 0;
  std::vector<Matrix4x4> staging_;
  std::vector<Batch> batches_;
  std::vector<size_t> order_;
  std::unique_ptr<Mesh> quad_;
  // What is bound, to skip repeated binds of the same material.
  const Material* boundMaterial_ = nullptr;
  uint64_t boundVersion_ = 0;
  uint64_t boundGlobals_ = 0;
  int boundPass_ = -1;
  const Texture* boundSource_ = nullptr;
  ShaderProgram* boundProgram_ = nullptr;
};

}  // namespace engine
