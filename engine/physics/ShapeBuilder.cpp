/*
 * Turns a collider's shape description and its object's scale into a Bullet shape held by the
 * ColliderState. Build drops the earlier shape first, then makes a box, sphere, capsule, convex
 * hull or triangle mesh by kind. Primitives use the scale's absolute value, while mesh vertices
 * are multiplied by the signed scale. A failure logs a warning and leaves no shape, and shapeDirty
 * is cleared only when a build succeeds.
 */
#include "engine/physics/ShapeBuilder.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

bool ShapeBuilder::Build(ColliderState& s, const Vector3& scaleIn) {
  // The shape goes before meshArray because a triangle mesh shape keeps a bare pointer to that
  // array.
  s.shape.reset();
  s.hullFallback.reset();
  s.meshArray.reset();
  s.builtScale = scaleIn;
  const Vector3 scale = Abs(scaleIn);
  const ColliderShape d = s.collider->Shape();
  constexpr float kMin = 1e-4f;
  auto fail = [&](const std::string& why) {
    LogWarning("collider on '" + s.collider->Object().Name() + "' is left out of physics: " + why);
    return false;
  };
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      // Bullet takes half extents: size (2, 1, 4) at scale (1, -3, 0.5) gives (1, 1.5, 1).
      Vector3 h = Vector3::Scale(Abs(d.size), scale) * 0.5f;
      s.shape = std::make_unique<btBoxShape>(btVector3(std::max(h.x, kMin), std::max(h.y, kMin), std::max(h.z, kMin)));
      break;
    }
    case ColliderShape::Kind::Sphere: {
      float r = std::fabs(d.radius) * std::max({scale.x, scale.y, scale.z});
      s.shape = std::make_unique<btSphereShape>(std::max(r, kMin));
      break;
    }
    case ColliderShape::Kind::Capsule: {
      int axis = std::clamp(d.direction, 0, 2);
      float along = scale[axis];
      float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      float r = std::max(std::fabs(d.radius) * across, kMin);
      // Bullet's capsule height excludes the caps, so both radii come off: height 3 and radius 0.5
      // at scale 1 leave 2. A height below two radii gives 0, which is a sphere.
      float cylinder = std::max(std::fabs(d.height) * along - 2 * r, 0.0f);
      if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 1) s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      break;
    }
    case ColliderShape::Kind::ConvexMesh:
    case ColliderShape::Kind::TriangleMesh: {
      if (!d.mesh || d.mesh->Empty()) return fail("its mesh has no vertices");
      // Bullet's BVH triangle mesh is meant for static geometry, so a collider with a body gets a
      // hull instead.
      bool hull = d.kind == ColliderShape::Kind::ConvexMesh || s.body != nullptr;
      if (hull) {
        if (d.kind == ColliderShape::Kind::TriangleMesh)
          LogWarning("mesh collider on '" + s.collider->Object().Name() +
                     "' is not convex but belongs to a rigid body: its convex hull is used");
        auto shape = std::make_unique<btConvexHullShape>();
        for (const Vector3& v : d.mesh->vertices) shape->addPoint(ToBt(Vector3::Scale(v, scaleIn)), false);
        shape->recalcLocalAabb();
        shape->setMargin(0.01f);
        s.shape = std::move(shape);
      } else {
        const auto& idx = d.mesh->indices;
        // The size test also refuses an empty list, since 0 % 3 is 0.
        if (idx.size() < 3 || idx.size() % 3 != 0) return fail("its index count is not a multiple of three");
        for (int i : idx)
          if (i < 0 || static_cast<size_t>(i) >= d.mesh->vertices.size())
            return fail("index " + std::to_string(i) + " is outside its vertices");
        s.meshVertices.clear();
        for (const Vector3& v : d.mesh->vertices) s.meshVertices.push_back(ToBt(Vector3::Scale(v, scaleIn)));
        s.meshIndices.assign(idx.begin(), idx.end());
        // btIndexedMesh stores pointers into meshVertices and meshIndices without copying, so
        // neither vector may be resized or freed while the shape lives.
        btIndexedMesh mesh;
        mesh.m_numTriangles = static_cast<int>(s.meshIndices.size() / 3);
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s.meshIndices.data());
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = static_cast<int>(s.meshVertices.size());
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(s.meshVertices.data());
        mesh.m_vertexStride = sizeof(btVector3);
        s.meshArray = std::make_unique<btTriangleIndexVertexArray>();
        s.meshArray->addIndexedMesh(mesh, PHY_INTEGER);
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
      }
      break;
    }
  }
  s.shapeDirty = false;
  return true;
}

}  // namespace engine
