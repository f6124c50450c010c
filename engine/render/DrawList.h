// What renderers hand the pipeline for one camera: mesh, material, world matrix and pass per draw.
// The pipeline sorts the list (opaque front to back, transparent back to front) and batches
// identical mesh and material pairs into instanced draws.
#pragma once

#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"

namespace engine {

class Mesh;
class Material;
class Renderer;

struct DrawItem {
  Mesh* mesh = nullptr;
  Material* material = nullptr;
  Matrix4x4 matrix;
  const Renderer* renderer = nullptr;
  float depth = 0;       // along the camera's forward axis
  int queue = 0;
  int sortingOrder = 0;  // transparent draws: higher draws later
  int pass = 0;
  int layer = 0;
};

class DrawList {
 public:
  // Adds a draw; mesh and material must live until the frame is drawn (renderers own them).
  void Add(Mesh& mesh, Material& material, const Matrix4x4& localToWorld, int pass = 0);
  // Transparent sorting uses this point (the renderer's bounds centre unless the renderer sets one).
  void SetSortPoint(Vector3 world) { sortPoint_ = world; }

  // Pipeline side.
  void Begin(Vector3 cameraPosition, Vector3 cameraForward);
  void SetRenderer(const Renderer* renderer, Vector3 sortPoint, int sortingOrder, int layer);
  std::vector<DrawItem>& Items() { return items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<DrawItem> items_;
  Vector3 cameraPosition_;
  Vector3 cameraForward_ = Vector3::Forward();
  Vector3 sortPoint_;
  const Renderer* renderer_ = nullptr;
  int sortingOrder_ = 0;
  int layer_ = 0;
};

}  // namespace engine
