#include "engine/render/RibbonBuilder.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace engine {

RibbonView RibbonView::Of(const Camera& camera) {
  const Transform& t = camera.GetTransform();
  return {t.Position(), t.Forward(), camera.Orthographic()};
}

void RibbonBuilder::TexCoords(std::vector<RibbonPoint>& points, LineTextureMode mode, std::vector<float>& along) {
  size_t n = points.size();
  along.assign(n, 0.0f);
  if (n == 0) return;
  // The distances along the strip go into `along` first and become fractions in place.
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vector3::Distance(points[i - 1].position, points[i].position);
  float total = along[n - 1];
  float last = n > 1 ? static_cast<float>(n - 1) : 1.0f;
  for (size_t i = 0; i < n; ++i) {
    float byIndex = static_cast<float>(i) / last;
    const float distance = along[i];
    along[i] = total > 1e-6f ? distance / total : byIndex;
    switch (mode) {
      case LineTextureMode::Stretch: points[i].u = along[i]; break;
      case LineTextureMode::Tile: points[i].u = distance; break;
      case LineTextureMode::DistributePerSegment: points[i].u = byIndex; break;
      case LineTextureMode::RepeatPerSegment: points[i].u = static_cast<float>(i); break;
    }
  }
}

void RibbonBuilder::Build(const std::vector<RibbonPoint>& points, const RibbonView& view, const Vector3* facing,
                          bool closed, Mesh& mesh) {
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  indices_.clear();
  size_t n = points.size();
  // Grown once (and with room to spare), not push by push, when the strip is longer than ever.
  auto room = [](auto& v, size_t count) {
    if (v.capacity() < count) v.reserve(std::max(count, 2 * v.capacity()));
  };
  room(positions_, 2 * n);
  room(normals_, 2 * n);
  room(uvs_, 2 * n);
  room(colors_, 2 * n);
  room(indices_, 6 * n);
  bool drawable = false;
  for (size_t i = 1; i < n && !drawable; ++i)
    drawable = (points[i].position - points[0].position).SqrMagnitude() > 1e-12f;
  if (!drawable) {
    mesh.Clear();
    return;
  }

  Vector3 lastTangent = (points[1].position - points[0].position).Normalized();
  Vector3 lastSide;
  for (size_t i = 0; i < n; ++i) {
    const Vector3 p = points[i].position;
    // The direction at a point averages its two segments so joins do not gap.
    Vector3 prev = i > 0 ? points[i - 1].position : (closed && n > 2 ? points[n - 2].position : p);
    Vector3 next = i + 1 < n ? points[i + 1].position : (closed && n > 2 ? points[1].position : p);
    Vector3 tangent = (next - prev).Normalized();
    if (tangent == Vector3::Zero()) tangent = lastTangent;
    if (tangent == Vector3::Zero()) {
      // Repeated points before the first real segment: find the first direction ahead.
      for (size_t j = i + 1; j < n && tangent == Vector3::Zero(); ++j) tangent = (points[j].position - p).Normalized();
    }
    lastTangent = tangent;

    Vector3 toViewer = facing ? *facing : (view.orthographic ? -view.forward : view.position - p);
    toViewer.Normalize();
    Vector3 side = Vector3::Cross(tangent, toViewer).Normalized();
    // Seen end-on the side is undefined: keep the last one, or any perpendicular.
    if (side == Vector3::Zero()) side = lastSide;
    if (side == Vector3::Zero()) side = Vector3::Cross(tangent, Vector3::Up()).Normalized();
    if (side == Vector3::Zero()) side = Vector3::Cross(tangent, Vector3::Right()).Normalized();
    lastSide = side;

    Vector3 half = side * (points[i].width * 0.5f);
    positions_.push_back(p - half);
    positions_.push_back(p + half);
    normals_.push_back(toViewer);
    normals_.push_back(toViewer);
    uvs_.push_back({points[i].u, 0.0f});
    uvs_.push_back({points[i].u, 1.0f});
    colors_.push_back(points[i].color);
    colors_.push_back(points[i].color);
    if (i + 1 < n) {
      // Clockwise as seen from the viewer: these are front faces.
      uint32_t b = static_cast<uint32_t>(2 * i);
      indices_.insert(indices_.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
    }
  }
  mesh.MarkDynamic();
  // Swapped in: the mesh's last arrays come back as the next build's scratch.
  mesh.SwapVertices(positions_);
  mesh.SwapNormals(normals_);
  mesh.SwapUvs(uvs_);
  mesh.SwapColors(colors_);
  mesh.SwapIndices(indices_);
}

}  // namespace engine
