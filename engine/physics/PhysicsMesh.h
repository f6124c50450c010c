// Geometry handed to a MeshCollider: points, and triangles as index triples. Plain vectors, so any
// mesh source (procedural shapes today, the renderer's meshes later) can fill one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Vector3.h"

namespace engine {

struct PhysicsMesh {
  std::vector<Vector3> vertices;
  std::vector<int> indices;  // three per triangle; unused by convex hulls

  bool Empty() const { return vertices.empty(); }
  void Visit(FieldVisitor& v) {
    v.Field("vertices", vertices);
    v.Field("indices", indices);
  }
};

}  // namespace engine
