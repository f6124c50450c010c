// Inside the physics module only: a collider's Bullet shape at its object's scale. Primitives take
// the scale's size (mirroring ignored); a mesh becomes a convex hull when it asks for one or rides on
// a rigid body, else a triangle mesh over its own copy of the vertices.
#pragma once

#include "engine/core/Vector3.h"

namespace engine {

struct ColliderState;

class ShapeBuilder {
 public:
  // Replaces s's shape; false (logged) when the collider cannot take part in physics.
  static bool Build(ColliderState& s, const Vector3& scale);
};

}  // namespace engine
