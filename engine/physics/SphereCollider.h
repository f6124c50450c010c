// A sphere collider: center and radius in the object's space; the largest scale axis scales the radius.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  const Vector3& Center() const { return center_; }
  void SetCenter(const Vector3& center);
  float Radius() const { return radius_; }
  void SetRadius(float radius);

  ColliderShape Shape() const override;
  void Visit(FieldVisitor& v) override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

}  // namespace engine
