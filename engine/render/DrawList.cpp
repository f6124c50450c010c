/*
 * Collects one camera's draws. Begin fixes the camera, SetRenderer sets the state that the
 * following Add calls stamp on their items.
 */
#include "engine/render/DrawList.h"

#include "engine/render/Material.h"

namespace engine {

void DrawList::Begin(Vector3 cameraPosition, Vector3 cameraForward) {
  items_.clear();
  cameraPosition_ = cameraPosition;
  cameraForward_ = cameraForward;
  renderer_ = nullptr;
}

void DrawList::SetRenderer(const Renderer* renderer, Vector3 sortPoint, int sortingOrder, int layer) {
  renderer_ = renderer;
  sortPoint_ = sortPoint;
  sortingOrder_ = sortingOrder;
  layer_ = layer;
}

void DrawList::Add(Mesh& mesh, Material& material, const Matrix4x4& localToWorld, int pass) {
  DrawItem& d = items_.emplace_back();
  d.mesh = &mesh;
  d.material = &material;
  d.matrix = localToWorld;
  d.renderer = renderer_;
  // Signed distance along the forward axis: a camera at z -10 facing +z gives a sort point at z 5
  // a depth of 15.
  d.depth = Vector3::Dot(sortPoint_ - cameraPosition_, cameraForward_);
  d.queue = material.RenderQueue();
  d.sortingOrder = sortingOrder_;
  d.pass = pass;
  d.layer = layer_;
}

}  // namespace engine
