// Physics queries on the current world: rays, sphere casts and sphere overlaps, filtered by layer
// mask and by whether triggers count (the project setting or an explicit choice per call).
#pragma once

#include <vector>

#include "engine/core/Vector3.h"
#include "engine/physics/Layers.h"

namespace engine {

class Collider;
class RigidBody;
class Transform;

enum class QueryTriggers { UseGlobal, Ignore, Collide };

// Pointers are valid for the frame of the call.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  RigidBody* rigidBody = nullptr;

  Transform* GetTransform() const;
};

class Physics {
 public:
  static constexpr float kInfinity = 1e30f;

  static Vector3 Gravity();
  static void SetGravity(const Vector3& gravity);

  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      LayerMask layerMask = Layers::All(), QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      LayerMask layerMask = Layers::All(), QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity, LayerMask layerMask = Layers::All(),
                                            QueryTriggers triggers = QueryTriggers::UseGlobal);
  // A sphere swept along the ray; the first collider it touches.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, LayerMask layerMask = Layers::All(),
                         QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Colliders touching or inside the sphere.
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask layerMask = Layers::All(),
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The same into `results` (emptied first): a caller asking every step keeps one list and the
  // query allocates nothing once it has grown.
  static void OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results,
                            LayerMask layerMask = Layers::All(), QueryTriggers triggers = QueryTriggers::UseGlobal);
};

}  // namespace engine
