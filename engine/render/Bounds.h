// Axis-aligned boxes for culling and sorting: a centre and half-extents, grown point by point and
// carried into world space through a transform matrix.
#pragma once

#include <cmath>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size

  constexpr Bounds() = default;
  constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

  Vector3 Size() const { return extents * 2.0f; }
  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  void SetMinMax(Vector3 min, Vector3 max) {
    center = (min + max) * 0.5f;
    extents = (max - min) * 0.5f;
  }
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(Min(), p), Vector3::Max(Max(), p)); }
  void Encapsulate(const Bounds& b) { SetMinMax(Vector3::Min(Min(), b.Min()), Vector3::Max(Max(), b.Max())); }
  bool Contains(Vector3 p) const {
    Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }

  // The box around this box carried through m (exact for the corners, loose for rotations).
  Bounds Transformed(const Matrix4x4& m) const {
    Bounds r;
    r.center = m.MultiplyPoint3x4(center);
    for (int row = 0; row < 3; ++row) {
      r.extents[row] = std::fabs(m(row, 0)) * extents.x + std::fabs(m(row, 1)) * extents.y +
                       std::fabs(m(row, 2)) * extents.z;
    }
    return r;
  }
};

}  // namespace engine
